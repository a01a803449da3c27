// The four stage layouts as fixed tables, and BuildStage, which empties the
// world and places one of them.
#include "world/World.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// X1 must be the left end: FindSurface accepts an X from X1 - EndReach to X2 + EndReach, so
// swapped ends would leave a long girder unfindable.
struct TGirderRow {
    double X1, Y1, X2, Y2;
    int Conveyor;
};
struct TLadderRow {
    double X, Top, Bottom;
    bool Moving;
};
struct TLiftRow {
    double X, Y;
    int Dir;
};
// The fields run Kind, X, Y, Dir, while SpawnHazard takes Dir second; BuildStage passes them by
// name to reorder them.
struct THazardRow {
    std::uint8_t Kind;
    double X, Y;
    int Dir;
};
struct TPoint {
    double X, Y;
};

// The spans only point at the tables, which must therefore have static storage, as the constexpr
// arrays below do. An empty span places nothing.
struct TLayout {
    std::span<const TGirderRow> Girders;
    std::span<const TLiftRow> Lifts;
    std::span<const TLadderRow> Ladders;
    TStageTraits Traits;
    TPoint Gorvald, Velka;
    double FirstThrow; // 0 on the stages where the ape does not throw
    std::span<const TPoint> Hammers;
    std::span<const THazardRow> Hazards;
};

// Every lift shaft travels the same span with the same platform.
constexpr double LiftWidth = 75, LiftTop = 230, LiftBottom = 695;

// The 100 M rivets: rows from the bottom, left and right of the centre.
constexpr int RivetRows = 4;
constexpr double RivetBottomY = 575, RivetRowStep = 130;
constexpr double RivetLeftX = 335, RivetRightX = 689;
// BuildStage writes rivets by index up to 2 * RivetRows - 1 without looking for a free slot, so
// the array must hold them all.
static_assert(2 * RivetRows == MaxRivets);

// 25 M: sloping girders that tilt alternately; the ape throws barrels.
constexpr TGirderRow Girders0[] = {
    {120, 710, 904, 682, 0}, {120, 580, 845, 610, 0}, {180, 505, 904, 475, 0},
    {120, 375, 845, 405, 0}, {180, 300, 904, 270, 0}, {120, 195, 760, 195, 0},
    {390, 125, 570, 125, 0},
};
// Ladder ends are rounded from the sloping girders: at X 230 the second girder lies at 580 + 30 *
// 110 / 725 = 584.6, hence the Bottom of 585.
constexpr TLadderRow Ladders0[] = {
    {790, 608, 686, false}, {230, 503, 585, false}, {510, 491, 596, false},
    {790, 403, 480, false}, {420, 387, 495, false}, {230, 298, 380, false},
    {690, 279, 398, false}, {720, 195, 278, false}, {535, 125, 195, false},
};
constexpr TPoint Gorvald0 = {220, 195};
constexpr TPoint Hammers0[] = {{175, 525}, {820, 335}};
constexpr THazardRow Hazards0[] = {{hkBarrel, Gorvald0.X + ThrowOffsetX, Gorvald0.Y, +1}};
static_assert(std::size(Girders0) == 7 && std::size(Ladders0) == 9);

// 50 M: flat levels, the belts of 580 and 330 carry towards the middle gap.
constexpr TGirderRow Girders1[] = {
    {120, 705, 904, 705, 0},  {120, 580, 470, 580, +1}, {554, 580, 904, 580, -1},
    {120, 455, 904, 455, -1}, {120, 330, 480, 330, +1}, {544, 330, 904, 330, -1},
    {120, 205, 904, 205, 0},  {410, 130, 614, 130, 0},
};
constexpr TLadderRow Ladders1[] = {
    {170, 580, 705, false}, {854, 580, 705, false}, {320, 455, 580, false}, {704, 455, 580, false},
    {240, 205, 330, true},  {784, 205, 330, true},  {575, 130, 205, false},
};
// The fireball waits in the gap at the oil drum.
constexpr THazardRow Hazards1[] = {
    {hkTray, 200, 580, +1},
    {hkTray, 820, 580, -1},
    {hkTray, 760, 455, -1},
    {hkFireball, 512, 580, -1},
};
static_assert(std::size(Girders1) == 8 && std::size(Ladders1) == 7 && std::size(Hazards1) == 4);

// 75 M: floor pieces joined by a rising and a sinking lift shaft.
constexpr TGirderRow Girders2[] = {
    {120, 705, 290, 705, 0}, {395, 570, 540, 570, 0}, {395, 420, 540, 420, 0},
    {650, 640, 880, 620, 0}, {650, 490, 880, 470, 0}, {650, 340, 880, 320, 0},
    {120, 215, 860, 215, 0}, {560, 135, 740, 135, 0},
};
// Two lifts share each shaft, 230 px apart, about half of the 465 px travel, so they stay nearly
// evenly spaced when they wrap.
constexpr TLiftRow Lifts2[] = {
    {335, 650, -1},
    {335, 420, -1},
    {595, 280, +1},
    {595, 510, +1},
};
constexpr TLadderRow Ladders2[] = {
    {465, 420, 570, false}, {780, 475, 625, false}, {710, 332, 482, false},
    {820, 215, 324, false}, {695, 135, 215, false},
};
constexpr THazardRow Hazards2[] = {{hkFireball, 465, 570, +1}, {hkFireball, 760, 480, -1}};
static_assert(std::size(Girders2) == 8 && std::size(Lifts2) == 4 && std::size(Ladders2) == 5);

// 100 M: floors narrowing towards the top, won by pulling the rivets.
constexpr TGirderRow Girders3[] = {
    {120, 705, 904, 705, 0}, {145, 575, 879, 575, 0}, {170, 445, 854, 445, 0},
    {195, 315, 829, 315, 0}, {220, 195, 804, 195, 0}, {410, 120, 614, 120, 0},
};
constexpr TLadderRow Ladders3[] = {
    {165, 575, 705, false}, {859, 575, 705, false}, {512, 575, 705, false}, {195, 445, 575, false},
    {829, 445, 575, false}, {225, 315, 445, false}, {799, 315, 445, false}, {512, 315, 445, false},
    {255, 195, 315, false}, {769, 195, 315, false},
};
constexpr TPoint Hammers3[] = {{512, 390}};
constexpr THazardRow Hazards3[] = {{hkFireball, 300, 575, +1}, {hkFireball, 740, 445, -1}};
static_assert(std::size(Girders3) == 6 && std::size(Ladders3) == 10);

// Indexed by stage number, so the order of the rows matters. FirstThrow is above 0 exactly where
// Traits names something to throw.
constexpr TLayout Layouts[] = {
    {Girders0,
     {},
     Ladders0,
     {tkBarrels, false, true, 155, 709, gtRed},
     Gorvald0,
     {440, 125},
     2.4,
     Hammers0,
     Hazards0},
    {Girders1,
     {},
     Ladders1,
     {tkNothing, false, true, 512, 580, gtRed},
     {512, 205},
     {460, 130},
     0,
     {},
     Hazards1},
    {Girders2,
     Lifts2,
     Ladders2,
     {tkSprings, false, false, 0, 0, gtRed},
     {200, 215},
     {615, 135},
     2.4,
     {},
     Hazards2},
    {Girders3,
     {},
     Ladders3,
     {tkNothing, true, false, 0, 0, gtBlue},
     {512, 195},
     {512, 120},
     0,
     Hammers3,
     Hazards3},
};
static_assert(std::size(Layouts) == StageCount);

constexpr TStageTraits NoTraits = {tkNothing, false, false, 0, 0, gtRed};

// Lowers only the Active flags; the other fields keep stale values, so whoever reuses a slot must
// write every field that will be read.
template <class TRecord, std::size_t N>
void Clear(std::array<TRecord, N>& Records) {
    for (TRecord& Record : Records)
        Record.Active = false;
}

// Returns the lowest inactive slot, or nullptr when the array is full. After Clear, table rows
// thus land in slots in table order, which decides ties in FindSurface.
template <class TRecord, std::size_t N>
TRecord* FreeSlot(std::array<TRecord, N>& Records) {
    auto It = std::find_if(Records.begin(), Records.end(),
                           [](const TRecord& Record) { return !Record.Active; });
    return It == Records.end() ? nullptr : &*It;
}

} // namespace

// Goes by FStageIdx, not by the number last given to BuildStage, which doesn't set that field; the
// caller must keep the two in step. The reference is to a constant table and stays valid.
const TStageTraits& TWorld::StageTraits() const {
    return FStageIdx >= 0 && FStageIdx < StageCount ? Layouts[FStageIdx].Traits : NoTraits;
}

void TWorld::AddGirder(double X1, double Y1, double X2, double Y2, int Conveyor) {
    if (TGirder* G = FreeSlot(FGirders)) *G = {true, X1, Y1, X2, Y2, Conveyor, NoGap, NoGap};
}

// CurTop starts equal to Top, so a moving ladder begins fully extended.
void TWorld::AddLadder(double X, double Top, double Bottom, bool Moving) {
    if (TLadder* L = FreeSlot(FLadders)) *L = {true, X, Top, Bottom, Moving, Top};
}

void TWorld::AddElevator(double X, double Y, double Width, double YTop, double YBottom, int Dir) {
    if (TElevator* E = FreeSlot(FElevators)) *E = {true, X, Y, Width, Dir, YTop, YBottom};
}

// FLoop must be set before the call, since the bonus and the hazard speeds derive from it. Score,
// lives and the state fields are left alone.
void TWorld::BuildStage(int StageIdx) {
    Clear(FGirders);
    Clear(FLadders);
    Clear(FElevators);
    Clear(FHazards);
    Clear(FItems);
    Clear(FRivets);
    Clear(FParticles);

    // Loop 1 starts with 5000 points, loop 2 with 6000; from loop 4 on the cap holds it at 8000.
    FBonusTimer = std::min(4000 + 1000 * FLoop, 8000);
    FBonusAccum = 0;
    FHammerTimer = 0.0;
    FGorvaldFalling = false;
    FGorvaldFallY = 0;

    // X 225 lies over the bottom girder of every layout. That girder is at 705 on three stages and
    // at about 706 on sloping 25 M, so the player can start as grounded.
    FPX = 225;
    FPY = 705;
    FPVX = 0;
    FPVY = 0;
    FPFacing = +1;
    FPOnGround = true;
    FPClimbing = false;
    FPAlive = true;

    // Tested only after the resets, so a bad number still leaves an empty world; the ape and
    // captive then keep their former positions.
    if (StageIdx < 0 || StageIdx >= StageCount) return;
    const TLayout& Layout = Layouts[StageIdx];

    for (const TGirderRow& G : Layout.Girders)
        AddGirder(G.X1, G.Y1, G.X2, G.Y2, G.Conveyor);
    for (const TLiftRow& E : Layout.Lifts)
        AddElevator(E.X, E.Y, LiftWidth, LiftTop, LiftBottom, E.Dir);
    for (const TLadderRow& L : Layout.Ladders)
        AddLadder(L.X, L.Top, L.Bottom, L.Moving);
    if (Layout.Traits.Rivets) {
        for (int Row = 0; Row < RivetRows; ++Row) {
            // Rows go upwards as y shrinks: 575, 445, 315, 185. Each fills an even slot on the
            // left and the odd one after it on the right.
            const double Y = RivetBottomY - RivetRowStep * Row;
            FRivets[2 * Row] = {true, false, RivetLeftX, Y};
            FRivets[2 * Row + 1] = {true, false, RivetRightX, Y};
        }
    }

    FGorvaldX = Layout.Gorvald.X;
    FGorvaldY = Layout.Gorvald.Y;
    FVelkaX = Layout.Velka.X;
    FVelkaY = Layout.Velka.Y;
    // Without a throw the timer keeps its value from the previous stage.
    if (Layout.FirstThrow > 0) FGorvaldThrowTimer = Layout.FirstThrow;
    // Written by index, which relies on the Clear above and on no table being longer than
    // MaxItems.
    for (std::size_t I = 0; I < Layout.Hammers.size(); ++I)
        FItems[I] = {true, Layout.Hammers[I].X, Layout.Hammers[I].Y};

    // Each spawn draws one random number for its spin, so 25 M uses one draw and 50 M four, in
    // table order; queued test values must allow for that.
    for (const THazardRow& H : Layout.Hazards)
        SpawnHazard(H.Kind, H.Dir, H.X, H.Y);
}

#include "support/ActiveCount.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

struct TXY {
    double X, Y;
};
struct THazardCase {
    THazardKind Kind;
    double X, Y;
    double VX; // in loop 1
};

// What a player sees of each stage at its start: how many of each piece, the
// hazards it starts with, where the ape and the captive stand, and when the
// first throw comes. Where each piece lies is left to the properties below.
struct TStageCase {
    const char* Name;
    int Girders, Belts, Ladders, MovingLadders, Lifts, Hammers;
    std::vector<THazardCase> Hazards;
    TXY Gorvald, Velka;
    double ThrowTimer; // -1: untouched
};

const TStageCase StageCases[] = {
    // The first barrel of 25 M leaves the ape's hands 42 px to its right.
    {"25 M", 7, 0, 9, 0, 0, 2, {{hkBarrel, 262, 195, 95}}, {220, 195}, {440, 125}, 2.4},
    {"50 M",
     8,
     5,
     7,
     2,
     0,
     0,
     {{hkTray, 200, 580, 75},
      {hkTray, 820, 580, -75},
      {hkTray, 760, 455, -75},
      {hkFireball, 512, 580, -65}},
     {512, 205},
     {460, 130},
     -1},
    {"75 M",
     8,
     0,
     5,
     0,
     4,
     0,
     {{hkFireball, 465, 570, 65}, {hkFireball, 760, 480, -65}},
     {200, 215},
     {615, 135},
     2.4},
    {"100 M",
     6,
     0,
     10,
     0,
     0,
     1,
     {{hkFireball, 300, 575, 65}, {hkFireball, 740, 445, -65}},
     {512, 195},
     {512, 120},
     -1},
};
// A new stage without a row here stops the build.
static_assert(std::size(StageCases) == StageCount);

// How far below Y, at X, the nearest girder surface lies (negative: above);
// a large number where none is at or below Y - Above.
double DropToGirder(const TWorld& World, double X, double Y, double Above = 0,
                    const TGirder** Found = nullptr) {
    // Returned unchanged when no girder qualifies, so that a caller's upper limit on the drop
    // fails by itself.
    double Best = 1e9;
    for (const TGirder& G : World.FGirders) {
        // Counts only the girder's own span, ends included, and ignores any hole in it.
        // FindSurface is more generous at the ends, so it could not show that a piece really lies
        // over a girder.
        if (!G.Active || X < G.X1 || X > G.X2) continue;
        const double Drop = TWorld::GirderYAt(G, X) - Y;
        // The strict comparison keeps the lower slot on a tie. With Y 100 and Above 1, a surface
        // at 99.5 gives -0.5 and is accepted, while one at 98 is passed over and the search goes
        // on to girders further down.
        if (Drop >= -Above && Drop < Best) {
            Best = Drop;
            // Written only when a girder qualifies, so callers start with a null pointer.
            if (Found) *Found = &G;
        }
    }
    return Best;
}

// A world whose every slot is active and holds junk, as after a long game.
void FillWithJunk(TWorld& World) {
    // A belt with a hole from 10 to 20, so a build that sets only the end points of a girder would
    // be noticed.
    for (auto& G : World.FGirders)
        G = {true, 1, 2, 3, 4, 1, 10, 20};
    for (auto& L : World.FLadders)
        L = {true, 1, 2, 3, true, 2};
    for (auto& E : World.FElevators)
        E = {true, 1, 2, 3, 1, 4, 5};
    for (auto& H : World.FHazards)
        H = {.Active = true,
             .Kind = hkSpring,
             .X = 1,
             .Y = 2,
             .VX = 3,
             .VY = 4,
             .Radius = 5,
             .Dir = 1,
             .OnLadder = true,
             .LadderEndY = 6,
             .Scored = true,
             .Spin = 7};
    for (auto& I : World.FItems)
        I = {true, 1, 2};
    for (auto& R : World.FRivets)
        R = {true, true, 1, 2};
    for (auto& P : World.FParticles)
        P = {true, 1, 2, 3, 4, 5, 0xFF};
    // From here to FPAlive, each value differs from the one
    // PlacesItsPiecesFromTheFirstSlotUpAndResetsThePlayer expects, so a field that the build
    // forgets to reset fails there.
    World.FHammerTimer = 3.0;
    World.FBonusTimer = 100;
    World.FBonusAccum = 1.5;
    World.FGorvaldFalling = true;
    World.FGorvaldFallY = 300;
    World.FPX = 500;
    World.FPY = 100;
    World.FPVX = 135;
    World.FPVY = -285;
    World.FPFacing = -1;
    World.FPOnGround = false;
    World.FPClimbing = true;
    World.FPAlive = false;
    // The layout test expects this same 0.7 on stages whose ThrowTimer is -1, so the two must
    // change together.
    World.FGorvaldThrowTimer = 0.7;
}

// The parameter is the stage index, which is also the row in StageCases.
class StageLayout : public ::testing::TestWithParam<int> {};

// The first Count slots active, the rest free: a stage fills its arrays from
// slot 0 up.
template <class TRecords>
bool FilledFromTheFirstSlot(const TRecords& Records, int Count) {
    // Checks the free slots as well as the used ones: with Count 2, slots 0 and 1 must be active
    // and every later one free, so a leftover at the end fails just as a gap at the start does.
    for (int I = 0; I < static_cast<int>(Records.size()); ++I)
        if (Records[static_cast<std::size_t>(I)].Active != (I < Count)) return false;
    return true;
}

TEST_P(StageLayout, PlacesItsPiecesFromTheFirstSlotUpAndResetsThePlayer) {
    const int StageIdx = GetParam();
    const TStageCase& Case = StageCases[StageIdx];
    TWorld World;
    FillWithJunk(World);
    World.BuildStage(StageIdx);

    EXPECT_TRUE(FilledFromTheFirstSlot(World.FGirders, Case.Girders));
    int Belts = 0;
    for (const TGirder& G : World.FGirders) {
        if (!G.Active) continue;
        Belts += G.Conveyor != 0;
        EXPECT_EQ(G.GapLeft, NoGap);
        EXPECT_EQ(G.GapRight, NoGap);
    }
    EXPECT_EQ(Belts, Case.Belts);

    EXPECT_TRUE(FilledFromTheFirstSlot(World.FLadders, Case.Ladders));
    int Moving = 0;
    for (const TLadder& L : World.FLadders) {
        if (!L.Active) continue;
        Moving += L.Moving;
        EXPECT_EQ(L.CurTop, L.Top);
    }
    EXPECT_EQ(Moving, Case.MovingLadders);

    // Two shafts: at 335 the lifts rise, at 595 they sink, over the same span.
    EXPECT_TRUE(FilledFromTheFirstSlot(World.FElevators, Case.Lifts));
    for (const TElevator& L : World.FElevators) {
        if (!L.Active) continue;
        EXPECT_EQ(L.Width, 75);
        EXPECT_EQ(L.YTop, 230);
        EXPECT_EQ(L.YBottom, 695);
        EXPECT_TRUE(L.X == 335 || L.X == 595) << L.X;
        EXPECT_EQ(L.Dir, L.X == 335 ? -1 : +1);
        EXPECT_TRUE(L.Y >= L.YTop && L.Y <= L.YBottom) << L.Y;
    }

    EXPECT_TRUE(FilledFromTheFirstSlot(World.FItems, Case.Hammers));
    ASSERT_TRUE(FilledFromTheFirstSlot(World.FHazards, static_cast<int>(Case.Hazards.size())));
    for (std::size_t I = 0; I < Case.Hazards.size(); ++I) {
        const THazard& H = World.FHazards[I];
        SCOPED_TRACE(testing::Message() << "hazard " << I);
        EXPECT_EQ(H.Kind, Case.Hazards[I].Kind);
        EXPECT_EQ(H.X, Case.Hazards[I].X);
        EXPECT_EQ(H.Y, Case.Hazards[I].Y);
        EXPECT_EQ(H.VX, Case.Hazards[I].VX);
        EXPECT_EQ(H.Dir, H.VX > 0 ? +1 : -1);
        EXPECT_FALSE(H.OnLadder);
        EXPECT_FALSE(H.Scored);
    }

    EXPECT_EQ(ActiveCount(World.FParticles), 0);
    EXPECT_EQ(ActiveCount(World.FRivets), StageIdx == 3 ? 8 : 0);

    EXPECT_EQ(World.FGorvaldX, Case.Gorvald.X);
    EXPECT_EQ(World.FGorvaldY, Case.Gorvald.Y);
    EXPECT_EQ(World.FVelkaX, Case.Velka.X);
    EXPECT_EQ(World.FVelkaY, Case.Velka.Y);
    EXPECT_EQ(World.FGorvaldThrowTimer, Case.ThrowTimer < 0 ? 0.7 : Case.ThrowTimer);

    // The player, the bonus and the ape are reset the same way on every stage.
    EXPECT_EQ(World.FPX, 225);
    EXPECT_EQ(World.FPY, 705);
    EXPECT_EQ(World.FPVX, 0);
    EXPECT_EQ(World.FPVY, 0);
    EXPECT_EQ(World.FPFacing, +1);
    EXPECT_TRUE(World.FPOnGround);
    EXPECT_FALSE(World.FPClimbing);
    EXPECT_TRUE(World.FPAlive);
    EXPECT_EQ(World.FHammerTimer, 0.0);
    EXPECT_EQ(World.FBonusTimer, 5000);
    EXPECT_EQ(World.FBonusAccum, 0);
    EXPECT_FALSE(World.FGorvaldFalling);
    EXPECT_EQ(World.FGorvaldFallY, 0);
}

TEST_P(StageLayout, EveryLadderJoinsTwoGirders) {
    // Each end at most 4 px above a girder at the ladder (the margin a climb
    // keeps beyond either end), and never inside one.
    TWorld World;
    World.BuildStage(GetParam());
    for (const TLadder& L : World.FLadders) {
        if (!L.Active) continue;
        SCOPED_TRACE(testing::Message()
                     << "ladder at " << L.X << ", " << L.Top << ".." << L.Bottom);
        const TGirder *Upper = nullptr, *Lower = nullptr;
        // Allowing 1 px above the end still finds a girder that the ladder barely dips into. An
        // end that lies deeper misses that girder and is measured to the next one down, or gets
        // 1e9.
        const double TopGap = DropToGirder(World, L.X, L.Top, 1, &Upper);
        const double BottomGap = DropToGirder(World, L.X, L.Bottom, 1, &Lower);
        EXPECT_LE(TopGap, 4);
        EXPECT_LE(BottomGap, 4);
        // Catches a ladder whose two ends found the same girder, and also one where neither end
        // found any.
        EXPECT_NE(Upper, Lower);
        EXPECT_LT(L.Top, L.Bottom);
    }
}

TEST_P(StageLayout, ThePlayerTheApeAndTheCaptiveStartOnGirders) {
    TWorld World;
    World.BuildStage(GetParam());
    // The player's start on the bottom girder, or at most 2 px above it where
    // that one slopes.
    const double Start = DropToGirder(World, World.FPX, World.FPY, 0.5);
    EXPECT_GE(Start, 0);
    EXPECT_LE(Start, 2);
    // Exact on purpose: with no allowance above, a figure sunk even a little misses its girder and
    // gets a larger drop.
    EXPECT_EQ(DropToGirder(World, World.FGorvaldX, World.FGorvaldY), 0) << "the ape";
    EXPECT_EQ(DropToGirder(World, World.FVelkaX, World.FVelkaY), 0) << "the captive";
    EXPECT_LT(World.FVelkaY, World.FGorvaldY) << "the captive stands above the ape";
}

TEST_P(StageLayout, EveryHammerHangsWithinAJumpsReachOfTheGirderBelowIt) {
    // A jump rises 56 px, the hand is 14 px above the soles and reaches 24 px.
    constexpr double JumpReach = 56 + 14 + 24;
    TWorld World;
    World.BuildStage(GetParam());
    for (const TItem& Hammer : World.FItems) {
        if (!Hammer.Active) continue;
        const double Drop = DropToGirder(World, Hammer.X, Hammer.Y);
        // A hammer lying right on a girder has drop 0 and fails here; one with no girder below has
        // 1e9 and fails the next check against 94.
        EXPECT_GT(Drop, 0) << Hammer.X << ", " << Hammer.Y;
        EXPECT_LE(Drop, JumpReach) << Hammer.X << ", " << Hammer.Y;
    }
}

TEST_P(StageLayout, TheStartingHazardsStandOnTheirGround) {
    // Trays on belts and every other hazard on a girder; only the fireball of
    // 50 M waits in the gap, where its oil drum stands.
    TWorld World;
    // StageTraits() takes no index, so the world itself must hold the stage number before it is
    // asked.
    World.FStageIdx = GetParam();
    World.BuildStage(GetParam());
    const TStageTraits& Traits = World.StageTraits();
    for (const THazard& H : World.FHazards) {
        if (!H.Active) continue;
        SCOPED_TRACE(testing::Message() << "hazard at " << H.X << ", " << H.Y);
        int Belt = 0;
        // With a MaxDrop of 1 the search still accepts surfaces up to 10 px above, so the check
        // for nearness below narrows that side to 1 px as well.
        const double Surface = World.FindSurface(H.X, H.Y, 1, Belt);
        if (H.Kind == hkFireball && Traits.OilDrum) {
            // Over the gap there is no ground to compare with, so the drum's X is checked instead
            // and the remaining checks are skipped.
            EXPECT_EQ(Surface, NoSurface);
            EXPECT_EQ(H.X, Traits.OilDrumX);
            continue;
        }
        EXPECT_NEAR(Surface, H.Y, 1);
        // Works in both directions: a tray off a belt fails, and so does any other hazard on one.
        EXPECT_EQ(Belt != 0, H.Kind == hkTray);
    }
}

// This list is separate from the table, so a new stage must be added here too or its layout goes
// untested.
INSTANTIATE_TEST_SUITE_P(AllStages, StageLayout, ::testing::Values(0, 1, 2, 3));

TEST(BuildStage, RivetsOfTheTopStageInFourRows) {
    TWorld World;
    World.BuildStage(3);
    // In slot order, from the lowest row up and left before right, the rows 130 px apart. The loop
    // runs to MaxRivets, so there must be an entry for each slot.
    const TXY Expected[] = {{335, 575}, {689, 575}, {335, 445}, {689, 445},
                            {335, 315}, {689, 315}, {335, 185}, {689, 185}};
    for (int I = 0; I < MaxRivets; ++I) {
        SCOPED_TRACE(I);
        EXPECT_TRUE(World.FRivets[I].Active);
        EXPECT_FALSE(World.FRivets[I].Removed);
        EXPECT_EQ(World.FRivets[I].X, Expected[I].X);
        EXPECT_EQ(World.FRivets[I].Y, Expected[I].Y);
    }
}

TEST(BuildStage, LaterLoopsRaiseBonusAndSpeedsUntilTheBonusCap) {
    // The bonus is 4000 plus 1000 per loop, capped at 8000: loop 4 just reaches the cap, and loop
    // 9 would give 13000 without it. The barrel speed has no such cap by loop 9: 95 + 8 * 16 =
    // 223.
    struct {
        int Loop, Bonus;
        double BarrelVX;
    } const Cases[] = {
        {1, 5000, 95}, {2, 6000, 111}, {3, 7000, 127}, {4, 8000, 143}, {9, 8000, 223}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Loop);
        TWorld World;
        World.FLoop = Case.Loop;
        World.BuildStage(0);
        EXPECT_EQ(World.FBonusTimer, Case.Bonus);
        EXPECT_EQ(World.FHazards[0].VX, Case.BarrelVX);
    }
}

// Score, lives, loop and state outlast a single stage, so a build that cleared the whole world
// would lose the running game.
TEST(BuildStage, KeepsTheFieldsItDoesNotOwn) {
    TWorld World;
    World.FWalkAnim = 12.75;
    World.FStateTimer = 0.4;
    World.FState = gsStageIntro;
    World.FScore = 4200;
    World.FHighScore = 15000;
    World.FLives = 2;
    World.FLoop = 3;
    World.FStageIdx = 2;
    World.BuildStage(2);
    EXPECT_EQ(World.FWalkAnim, 12.75);
    EXPECT_EQ(World.FStateTimer, 0.4);
    EXPECT_EQ(World.FState, gsStageIntro);
    EXPECT_EQ(World.FScore, 4200);
    EXPECT_EQ(World.FHighScore, 15000);
    EXPECT_EQ(World.FLives, 2);
    EXPECT_EQ(World.FLoop, 3);
    EXPECT_EQ(World.FStageIdx, 2);
}

TEST(BuildStage, RebuildUndoesPulledRivetsHolesAndPickedHammers) {
    TWorld World;
    World.BuildStage(3);
    World.FRivets[0].Removed = true;
    World.FRivets[5].Removed = true;
    // A hole 18 px to either side of the rivet column at X 335, as a pulled rivet's place would
    // have.
    World.FGirders[1].GapLeft = 317;
    World.FGirders[1].GapRight = 353;
    World.FItems[0].Active = false;
    World.FHazards[1].Active = false;
    World.BuildStage(3);
    for (const TRivet& R : World.FRivets)
        EXPECT_TRUE(R.Active && !R.Removed);
    // GapLeft alone decides whether there is a hole, since FindSurface ignores GapRight when
    // GapLeft is not above 0.
    for (const TGirder& G : World.FGirders)
        EXPECT_TRUE(!G.Active || G.GapLeft == -1);
    EXPECT_TRUE(World.FItems[0].Active);
    EXPECT_EQ(ActiveCount(World.FHazards), 2);
}

TEST(BuildStage, UnknownStageLeavesAnEmptyWorldAndThePlayerReset) {
    // The numbers just outside the valid range 0 to 3, one on each side.
    for (int StageIdx : {-1, 4}) {
        TWorld World;
        FillWithJunk(World);
        // Marks to show that, with no stage to place them, the ape and the captive keep their
        // coordinates while the player is still reset.
        World.FGorvaldX = 77;
        World.FVelkaY = 88;
        World.BuildStage(StageIdx);
        EXPECT_EQ(ActiveCount(World.FGirders) + ActiveCount(World.FLadders) +
                      ActiveCount(World.FElevators) + ActiveCount(World.FHazards) +
                      ActiveCount(World.FItems) + ActiveCount(World.FRivets) +
                      ActiveCount(World.FParticles),
                  0);
        EXPECT_EQ(World.FPX, 225);
        EXPECT_EQ(World.FPY, 705);
        EXPECT_TRUE(World.FPAlive);
        EXPECT_EQ(World.FGorvaldX, 77);
        EXPECT_EQ(World.FVelkaY, 88);
    }
}

TEST(AddRecords, AFullArrayDropsTheNewEntry) {
    TWorld World;
    for (int I = 0; I < MaxGirders; ++I)
        World.AddGirder(I, 1, I + 10, 1, 0);
    for (int I = 0; I < MaxLadders; ++I)
        World.AddLadder(I, 1, 2, false);
    for (int I = 0; I < MaxElevators; ++I)
        World.AddElevator(I, 1, 2, 3, 4, 1);
    // Copies of the full arrays; the entries hold their slot number as X or X1, so a 999 that got
    // in would stand out.
    const auto Girders = World.FGirders;
    const auto Ladders = World.FLadders;
    World.AddGirder(999, 999, 1000, 999, 1);
    World.AddLadder(999, 1, 2, true);
    World.AddElevator(999, 1, 2, 3, 4, -1);
    for (int I = 0; I < MaxGirders; ++I) {
        EXPECT_EQ(World.FGirders[I].X1, Girders[I].X1);
        EXPECT_EQ(World.FLadders[I].X, Ladders[I].X);
    }
    // No copy is needed here, as each lift's X was set to its slot number above.
    for (int I = 0; I < MaxElevators; ++I)
        EXPECT_EQ(World.FElevators[I].X, I);
}

TEST(AddRecords, TakeTheLowestFreeSlot) {
    TWorld World;
    World.AddGirder(1, 1, 2, 1, 0);
    World.AddGirder(3, 1, 4, 1, 0);
    World.AddGirder(5, 1, 6, 1, 0);
    // Frees a slot in the middle, so the next girder must go to slot 1 and not to slot 3 after the
    // last one in use.
    World.FGirders[1].Active = false;
    World.AddGirder(7, 1, 8, 1, -1);
    EXPECT_TRUE(World.FGirders[1].Active);
    EXPECT_EQ(World.FGirders[1].X1, 7);
    EXPECT_EQ(World.FGirders[1].Conveyor, -1);
    EXPECT_EQ(World.FGirders[1].GapLeft, -1);
    EXPECT_FALSE(World.FGirders[3].Active);
}

} // namespace

#include "support/ActiveCount.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct TGirderCase {
    double X1, Y1, X2, Y2;
    int Conveyor;
};
struct TLadderCase {
    double X, Top, Bottom;
    bool Moving;
};
struct THazardCase {
    THazardKind Kind;
    double X, Y, VX;
};
struct TXY {
    double X, Y;
};

struct TStageCase {
    const char* Name;
    std::vector<TGirderCase> Girders;
    std::vector<TLadderCase> Ladders;
    std::vector<TXY> Lifts; // all 75 wide, 230..695; Dir from x: 335 rises, 595 sinks
    std::vector<TXY> Hammers;
    std::vector<THazardCase> Hazards; // VX in loop 1
    TXY Gorvald, Velka;
    double ThrowTimer; // -1: untouched
};

const std::vector<TStageCase>& StageCases() {
    static const std::vector<TStageCase> Cases = {
        {"25 M",
         {{120, 710, 904, 682, 0},
          {120, 580, 845, 610, 0},
          {180, 505, 904, 475, 0},
          {120, 375, 845, 405, 0},
          {180, 300, 904, 270, 0},
          {120, 195, 760, 195, 0},
          {390, 125, 570, 125, 0}},
         {{790, 608, 686, false},
          {230, 503, 585, false},
          {510, 491, 596, false},
          {790, 403, 480, false},
          {420, 387, 495, false},
          {230, 298, 380, false},
          {690, 279, 398, false},
          {720, 195, 278, false},
          {535, 125, 195, false}},
         {},
         {{175, 525}, {820, 335}},
         {{hkBarrel, 262, 195, 95}},
         {220, 195},
         {440, 125},
         2.4},
        {"50 M",
         {{120, 705, 904, 705, 0},
          {120, 580, 470, 580, +1},
          {554, 580, 904, 580, -1},
          {120, 455, 904, 455, -1},
          {120, 330, 480, 330, +1},
          {544, 330, 904, 330, -1},
          {120, 205, 904, 205, 0},
          {410, 130, 614, 130, 0}},
         {{170, 580, 705, false},
          {854, 580, 705, false},
          {320, 455, 580, false},
          {704, 455, 580, false},
          {240, 205, 330, true},
          {784, 205, 330, true},
          {575, 130, 205, false}},
         {},
         {},
         {{hkTray, 200, 580, 75},
          {hkTray, 820, 580, -75},
          {hkTray, 760, 455, -75},
          {hkFireball, 512, 580, -65}},
         {512, 205},
         {460, 130},
         -1},
        {"75 M",
         {{120, 705, 290, 705, 0},
          {395, 570, 540, 570, 0},
          {395, 420, 540, 420, 0},
          {650, 640, 880, 620, 0},
          {650, 490, 880, 470, 0},
          {650, 340, 880, 320, 0},
          {120, 215, 860, 215, 0},
          {560, 135, 740, 135, 0}},
         {{465, 420, 570, false},
          {780, 475, 625, false},
          {710, 332, 482, false},
          {820, 215, 324, false},
          {695, 135, 215, false}},
         {{335, 650}, {335, 420}, {595, 280}, {595, 510}},
         {},
         {{hkFireball, 465, 570, 65}, {hkFireball, 760, 480, -65}},
         {200, 215},
         {615, 135},
         2.4},
        {"100 M",
         {{120, 705, 904, 705, 0},
          {145, 575, 879, 575, 0},
          {170, 445, 854, 445, 0},
          {195, 315, 829, 315, 0},
          {220, 195, 804, 195, 0},
          {410, 120, 614, 120, 0}},
         {{165, 575, 705, false},
          {859, 575, 705, false},
          {512, 575, 705, false},
          {195, 445, 575, false},
          {829, 445, 575, false},
          {225, 315, 445, false},
          {799, 315, 445, false},
          {512, 315, 445, false},
          {255, 195, 315, false},
          {769, 195, 315, false}},
         {},
         {{512, 390}},
         {{hkFireball, 300, 575, 65}, {hkFireball, 740, 445, -65}},
         {512, 195},
         {512, 120},
         -1},
    };
    return Cases;
}

// A world whose every slot is active and holds junk, as after a long game.
void FillWithJunk(TWorld& World) {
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
    World.FGorvaldThrowTimer = 0.7;
}

class StageLayout : public ::testing::TestWithParam<int> {};

TEST_P(StageLayout, PlacesExactlyTheListedEntriesInSlotOrder) {
    const int StageIdx = GetParam();
    const TStageCase& Case = StageCases()[StageIdx];
    TWorld World;
    FillWithJunk(World);
    World.BuildStage(StageIdx);

    ASSERT_EQ(ActiveCount(World.FGirders), static_cast<int>(Case.Girders.size()));
    for (std::size_t I = 0; I < Case.Girders.size(); ++I) {
        const TGirder& G = World.FGirders[I];
        const TGirderCase& E = Case.Girders[I];
        SCOPED_TRACE(testing::Message() << "girder " << I);
        EXPECT_TRUE(G.Active);
        EXPECT_EQ(G.X1, E.X1);
        EXPECT_EQ(G.Y1, E.Y1);
        EXPECT_EQ(G.X2, E.X2);
        EXPECT_EQ(G.Y2, E.Y2);
        EXPECT_EQ(G.Conveyor, E.Conveyor);
        EXPECT_EQ(G.GapLeft, -1);
        EXPECT_EQ(G.GapRight, -1);
    }

    ASSERT_EQ(ActiveCount(World.FLadders), static_cast<int>(Case.Ladders.size()));
    for (std::size_t I = 0; I < Case.Ladders.size(); ++I) {
        const TLadder& L = World.FLadders[I];
        const TLadderCase& E = Case.Ladders[I];
        SCOPED_TRACE(testing::Message() << "ladder " << I);
        EXPECT_TRUE(L.Active);
        EXPECT_EQ(L.X, E.X);
        EXPECT_EQ(L.Top, E.Top);
        EXPECT_EQ(L.Bottom, E.Bottom);
        EXPECT_EQ(L.Moving, E.Moving);
        EXPECT_EQ(L.CurTop, E.Top);
    }

    ASSERT_EQ(ActiveCount(World.FElevators), static_cast<int>(Case.Lifts.size()));
    for (std::size_t I = 0; I < Case.Lifts.size(); ++I) {
        const TElevator& L = World.FElevators[I];
        SCOPED_TRACE(testing::Message() << "lift " << I);
        EXPECT_TRUE(L.Active);
        EXPECT_EQ(L.X, Case.Lifts[I].X);
        EXPECT_EQ(L.Y, Case.Lifts[I].Y);
        EXPECT_EQ(L.Width, 75);
        EXPECT_EQ(L.YTop, 230);
        EXPECT_EQ(L.YBottom, 695);
        EXPECT_EQ(L.Dir, L.X == 335 ? -1 : +1);
    }

    ASSERT_EQ(ActiveCount(World.FItems), static_cast<int>(Case.Hammers.size()));
    for (std::size_t I = 0; I < Case.Hammers.size(); ++I) {
        EXPECT_TRUE(World.FItems[I].Active);
        EXPECT_EQ(World.FItems[I].X, Case.Hammers[I].X);
        EXPECT_EQ(World.FItems[I].Y, Case.Hammers[I].Y);
    }

    ASSERT_EQ(ActiveCount(World.FHazards), static_cast<int>(Case.Hazards.size()));
    for (std::size_t I = 0; I < Case.Hazards.size(); ++I) {
        const THazard& H = World.FHazards[I];
        const THazardCase& E = Case.Hazards[I];
        SCOPED_TRACE(testing::Message() << "hazard " << I);
        EXPECT_TRUE(H.Active);
        EXPECT_EQ(H.Kind, E.Kind);
        EXPECT_EQ(H.X, E.X);
        EXPECT_EQ(H.Y, E.Y);
        EXPECT_EQ(H.VX, E.VX);
        EXPECT_EQ(H.Dir, E.VX > 0 ? +1 : -1);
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

INSTANTIATE_TEST_SUITE_P(AllStages, StageLayout, ::testing::Values(0, 1, 2, 3));

TEST(BuildStage, RivetsOfTheTopStageInFourRows) {
    TWorld World;
    World.BuildStage(3);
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
    World.FGirders[1].GapLeft = 317;
    World.FGirders[1].GapRight = 353;
    World.FItems[0].Active = false;
    World.FHazards[1].Active = false;
    World.BuildStage(3);
    for (const TRivet& R : World.FRivets)
        EXPECT_TRUE(R.Active && !R.Removed);
    for (const TGirder& G : World.FGirders)
        EXPECT_TRUE(!G.Active || G.GapLeft == -1);
    EXPECT_TRUE(World.FItems[0].Active);
    EXPECT_EQ(ActiveCount(World.FHazards), 2);
}

TEST(BuildStage, UnknownStageLeavesAnEmptyWorldAndThePlayerReset) {
    for (int StageIdx : {-1, 4}) {
        TWorld World;
        FillWithJunk(World);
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
    const auto Girders = World.FGirders;
    const auto Ladders = World.FLadders;
    World.AddGirder(999, 999, 1000, 999, 1);
    World.AddLadder(999, 1, 2, true);
    World.AddElevator(999, 1, 2, 3, 4, -1);
    for (int I = 0; I < MaxGirders; ++I) {
        EXPECT_EQ(World.FGirders[I].X1, Girders[I].X1);
        EXPECT_EQ(World.FLadders[I].X, Ladders[I].X);
    }
    for (int I = 0; I < MaxElevators; ++I)
        EXPECT_EQ(World.FElevators[I].X, I);
}

TEST(AddRecords, TakeTheLowestFreeSlot) {
    TWorld World;
    World.AddGirder(1, 1, 2, 1, 0);
    World.AddGirder(3, 1, 4, 1, 0);
    World.AddGirder(5, 1, 6, 1, 0);
    World.FGirders[1].Active = false;
    World.AddGirder(7, 1, 8, 1, -1);
    EXPECT_TRUE(World.FGirders[1].Active);
    EXPECT_EQ(World.FGirders[1].X1, 7);
    EXPECT_EQ(World.FGirders[1].Conveyor, -1);
    EXPECT_EQ(World.FGirders[1].GapLeft, -1);
    EXPECT_FALSE(World.FGirders[3].Active);
}

} // namespace

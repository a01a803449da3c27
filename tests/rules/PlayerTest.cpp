#include "support/GameFixture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Fast = 1.0 / 120;
constexpr double Slow = 0.05;

// The player alone on a stage: no hazards, no throws, a bonus that lasts.
class Player : public TGameFixture {
protected:
    void SetUp() override { Alone(3); }

    void Alone(int StageIdx) {
        PlayStage(StageIdx);
        RemoveHazards();
        World.FBonusAccum = -1e9;
    }

    // Surface y of a girder given by its table ends, at X.
    static double On(double X1, double Y1, double X2, double Y2, double X) {
        return Y1 + (Y2 - Y1) * (X - X1) / (X2 - X1);
    }
};

class PlayerAtBothRates : public Player, public ::testing::WithParamInterface<double> {};

// A jump rises 285^2 / (2 x 720) = 56.4 px and lands 2 x 285 / 720 = 0.79 s
// later; frame by frame it comes out a little lower, by up to half a frame's
// climb at take-off, so the finest rate holds the figures to a fraction of a
// pixel (a gravity of 700 would rise 58 px).
TEST_F(Player, AJumpRisesAbout56PixelsAndLastsAbout079Seconds) {
    struct TCase {
        double Dt, TopTolerance, TimeTolerance;
    };
    for (const TCase C : {TCase{1.0 / 1000, 0.3, 0.003}, {Fast, 1.5, 0.02}, {Slow, 8, 0.06}}) {
        SCOPED_TRACE(testing::Message() << "frames of " << C.Dt << " s");
        SetUp();
        const double Dt = C.Dt;
        StandAt(500, 705);
        Frame(Dt); // the key up since the last case's jump
        double Top = 705;
        int Frames = 0;
        Frame(Dt, {.Jump = true});
        EXPECT_FALSE(World.FPOnGround);
        EXPECT_GT(Synth.Voices().JumpEnv, 0);
        while (!World.FPOnGround && Frames < 2 / Dt) {
            Frame(Dt, {.Jump = true});
            Top = std::min(Top, World.FPY);
            ++Frames;
        }
        EXPECT_NEAR(705 - Top, 56.4, C.TopTolerance);
        EXPECT_LE(705 - Top, 56.41);
        EXPECT_NEAR((Frames + 1) * Dt, 0.79, C.TimeTolerance);
        EXPECT_EQ(World.FPY, 705);
        EXPECT_EQ(World.FPX, 500); // a jump keeps the horizontal speed, here none

        // Still held: no second jump until the key is released and pressed again.
        Run(static_cast<int>(0.5 / Dt), Dt, {.Jump = true});
        EXPECT_TRUE(World.FPOnGround);
        Frame(Dt);
        Frame(Dt, {.Jump = true});
        EXPECT_FALSE(World.FPOnGround);
        EXPECT_LT(World.FPVY, 0);
    }
}

TEST_P(PlayerAtBothRates, WalkingOffTheTopGirderOf25MLandsOnTheGirderBelow) {
    const double Dt = GetParam();
    Alone(0);
    StandAt(740, 195);
    const int Frames =
        RunUntil([&] { return World.FPY > 200 && World.FPOnGround; }, 200, Dt, {.Right = true});
    ASSERT_GT(Frames, 0);
    EXPECT_TRUE(World.FPAlive);
    EXPECT_GT(World.FPX, 766);
    EXPECT_NEAR(World.FPY, On(180, 300, 904, 270, World.FPX), 1e-9);
}

TEST_P(PlayerAtBothRates, ClimbsALadderFromItsFootAndLeavesOverTheTop) {
    const double Dt = GetParam();
    Alone(0);
    const double Foot = On(120, 710, 904, 682, 790);
    StandAt(784, Foot); // 6 px beside ladder 0
    Frame(Dt, {.Up = true});
    EXPECT_TRUE(World.FPClimbing);
    EXPECT_EQ(World.FPX, 790);
    EXPECT_EQ(World.FPY, Foot); // climbing starts with the next frame
    Frame(Dt, {.Up = true});
    EXPECT_NEAR(World.FPY, Foot - 105 * Dt, 1e-9);

    const int Frames = RunUntil([&] { return !World.FPClimbing; }, 400, Dt, {.Up = true});
    ASSERT_GT(Frames, 0);
    EXPECT_LT(World.FPY, 608 - 4);
    Run(static_cast<int>(0.3 / Dt), Dt);
    EXPECT_TRUE(World.FPOnGround);
    EXPECT_NEAR(World.FPY, On(120, 580, 845, 610, 790), 1e-9);
}

TEST_P(PlayerAtBothRates, GetsOnAtTheTopWithDownAndLeavesUnderTheBottom) {
    const double Dt = GetParam();
    Alone(0);
    const double Top = On(120, 580, 845, 610, 790); // 0.28 px above ladder 0's top
    StandAt(790, Top);
    Frame(Dt, {.Up = true}); // too near the top to climb up
    EXPECT_FALSE(World.FPClimbing);
    Frame(Dt, {.Down = true});
    EXPECT_TRUE(World.FPClimbing);
    EXPECT_NEAR(World.FPY, Top + 6, 1e-9);

    const int Frames = RunUntil([&] { return !World.FPClimbing; }, 400, Dt, {.Down = true});
    ASSERT_GT(Frames, 0);
    EXPECT_GT(World.FPY, 686 + 4);
    Frame(Dt);
    EXPECT_TRUE(World.FPOnGround);
    EXPECT_NEAR(World.FPY, On(120, 710, 904, 682, 790), 1e-9);
}

TEST_P(PlayerAtBothRates, BeltsCarryOnlyWhileStanding) {
    const double Dt = GetParam();
    struct {
        TControls Keys;
        double Speed;
    } const Cases[] = {{{}, 55}, {{.Right = true}, 190}, {{.Left = true}, -80}};
    for (const auto& Case : Cases) {
        Alone(1);
        StandAt(250, 580); // on the belt of level 580 that carries right
        Run(static_cast<int>(std::lround(0.5 / Dt)), Dt, Case.Keys);
        EXPECT_NEAR(World.FPX, 250 + Case.Speed * 0.5, 1e-6) << Case.Speed;
        EXPECT_EQ(World.FPY, 580);
    }

    // In the air the belt does not push.
    Alone(1);
    StandAt(250, 580);
    Frame(Dt, {.Jump = true});
    EXPECT_EQ(World.FPX, 250);
    Run(10, Dt);
    EXPECT_EQ(World.FPX, 250);
}

TEST_P(PlayerAtBothRates, ALongFallLandsOnTheFirstSurfaceReached) {
    const double Dt = GetParam();
    // Off the second floor of 100 M down to the bottom floor, 130 px below.
    StandAt(870, 575);
    const int Frames =
        RunUntil([&] { return World.FPY > 600 && World.FPOnGround; }, 200, Dt, {.Right = true});
    ASSERT_GT(Frames, 0);
    EXPECT_TRUE(World.FPAlive);
    EXPECT_EQ(World.FPY, 705);

    // Dropped at rest from any height below the reach of that floor's soles:
    // each lands on the bottom girder, however the last frame straddles it.
    for (int Height = 1; Height < 130 - 10; ++Height) {
        StandAt(500, 705 - Height);
        World.FPOnGround = false;
        ASSERT_GT(RunUntil([&] { return World.FPOnGround; }, 200, Dt), 0) << Height;
        EXPECT_EQ(World.FPY, 705) << "dropped from " << Height << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PlayerAtBothRates, ::testing::Values(Fast, Slow));

TEST_F(Player, ABeltCarriesAStandingPlayerWithFootsteps) {
    Alone(1);
    StandAt(250, 580);
    World.FWalkAnim = 0.5;
    Run(60, Fast); // 0.5 s: 4.5 phases
    EXPECT_NEAR(World.FWalkAnim, 5, 1e-9);
    EXPECT_GT(Synth.Voices().StepEnv, 0);
}

TEST_F(Player, FootstepsAlternateTheirPitchWithTheWholePartOfTheWalkPhase) {
    // A second of walking from phase 0.5 at 9 phases a second: a step at each
    // of the whole phases 1 to 9, the odd ones low (260 Hz), the even high.
    StandAt(300, 705);
    World.FWalkAnim = 0.5;
    std::vector<double> Pitches;
    for (int I = 0; I < 120; ++I) {
        const double Before = std::floor(World.FWalkAnim);
        Frame(Fast, {.Right = true});
        if (std::floor(World.FWalkAnim) != Before) Pitches.push_back(Synth.Voices().StepFreq);
    }
    EXPECT_EQ(Pitches, (std::vector<double>{260, 320, 260, 320, 260, 320, 260, 320, 260}));
    EXPECT_NEAR(World.FWalkAnim, 9.5, 1e-9);
}

TEST_F(Player, LeftAndRightTogetherWalkRight) {
    StandAt(300, 705);
    World.FPFacing = -1;
    Run(12, Fast, {.Left = true, .Right = true});
    EXPECT_NEAR(World.FPX, 300 + 135 * 0.1, 1e-9);
    EXPECT_EQ(World.FPFacing, +1);
    Run(12, Fast, {.Left = true});
    EXPECT_EQ(World.FPFacing, -1);
    Run(1, Fast);
    EXPECT_EQ(World.FPFacing, -1); // no key keeps the facing
}

TEST_F(Player, MidAirSteeringIsImmediate) {
    StandAt(500, 705);
    Frame(Fast, {.Jump = true});
    Frame(Fast, {.Left = true, .Jump = true});
    EXPECT_EQ(World.FPVX, -135);
    Frame(Fast);
    EXPECT_EQ(World.FPVX, 0);
    const double X = World.FPX;
    Frame(Fast);
    EXPECT_EQ(World.FPX, X);
}

TEST_F(Player, NoJumpInTheAirOnALadderOrWithTheHammer) {
    StandAt(500, 600); // 105 px above the floor
    World.FPOnGround = false;
    Frame(Fast, {.Jump = true});
    EXPECT_GE(World.FPVY, 0);

    StandAt(165, 650);
    World.FPClimbing = true;
    World.FPOnGround = false;
    World.FJumpLock = false;
    Frame(Fast, {.Jump = true});
    EXPECT_EQ(World.FPY, 650);
    EXPECT_TRUE(World.FPClimbing);

    StandAt(500, 705);
    World.FJumpLock = false;
    World.FHammerTimer = 5.0;
    Frame(Fast, {.Jump = true});
    EXPECT_TRUE(World.FPOnGround);
    EXPECT_EQ(Synth.Voices().JumpEnv, 0);
}

TEST_F(Player, TheHammerKeepsThePlayerOffLaddersButNotOffTheOneHeIsOn) {
    StandAt(165, 705); // foot of ladder 0
    World.FHammerTimer = 5.0;
    Frame(Fast, {.Up = true});
    EXPECT_FALSE(World.FPClimbing);
    World.FPClimbing = true;
    World.FPOnGround = false;
    World.FPY = 650;
    Frame(Fast, {.Up = true});
    EXPECT_TRUE(World.FPClimbing);
    EXPECT_NEAR(World.FPY, 650 - 105 * Fast, 1e-9);
}

TEST_F(Player, UpAndDownOnALadderHoldStillWhileTheClimbPoseRuns) {
    StandAt(165, 650);
    World.FPClimbing = true;
    World.FPOnGround = false;
    World.FPVX = 40;
    World.FWalkAnim = 2;
    Run(15, Fast, {.Up = true, .Down = true});
    EXPECT_EQ(World.FPY, 650);
    EXPECT_EQ(World.FPVX, 0);
    EXPECT_NEAR(World.FWalkAnim, 3, 1e-9);
}

TEST_F(Player, UpAndDownAtTheFootTryUpFirst) {
    StandAt(512, 705); // foot of ladder 2 (512, 575..705)
    Frame(Fast, {.Up = true, .Down = true});
    EXPECT_TRUE(World.FPClimbing);
    EXPECT_EQ(World.FPY, 705); // the upward rule took him: no 6 px step
}

TEST_F(Player, TheMountBandsOfALadder) {
    // Ladder 2 of 100 M: X 512, top 575, bottom 705, caught below 12 px.
    struct {
        double X, Y;
        bool Up, Mounts;
        double YAfter;
    } const Cases[] = {
        {512 + 11.9, 705, true, true, 705}, {512 + 12, 705, true, false, 705},
        {512, 583.1, true, true, 583.1},    {512, 583, true, false, 583},
        {512, 584.9, false, true, 590.9},   {512, 585, false, false, 585},
        {512, 565.1, false, true, 571.1},   {512, 711, true, true, 711},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.X << ", " << Case.Y);
        StandAt(Case.X, Case.Y);
        // Hold the player there: nothing else in this frame may move him.
        World.FGirders[0].Active = World.FGirders[1].Active = false;
        TControls Keys;
        Keys.Up = Case.Up;
        Keys.Down = !Case.Up;
        Frame(Fast, Keys);
        EXPECT_EQ(World.FPClimbing, Case.Mounts);
        if (Case.Mounts) {
            EXPECT_EQ(World.FPX, 512);
            EXPECT_NEAR(World.FPY, Case.YAfter, 1e-9);
        }
        Alone(3);
    }
}

TEST_F(Player, AMovingLadderTopSlidingPastTheSolesEndsTheClimb) {
    Alone(1);
    // sin(1.4 t) = -1: the moving ladders stand at their highest, CurTop 205.
    World.FGameTime = 1.5 * 3.14159265358979 / 1.4;
    StandAt(240, 215);
    World.FPClimbing = true;
    World.FPOnGround = false;
    const int Frames = RunUntil([&] { return !World.FPClimbing; }, 600, Fast);
    ASSERT_GT(Frames, 0);
    EXPECT_GT(World.FLadders[4].CurTop, 215 + 4);
    EXPECT_EQ(World.FPY, 215); // he let go where he held on
    RunUntil([&] { return World.FPOnGround; }, 200, Fast);
    EXPECT_NEAR(World.FPY, 330, 1e-9); // the belt level below
}

TEST_F(Player, StaysWithinTheHorizontalLimits) {
    StandAt(140, 705);
    Run(60, Fast, {.Left = true});
    EXPECT_EQ(World.FPX, 130);
    StandAt(884, 705);
    Frame(Fast, {.Jump = true});
    Run(60, Fast, {.Right = true});
    EXPECT_EQ(World.FPX, 894);
}

TEST_F(Player, AJumpPassesUpThroughAGirderAndLandsOnItComingDown) {
    StandAt(500, 705);
    World.AddGirder(440, 665, 560, 665, 0);
    Frame(Fast, {.Jump = true});
    double Top = World.FPY;
    RunUntil(
        [&] {
            Top = std::min(Top, World.FPY);
            return World.FPOnGround;
        },
        200, Fast);
    EXPECT_EQ(World.FPY, 665);
    EXPECT_LT(Top, 665 - 10) << "it rises past the girder before it lands on it";
}

TEST_F(Player, FallingBelowThePlayAreaKills) {
    Alone(2);
    World.FLives = 3;
    StandAt(280, 705); // the right end of the bottom floor of 75 M is at 290
    const int Frames = RunUntil([&] { return !World.FPAlive; }, 300, Fast, {.Right = true});
    ASSERT_GT(Frames, 0);
    EXPECT_GT(World.FPY, 748);
    EXPECT_EQ(World.FLives, 2);
    EXPECT_LT(World.FPY, 748 + 10); // the first frame below ended it
}

} // namespace

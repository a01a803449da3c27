// Hazards, lifts, moving ladders and throws, each on a small stage of its own:
// a few girders, the hazard under test and a player parked where nothing can
// reach it (or placed on a ladder of its own, where it hangs in the air without
// moving, at exactly the height a test needs).
#include "support/ActiveCount.h"
#include "support/GameFixture.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

class HazardsTest : public TGameFixture {
protected:
    void SetUp() override {
        // Any stage number past the four layouts leaves the world empty with
        // the player reset and alive.
        World.FLoop = 1;
        World.BuildStage(-1);
        World.FState = gsPlaying;
        World.FScore = 0;
        World.FLives = 3;
        World.FGameTime = 0;
        World.FGorvaldThrowTimer = 1e9; // no throws
        World.FRandom.Seed(1);
        World.FStageIdx = 0; // the oil drum of 25 M at (155, 709), no rivets
        World.FVelkaX = 5000;
        World.FVelkaY = 5000;
        ClimbAt(60, 100); // parked off the field
    }

    // Puts the player on a ladder of its own at (X, Y): with no keys held it
    // stays there, off the ground, for as long as the test runs.
    void ClimbAt(double X, double Y) {
        World.AddLadder(X, Y - 50, Y + 50, false);
        World.FPX = X;
        World.FPY = Y;
        World.FPClimbing = true;
        World.FPOnGround = false;
    }

    THazard& Spawn(std::uint8_t Kind, int Dir, double X, double Y) {
        int Slot = 0;
        while (World.FHazards[Slot].Active)
            ++Slot;
        World.SpawnHazard(Kind, Dir, X, Y);
        return World.FHazards[Slot];
    }
};

// ---------------------------------------------------------------- barrels

TEST_F(HazardsTest, BarrelRollsAlongASlopeAtLoopSpeed) {
    struct TCase {
        int Dir;
        double X, Y; // after one second
    };
    // Girder from (100, 700) to (900, 600): y falls 1 px per 8 px rightwards.
    for (const TCase C : {TCase{+1, 395, 663.125}, TCase{-1, 205, 686.875}}) {
        SetUp();
        World.AddGirder(100, 700, 900, 600, 0);
        THazard& B = Spawn(hkBarrel, C.Dir, 300, 675);
        const double Spin = B.Spin;
        Run(40, 0.025);
        EXPECT_NEAR(B.X, C.X, 1e-9) << "Dir " << C.Dir;
        EXPECT_NEAR(B.Y, C.Y, 1e-9) << "Dir " << C.Dir;
        EXPECT_NEAR(B.Spin, Spin + 7, 1e-9);
        EXPECT_TRUE(B.Active);
    }
}

TEST_F(HazardsTest, BarrelFallingOffAnEndLandsBelowAndRollsBack) {
    World.AddGirder(300, 400, 600, 400, 0);
    World.AddGirder(100, 500, 800, 500, 0);
    THazard& B = Spawn(hkBarrel, +1, 590, 400); // thrown in loop 1: 95 px/s
    World.FLoop = 2;                            // lands in loop 2: rolls back at 111

    double LastX = B.X;
    bool Fell = false;
    const int Frames = RunUntil(
        [&] {
            Fell = Fell || B.Y > 400;
            const bool Landed = Fell && B.VY == 0;
            if (!Landed) {
                EXPECT_GE(B.X, LastX); // keeps its way while falling
                LastX = B.X;
            }
            return Landed;
        },
        200, 0.01);
    ASSERT_GT(Frames, 0);
    EXPECT_DOUBLE_EQ(B.Y, 500);
    EXPECT_EQ(B.Dir, -1);
    EXPECT_DOUBLE_EQ(B.VX, -111);
    // It leaves the upper girder 6 px past its end and is caught 10 px above the
    // lower one: an 84 px fall of about 0.54 s.
    EXPECT_NEAR(B.X, 606 + 95 * 0.54, 3);

    const double LandX = B.X;
    Run(10, 0.01);
    EXPECT_NEAR(B.X, LandX - 11.1, 1e-9);
    EXPECT_DOUBLE_EQ(B.Y, 500);
}

TEST_F(HazardsTest, BarrelDrawsForEveryLadderWhoseFixedTopIsInItsZone) {
    struct TCase {
        double DX, DY; // ladder X and Top relative to the barrel's foot point
        bool Draws;
    };
    const TCase Cases[] = {{4.9, 0, true}, {-4.9, 0, true}, {5, 0, false},
                           {-5, 0, false}, {0, 7.9, true},  {0, -7.9, true},
                           {0, 8, false},  {0, -8, false},  {4.9, 7.9, true}};
    for (const TCase& C : Cases) {
        SetUp();
        World.AddGirder(100, 400, 900, 400, 0);
        World.AddLadder(500 + C.DX, 400 + C.DY, 500, false);
        THazard& B = Spawn(hkBarrel, +1, 500, 400);
        B.VX = 0; // stays in place
        static const double Decline[] = {0.5};
        World.FRandom.Queue(Decline, 1);
        const auto Before = World.FRandom.Draws();
        Frame(0.02);
        EXPECT_EQ(World.FRandom.Draws() - Before, C.Draws ? 1u : 0u)
            << "dx " << C.DX << " dy " << C.DY;
        EXPECT_FALSE(B.OnLadder);
    }
}

TEST_F(HazardsTest, BarrelTakesTheFirstLadderWhoseDrawIsBelowTheChance) {
    struct TCase {
        double Draws[2];
        int Drawn;
        bool OnLadder;
        double EndY;
    };
    const TCase Cases[] = {
        {{0.0279, 0.0}, 1, true, 520}, // the first ladder takes it: the second is not asked
        {{0.028, 0.0279}, 2, true, 560},
        {{0.5, 0.028}, 2, false, 0},
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.AddGirder(100, 400, 900, 400, 0);
        World.AddLadder(500, 400, 520, false);
        World.AddLadder(502, 400, 560, false);
        THazard& B = Spawn(hkBarrel, +1, 500, 400);
        B.VX = 0;
        World.FRandom.Queue(C.Draws, 2);
        const auto Before = World.FRandom.Draws();
        Frame(0.02);
        EXPECT_EQ(World.FRandom.Draws() - Before, static_cast<unsigned>(C.Drawn));
        EXPECT_EQ(B.OnLadder, C.OnLadder);
        if (C.OnLadder) {
            EXPECT_DOUBLE_EQ(B.LadderEndY, C.EndY);
        }
    }
}

TEST_F(HazardsTest, BarrelGoesDownALadderAndComesOffReversed) {
    World.AddGirder(100, 400, 900, 400, 0);
    World.AddGirder(100, 500, 900, 500, 0);
    // A moving ladder whose top is far down now: the barrel still decides by Top.
    World.AddLadder(500, 400, 500, true);
    World.FGameTime = Pi / 2 / 1.4;
    THazard& B = Spawn(hkBarrel, +1, 480, 400);
    static const double Draws[] = {0.9, 0.01};
    World.FRandom.Queue(Draws, 2);

    ASSERT_GT(RunUntil([&] { return B.OnLadder; }, 100, 0.01), 0);
    EXPECT_GT(World.FLadders[1].CurTop, 440);
    EXPECT_DOUBLE_EQ(B.LadderEndY, 500);
    const double LadderX = B.X;
    EXPECT_NEAR(LadderX, 500, 5);

    // 100 px at 115 px/s in loop 1: about 0.87 s.
    const int Frames = RunUntil([&] { return !B.OnLadder; }, 200, 0.01);
    EXPECT_NEAR(Frames, 87, 1);
    EXPECT_DOUBLE_EQ(B.X, LadderX);
    EXPECT_DOUBLE_EQ(B.Y, 500);
    EXPECT_EQ(B.Dir, -1);
    EXPECT_DOUBLE_EQ(B.VX, -95);
}

TEST_F(HazardsTest, OilDrumTurnsOnlyBlueBarrelsIntoOneFireball) {
    for (const std::uint8_t Kind : {hkBarrel, hkBlueBarrel}) {
        SetUp();
        World.AddGirder(100, 700, 900, 700, 0);
        // The barrel in slot 3 with slots 0 to 2 free: a new fireball takes slot
        // 0, whose turn has passed, so it stays where it was made.
        for (int I = 0; I < 3; ++I)
            Spawn(hkSpring, +1, 600, 100);
        THazard& B = Spawn(Kind, -1, 188, 700);
        for (int I = 0; I < 3; ++I)
            World.FHazards[I].Active = false;

        Frame(0.05); // 188 - 4.75: into the zone
        EXPECT_FALSE(B.Active);
        if (Kind == hkBarrel) {
            EXPECT_EQ(ActiveCount(World.FHazards), 0);
            continue;
        }
        ASSERT_EQ(ActiveCount(World.FHazards), 1);
        const THazard& F = World.FHazards[0];
        EXPECT_EQ(F.Kind, hkFireball);
        EXPECT_DOUBLE_EQ(F.X, 195);
        EXPECT_DOUBLE_EQ(F.Y, 706);
        EXPECT_DOUBLE_EQ(F.VX, 65);
        EXPECT_EQ(F.Dir, +1);
    }
}

TEST_F(HazardsTest, TheOilDrumTakesBarrelsWhereItsStageStandsIt) {
    // 50 M's drum stands in the gap of its second floor; 75 M has none at all.
    struct TCase {
        int Stage;
        double X, Y;
        bool Taken;
        double FireX, FireY;
    };
    for (const TCase& C : {TCase{1, 545, 580, true, 552, 577}, TCase{2, 20, 700, false, 0, 0}}) {
        SetUp();
        World.FStageIdx = C.Stage;
        World.AddGirder(0, C.Y, 900, C.Y, 0);
        // Slot 0 free again before the frame: a fireball made there stays put.
        THazard& Filler = Spawn(hkSpring, +1, 600, 100);
        THazard& B = Spawn(hkBlueBarrel, -1, C.X, C.Y);
        Filler.Active = false;
        Frame(0.05);
        EXPECT_EQ(B.Active, !C.Taken) << "stage " << C.Stage;
        if (!C.Taken) continue;
        const THazard& F = World.FHazards[0];
        EXPECT_EQ(F.Kind, hkFireball);
        EXPECT_DOUBLE_EQ(F.X, C.FireX);
        EXPECT_DOUBLE_EQ(F.Y, C.FireY);
    }
}

TEST_F(HazardsTest, FireballFromTheOilDrumMovesInTheSameFrameWhenItsSlotComesLater) {
    World.AddGirder(100, 700, 900, 700, 0);
    Spawn(hkBlueBarrel, -1, 188, 700);
    Frame(0.05);
    const THazard& F = World.FHazards[1];
    ASSERT_TRUE(F.Active);
    EXPECT_NEAR(F.X, 195 + 65 * 0.05, 1e-9);
    EXPECT_NEAR(F.Y, 700, 2.5); // on the girder, bobbing
}

TEST_F(HazardsTest, BarrelTakenByTheOilDrumCannotTouchThePlayer) {
    World.AddGirder(100, 700, 900, 700, 0);
    World.FPX = 183;
    World.FPY = 700;
    World.FPClimbing = false;
    World.FPOnGround = true;
    THazard& B = Spawn(hkBlueBarrel, -1, 188, 700);
    Frame(0.05);
    EXPECT_FALSE(B.Active);
    EXPECT_TRUE(World.FPAlive);
}

TEST_F(HazardsTest, BarrelLeavingALadderInTheOilDrumZoneIsTakenOneFrameLater) {
    World.AddGirder(100, 700, 900, 700, 0);
    THazard& B = Spawn(hkBarrel, -1, 150, 694); // thrown in loop 1 at 95 px/s
    B.OnLadder = true;
    B.LadderEndY = 700;
    World.FLoop = 3; // 143 px/s down the ladder, 127 px/s off it
    Frame(0.05);
    EXPECT_TRUE(B.Active);
    EXPECT_FALSE(B.OnLadder);
    EXPECT_DOUBLE_EQ(B.Y, 700);
    EXPECT_EQ(B.Dir, +1);
    EXPECT_DOUBLE_EQ(B.VX, 127);
    Frame(0.05);
    EXPECT_FALSE(B.Active);
}

TEST_F(HazardsTest, BarrelFallingPastTheBottomOfThePictureLeavesPlay) {
    THazard& B = Spawn(hkBarrel, +1, 500, 700);
    double LastY = B.Y;
    const int Frames = RunUntil(
        [&] {
            if (B.Active) LastY = B.Y;
            return !B.Active;
        },
        100, 0.02);
    ASSERT_GT(Frames, 0);
    EXPECT_LE(LastY, 768);
    EXPECT_GT(B.Y, 768);
}

// ---------------------------------------------------------------- trays

TEST_F(HazardsTest, TrayFollowsTheBeltAndKeepsItsWayOnPlainGirders) {
    struct TCase {
        double X1, Y1, X2, Y2;
        int Belt, Loop, Dir;
        double X;
        int NewDir;
        double NewX, NewY;
        bool Active;
    };
    const TCase Cases[] = {
        {300, 500, 600, 500, -1, 1, +1, 450, -1, 446.25, 500, true},
        {300, 500, 600, 500, +1, 3, -1, 450, +1, 454.95, 500, true},
        {300, 500, 600, 500, 0, 1, -1, 450, -1, 446.25, 500, true},
        {300, 500, 600, 500, 0, 1, +1, 450, +1, 453.75, 500, true},
        // The height is taken where the tray stood before it moved.
        {300, 500, 700, 400, 0, 1, +1, 500, +1, 503.75, 450, true},
        {300, 500, 904, 500, +1, 1, +1, 892, +1, 895.75, 500, false},
        {120, 500, 600, 500, -1, 1, -1, 132, -1, 128.25, 500, false},
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.FLoop = C.Loop;
        World.AddGirder(C.X1, C.Y1, C.X2, C.Y2, C.Belt);
        THazard& T = Spawn(hkTray, C.Dir, C.X, C.Y1 + (C.Y2 - C.Y1) * (C.X - C.X1) / (C.X2 - C.X1));
        Frame(0.05);
        EXPECT_EQ(T.Dir, C.NewDir) << "tray at " << C.X;
        EXPECT_NEAR(T.X, C.NewX, 1e-9) << "tray at " << C.X;
        EXPECT_DOUBLE_EQ(T.Y, C.NewY) << "tray at " << C.X;
        EXPECT_EQ(T.Active, C.Active) << "tray at " << C.X;
    }
}

TEST_F(HazardsTest, TrayRemovedWhereItsGirderEndsStillTouchesThePlayerThatFrame) {
    World.AddGirder(300, 500, 600, 500, +1); // bears up to x 606
    THazard& T = Spawn(hkTray, +1, 606.5, 500);
    // 17.5 px from the tray before its move, 13.75 px after it.
    World.FPX = 624;
    World.FPY = 502;
    Frame(0.05);
    EXPECT_FALSE(T.Active);
    EXPECT_DOUBLE_EQ(T.X, 610.25);
    EXPECT_FALSE(World.FPAlive);
}

// ---------------------------------------------------------------- fireballs

TEST_F(HazardsTest, FireballTurnsAtTheLimitsAndAtGirderEnds) {
    struct TCase {
        double X1, X2, X, VX, NewX, NewVX;
        bool Turns;
    };
    const TCase Cases[] = {
        {100, 950, 500, +65, 503.25, +65, false},
        {100, 950, 197, -65, 200.25, +65, true},    // past 195
        {100, 950, 198.3, -65, 195.05, -65, false}, // just inside 195
        {100, 950, 877, +65, 873.75, -65, true},    // past 879
        {100, 950, 875.7, +65, 878.95, +65, false}, // just inside 879
        {300, 500, 505, +65, 501.75, -65, true},    // past the end's 6 px of reach
        {300, 500, 295, -65, 298.25, +65, true},
        {300, 500, 502, +65, 505.25, +65, false}, // still within reach
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.AddGirder(C.X1, 600, C.X2, 600, 0);
        THazard& F = Spawn(hkFireball, C.VX > 0 ? +1 : -1, C.X, 597);
        F.Spin = -7 * 0.05; // no bob this frame
        Frame(0.05);
        EXPECT_NEAR(F.X, C.NewX, 1e-9) << "fireball at " << C.X;
        EXPECT_DOUBLE_EQ(F.VX, C.NewVX) << "fireball at " << C.X;
        EXPECT_DOUBLE_EQ(F.Y, C.Turns ? 597 : 600) << "fireball at " << C.X;
        EXPECT_TRUE(F.Active);
    }
}

TEST_F(HazardsTest, FireballBobsWithItsSpin) {
    World.AddGirder(100, 600, 900, 600, 0);
    THazard& F = Spawn(hkFireball, +1, 500, 600);
    F.Spin = Pi / 2 - 7 * 0.05;
    Frame(0.05);
    EXPECT_NEAR(F.Y, 602.5, 1e-9);
    F.Spin = -Pi / 2 - 7 * 0.05;
    Frame(0.05);
    EXPECT_NEAR(F.Y, 597.5, 1e-9);
}

TEST_F(HazardsTest, FireballInAGapStaysInTheGap) {
    World.AddGirder(120, 580, 470, 580, +1);
    World.AddGirder(554, 580, 904, 580, -1);
    THazard& F = Spawn(hkFireball, -1, 512, 580);
    Run(200, 1.0 / 60);
    EXPECT_NEAR(F.X, 512, 2);
    EXPECT_DOUBLE_EQ(F.Y, 580);
}

// ---------------------------------------------------------------- springs

TEST_F(HazardsTest, SpringHopsOnTheFloorLineBeforeX620) {
    World.AddGirder(100, 300, 900, 300, 0); // ignored by springs
    THazard& S = Spawn(hkSpring, -1, 300, 215);
    EXPECT_DOUBLE_EQ(S.VX, 125);
    double MinY = S.Y, MaxY = S.Y;
    int Bounces = 0;
    for (int I = 0; I < 200; ++I) { // 2 s: the spring stays left of 620
        const double VY = S.VY;
        Frame(0.01);
        Bounces += VY > 0 && S.VY == -295;
        MinY = std::min(MinY, S.Y);
        MaxY = std::max(MaxY, S.Y);
    }
    EXPECT_TRUE(S.Active);
    EXPECT_NEAR(S.X, 550, 1e-6);
    EXPECT_EQ(Bounces, 2); // a hop lasts about 0.87 s
    EXPECT_LE(MaxY, 215);
    EXPECT_NEAR(MinY, 215 - 64, 2); // and rises about 64 px
}

TEST_F(HazardsTest, SpringBouncesOnTheFloorLineOnlyLeftOfX620) {
    // Coming down onto y 215 at rest, it arrives at X this frame.
    struct TCase {
        double X;
        bool Bounces;
    };
    constexpr double Dt = 0.01;
    for (const TCase C :
         {TCase{130, true}, {599, true}, {610, true}, {619.9, true}, {620, false}, {630, false}}) {
        SetUp();
        THazard& S = Spawn(hkSpring, +1, C.X - 125 * Dt, 215);
        S.VY = 0;
        Frame(Dt);
        EXPECT_NEAR(S.X, C.X, 1e-9);
        if (C.Bounces) {
            EXPECT_EQ(S.Y, 215) << "at x " << C.X;
            EXPECT_EQ(S.VY, -295) << "at x " << C.X;
        } else {
            EXPECT_GT(S.Y, 215) << "at x " << C.X;
            EXPECT_NEAR(S.VY, 680 * Dt, 1e-9) << "at x " << C.X;
        }
    }
}

TEST_F(HazardsTest, SpringCrossingX620FallsThroughAndLeavesBelowThePicture) {
    World.AddGirder(100, 300, 900, 300, 0);
    THazard& S = Spawn(hkSpring, +1, 600, 215);
    double LastY = S.Y;
    const int Frames = RunUntil(
        [&] {
            if (S.Active) {
                LastY = S.Y;
                EXPECT_FALSE(S.VY == -295 && S.X >= 620) << "bounced at x " << S.X;
            }
            return !S.Active;
        },
        500, 0.01);
    ASSERT_GT(Frames, 0);
    EXPECT_LE(LastY, 768);
    EXPECT_GT(S.Y, 768);
    EXPECT_GT(S.X, 620);
}

// ---------------------------------------------------------------- the player

TEST_F(HazardsTest, ContactNeedsBodyCentresCloserThanRadiusPlusFive) {
    struct TCase {
        std::uint8_t Kind;
        double DX, DY; // player's body centre relative to the hazard's
        bool Kills;
    };
    const TCase Cases[] = {
        {hkBarrel, 15.9, 0, true},     {hkBarrel, 16, 0, false},    {hkBarrel, -15.9, 0, true},
        {hkBarrel, 0, -15.9, true},    {hkBarrel, 0, 16, false},    {hkBarrel, 11.3, 11.3, true},
        {hkBarrel, 11.4, 11.4, false}, {hkFireball, 14.9, 0, true}, {hkFireball, 15, 0, false},
        {hkFireball, 0, 14.9, true},   {hkFireball, 0, -15, false}, {hkTray, 15.9, 0, true},
        {hkTray, 16, 0, false},        {hkSpring, -15.9, 0, true},  {hkSpring, -16, 0, false},
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.AddGirder(100, 600, 900, 600, 0);
        // A tray ignores VX and always moves: it arrives at x 500 this frame.
        THazard& H = Spawn(C.Kind, +1, C.Kind == hkTray ? 500 - 75 * 0.05 : 500, 600);
        H.VX = 0;
        H.Spin = -7 * 0.05;                         // a fireball at its middle height
        if (C.Kind == hkSpring) H.VY = -680 * 0.05; // at the top of a hop
        // Body centres: hazard 10 px above its foot point, player 12 px.
        ClimbAt(500 + C.DX, 590 + C.DY + 12);
        Frame(0.05);
        EXPECT_NEAR(H.X, 500, 1e-9);
        EXPECT_NEAR(H.Y, 600, 1e-9);
        EXPECT_EQ(!World.FPAlive, C.Kills)
            << "kind " << int(C.Kind) << " dx " << C.DX << " dy " << C.DY;
    }
}

TEST_F(HazardsTest, JumpOverWindow) {
    struct TCase {
        double DX, FPY;
        bool Standing, Pays;
    };
    // Barrel at foot point (500, 600): the window is 525 < FPY < 588, |dx| < 16.
    const TCase Cases[] = {
        {0, 560, false, true},   {15.9, 560, false, true}, {-15.9, 560, false, true},
        {16, 560, false, false}, {-16, 560, false, false}, {0, 525, false, false},
        {0, 525.5, false, true}, {0, 587.9, false, true},  {0, 588, false, false},
        {0, 560, true, false}, // standing over it on a girder of its own
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.AddGirder(100, 600, 900, 600, 0);
        THazard& B = Spawn(hkBarrel, +1, 500, 600);
        B.VX = 0;
        if (C.Standing) {
            World.AddGirder(450, C.FPY, 550, C.FPY, 0);
            World.FPClimbing = false;
            World.FPOnGround = true;
            World.FPX = 500 + C.DX;
            World.FPY = C.FPY;
        } else {
            ClimbAt(500 + C.DX, C.FPY);
        }
        Frame(0.02);
        EXPECT_EQ(World.FScore, C.Pays ? 100 : 0) << "dx " << C.DX << " FPY " << C.FPY;
        EXPECT_EQ(B.Scored, C.Pays) << "dx " << C.DX << " FPY " << C.FPY;
    }
}

TEST_F(HazardsTest, JumpingOverAHazardPaysOnceInItsLife) {
    World.AddGirder(100, 600, 900, 600, 0);
    ClimbAt(500, 560);
    THazard& B = Spawn(hkBarrel, +1, 450, 600);
    THazard& F = Spawn(hkFireball, +1, 430, 600); // a second hazard pays on its own
    Run(120, 0.01);                               // both pass under the player
    EXPECT_GT(B.X, 520);
    EXPECT_EQ(World.FScore, 200);
    B.VX = -95; // and back again
    F.VX = -65;
    Run(120, 0.01);
    EXPECT_LT(B.X, 480);
    EXPECT_EQ(World.FScore, 200);
    EXPECT_TRUE(World.FPAlive);
}

TEST_F(HazardsTest, SmashBeatsJumpOverAndContactInTheSameFrame) {
    struct TCase {
        int Facing;
        bool Smashed;
    };
    // The barrel is in the jump window and touches the player. The head swings
    // to its lowest point, 4 px above the soles and 24 px ahead: 20 px from the
    // barrel's centre when facing it, 30 px when facing away.
    for (const TCase C : {TCase{+1, true}, TCase{-1, false}}) {
        SetUp();
        World.AddGirder(100, 600, 900, 600, 0);
        ClimbAt(500, 587);
        World.FPFacing = C.Facing;
        World.FHammerTimer = 5.0;
        THazard& B = Spawn(hkBarrel, +1, 505, 600);
        B.VX = 0;
        World.FGameTime = Pi / 40 - 0.02;
        Frame(0.02);
        EXPECT_EQ(B.Active, !C.Smashed);
        if (C.Smashed) {
            EXPECT_EQ(World.FScore, 500);
            EXPECT_FALSE(B.Scored);
            EXPECT_TRUE(World.FPAlive);
            EXPECT_EQ(ActiveCount(World.FParticles), 18);
            for (const TParticle& P : World.FParticles)
                if (P.Active) {
                    EXPECT_EQ(P.Color, 0x0046DCFFu);
                }
        } else {
            EXPECT_EQ(World.FScore, 100);
            EXPECT_FALSE(World.FPAlive);
        }
    }
}

TEST_F(HazardsTest, HammerReachesEveryHazardKindNearItsHead) {
    for (const std::uint8_t Kind : {hkBarrel, hkBlueBarrel, hkTray, hkFireball, hkSpring}) {
        SetUp();
        World.AddGirder(100, 600, 900, 600, 0);
        ClimbAt(500, 560);
        World.FPFacing = +1;
        World.FHammerTimer = 5.0;
        // Head at (524, 544 +- 12); the hazard's centre 20 to 35 px lower is safe,
        // 10 px from the head's path is smashed.
        THazard& Far = Spawn(Kind, +1, 524, 610);
        THazard& Near = Spawn(Kind, +1, 534, 554);
        Far.VX = Near.VX = 0;
        Far.VY = Near.VY = 0;
        World.FGameTime = -0.02; // the head level with its middle
        Frame(0.02);
        EXPECT_FALSE(Near.Active) << "kind " << int(Kind);
        EXPECT_EQ(World.FScore, 500) << "kind " << int(Kind);
        EXPECT_TRUE(World.FPAlive);
    }
}

TEST_F(HazardsTest, TheHammerHeadReachesBelow28PixelsFrom24AheadAnd16Up) {
    // The player hangs on a ladder with its soles at (500, 560). The head is
    // 24 px ahead and 16 px up, (500 +- 24, 544), swung 12 px down at the
    // height of its swing. DX, DY place the barrel's body centre from there.
    struct TCase {
        int Facing;
        bool SwungDown;
        double DX, DY;
        bool Smashed;
    };
    const TCase Cases[] = {
        {+1, false, 27.9, 0, true},
        {+1, false, 28, 0, false},
        {-1, false, -27.9, 0, true},
        {-1, false, -28, 0, false},
        {+1, false, 0, -27.9, true},
        {+1, false, 0, 28, false},
        {+1, false, 19.7, 19.7, true},
        {+1, false, 19.9, 19.9, false},
        {+1, true, 0, 39.9, true},
        {+1, false, 0, 39.9, false},      // 12 px lower when swung down
        {-1, false, 27.9 + 48, 0, false}, // the head is on the other side
    };
    for (const TCase& C : Cases) {
        SetUp();
        ClimbAt(500, 560);
        World.FPFacing = C.Facing;
        World.FHammerTimer = 5.0;
        // The head at the middle of its swing at game time 0, lowest at pi / 40.
        World.FGameTime = (C.SwungDown ? Pi / 40 : 0) - 0.01;
        THazard& B = Spawn(hkBarrel, +1, 500 + 24 * C.Facing + C.DX, 544 + C.DY + 10);
        B.VX = 0;
        Frame(0.01);
        EXPECT_EQ(!B.Active, C.Smashed) << "facing " << C.Facing << " dx " << C.DX << " dy " << C.DY
                                        << (C.SwungDown ? " swung down" : "");
        EXPECT_EQ(World.FScore, C.Smashed ? 500 : 0);
        EXPECT_TRUE(World.FPAlive);
    }
}

TEST_F(HazardsTest, FirstContactFreezesTheLaterHazards) {
    World.AddGirder(100, 600, 900, 600, 0);
    ClimbAt(700, 602);
    THazard& Before = Spawn(hkBarrel, +1, 300, 600);
    THazard& Touching = Spawn(hkBarrel, +1, 700, 600);
    Touching.VX = 0;
    THazard& After = Spawn(hkBarrel, +1, 500, 600);
    const double AfterSpin = After.Spin;
    Frame(0.05);
    EXPECT_FALSE(World.FPAlive);
    EXPECT_DOUBLE_EQ(Before.X, 304.75);
    EXPECT_DOUBLE_EQ(After.X, 500);
    EXPECT_DOUBLE_EQ(After.Spin, AfterSpin);
    EXPECT_EQ(World.FLives, 2);
}

// Everything of this room stands still in both pauses while the sparks fly on.
TEST_F(HazardsTest, PausesFreezeHazardsLiftsAndLaddersButNotParticles) {
    for (const bool AfterDeath : {true, false}) {
        SetUp();
        World.FStageIdx = 0; // a throwing stage: the throw timer must stand still too
        World.FGorvaldThrowTimer = 0.1;
        World.AddGirder(100, 600, 900, 600, 0);
        World.AddLadder(300, 500, 600, true);
        World.AddElevator(800, 400, 75, 230, 695, -1);
        Spawn(hkBarrel, +1, 200, 600);
        Spawn(hkTray, -1, 400, 600);
        Spawn(hkFireball, +1, 600, 600);
        Spawn(hkSpring, +1, 450, 215);
        Frame(0.02); // everything in motion

        if (AfterDeath) {
            Game.KillPlayer();
        } else {
            World.FState = gsStageClear;
            World.FStateTimer = 2.4;
            Game.SpawnBurst(20, 0xFFFFFF, 500, 300);
        }
        const auto Hazards = World.FHazards;
        const auto Lift = World.FElevators[0];
        const double CurTop = World.FLadders[1].CurTop;
        const double ThrowTimer = World.FGorvaldThrowTimer;
        const TParticle Spark = World.FParticles[0];

        Run(5, 0.05);
        for (int I = 0; I < MaxHazards; ++I) {
            EXPECT_EQ(World.FHazards[I].Active, Hazards[I].Active);
            EXPECT_EQ(World.FHazards[I].X, Hazards[I].X);
            EXPECT_EQ(World.FHazards[I].Y, Hazards[I].Y);
            EXPECT_EQ(World.FHazards[I].VY, Hazards[I].VY);
            EXPECT_EQ(World.FHazards[I].Spin, Hazards[I].Spin);
        }
        EXPECT_EQ(World.FElevators[0].Y, Lift.Y);
        EXPECT_EQ(World.FLadders[1].CurTop, CurTop);
        EXPECT_EQ(World.FGorvaldThrowTimer, ThrowTimer);
        ASSERT_TRUE(World.FParticles[0].Active);
        EXPECT_NEAR(World.FParticles[0].X, Spark.X + Spark.VX * 0.25, 1e-9);
        EXPECT_NEAR(World.FParticles[0].Y, Spark.Y + Spark.VY * 0.25, 1e-9);
    }
}

// ---------------------------------------------------------------- lifts, ladders

TEST_F(HazardsTest, LiftsTravelAtLoopSpeedAndWrapToTheOtherEnd) {
    struct TCase {
        int Loop, Dir;
        double Y;
        int Frames;
        double NewY;
    };
    // Travel 230 to 695; 65 px/s in loop 1 (3.25 px per 0.05 s), 85 in loop 3.
    const TCase Cases[] = {
        {1, -1, 400, 1, 396.75}, {1, +1, 400, 1, 403.25}, {3, -1, 400, 1, 395.75},
        {1, -1, 240, 3, 230.25}, {1, -1, 240, 4, 695},    {1, +1, 685, 3, 694.75},
        {1, +1, 685, 4, 230},
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.FLoop = C.Loop;
        World.AddElevator(500, C.Y, 75, 230, 695, C.Dir);
        Run(C.Frames, 0.05);
        EXPECT_NEAR(World.FElevators[0].Y, C.NewY, 1e-9)
            << "loop " << C.Loop << " dir " << C.Dir << " from " << C.Y;
    }
}

TEST_F(HazardsTest, MovingLadderTopFollowsTheGameClock) {
    struct TCase {
        double GameTime, CurTop;
    };
    // Top 205: 26 px down when the sine is 0, 52 at its peak, 0 at its trough.
    const TCase Cases[] = {{0, 231}, {Pi / 1.4, 231}, {Pi / 2 / 1.4, 257}, {3 * Pi / 2 / 1.4, 205}};
    for (const TCase& C : Cases) {
        SetUp();
        World.AddLadder(240, 205, 330, true);
        World.AddLadder(575, 130, 205, false);
        World.FGameTime = C.GameTime - 0.02;
        Frame(0.02);
        EXPECT_NEAR(World.FLadders[1].CurTop, C.CurTop, 1e-9) << "at " << C.GameTime << " s";
        EXPECT_EQ(World.FLadders[2].CurTop, 130);
    }
}

// ---------------------------------------------------------------- throwing

TEST_F(HazardsTest, ApeThrowsBarrelsOn25MAndSpringsOn75M) {
    // The throw comes before the hazards move, so the new hazard already
    // takes its first step in the frame of the throw: with nothing under it a
    // barrel leaves at 95 px/s and starts to fall at 580 px/s², a spring
    // leaves at 125 px/s rising at 295 px/s under 680 px/s².
    constexpr double Dt = 0.05;
    struct TCase {
        int Stage;
        double Draw;
        std::uint8_t Kind;
        double X, Y, VX, VY;
    };
    const TCase Cases[] = {
        {0, 0.2499, hkBlueBarrel, 242, 195, 95, 0},
        {0, 0.25, hkBarrel, 242, 195, 95, 0},
        {2, 0.0, hkSpring, 242, 185, 125, -295},
    };
    for (const TCase& C : Cases) {
        SetUp();
        World.FStageIdx = C.Stage;
        World.FGorvaldX = 200;
        World.FGorvaldY = 195;
        World.FGorvaldThrowTimer = 0.0005;
        const double Draws[] = {C.Draw};
        if (C.Stage == 0) World.FRandom.Queue(Draws, 1);
        Frame(Dt);
        ASSERT_EQ(ActiveCount(World.FHazards), 1) << "stage " << C.Stage;
        const THazard& H = World.FHazards[0];
        const double Gravity = C.Kind == hkSpring ? 680 : 580;
        EXPECT_EQ(H.Kind, C.Kind) << "draw " << C.Draw;
        EXPECT_NEAR(H.X, C.X + C.VX * Dt, 1e-9);
        EXPECT_NEAR(H.Y, C.Y + (C.VY + Gravity * Dt) * Dt, 1e-9);
        EXPECT_EQ(H.Dir, +1);
        EXPECT_DOUBLE_EQ(H.VX, C.VX);
    }
}

TEST_F(HazardsTest, ThrowIntervalShrinksWithTheLoopDownToItsFloor) {
    struct TCase {
        int Loop;
        double Interval;
    };
    const TCase Cases[] = {{1, 3.0}, {2, 2.75}, {3, 2.5}, {5, 2.0}, {6, 1.75}, {7, 1.6}, {20, 1.6}};
    for (const TCase& C : Cases) {
        SetUp();
        World.FStageIdx = 2;
        World.FLoop = C.Loop;
        World.FGorvaldX = 400;
        World.FGorvaldY = 400;
        World.FGorvaldThrowTimer = 0.01;
        Frame(0.05); // runs out 0.04 s past zero: the excess is dropped
        EXPECT_DOUBLE_EQ(World.FGorvaldThrowTimer, C.Interval) << "loop " << C.Loop;
        Frame(0.05);
        EXPECT_DOUBLE_EQ(World.FGorvaldThrowTimer, C.Interval - 0.05);
        EXPECT_EQ(ActiveCount(World.FHazards), 1);
    }
}

TEST_F(HazardsTest, ApeDoesNotThrowOn50MOr100M) {
    for (const int Stage : {1, 3}) {
        SetUp();
        World.FStageIdx = Stage;
        World.FRivets[0] = {true, false, 900, 50}; // keeps 100 M from being won
        World.FGorvaldThrowTimer = 0.01;
        Run(100, 0.05);
        EXPECT_EQ(World.FGorvaldThrowTimer, 0.01) << "stage " << Stage;
        EXPECT_EQ(ActiveCount(World.FHazards), 0) << "stage " << Stage;
        EXPECT_EQ(static_cast<TGorvaldGameState>(World.FState), gsPlaying);
    }
}

TEST_F(HazardsTest, ThrowIntoAFullArrayIsLostButTheTimerRestarts) {
    for (int I = 0; I < MaxHazards; ++I)
        Spawn(hkFireball, +1, 500, 100); // hovering in place, far from the player
    World.FStageIdx = 0;
    World.FGorvaldThrowTimer = 0.01;
    Frame(0.05);
    EXPECT_EQ(ActiveCount(World.FHazards), MaxHazards);
    for (const THazard& H : World.FHazards)
        EXPECT_EQ(H.Kind, hkFireball);
    EXPECT_DOUBLE_EQ(World.FGorvaldThrowTimer, 3.0);
}

} // namespace

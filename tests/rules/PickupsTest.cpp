/*
 * Checks particle bursts, hammers and rivets by setting world fields directly, advancing the game
 * and reading the results from World and the synth's voices. Tests that need an empty stage call
 * Alone first, since it reloads the stage, and then place the player, items or girders. Frame
 * advances by a real time step, while a direct UpdateGame(0) applies the pickup rules without time
 * moving the player, so exact distances can be tested.
 */
#include "support/ActiveCount.h"
#include "support/GameFixture.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double Dt = 1.0 / 120;

class Pickups : public TGameFixture {
protected:
    // Zeroes the score and puts the next extra life far off, so totals such as 300 or 100 come
    // from the pickup alone. The hugely negative accumulator keeps the bonus from running down
    // during a test.
    void Alone(int StageIdx) {
        PlayStage(StageIdx);
        RemoveHazards();
        World.FBonusAccum = -1e9;
        World.FNextExtraLife = 1000000;
        World.FScore = 0;
    }

    // Audio long enough for the hammer tune's timer to move while its gate is open.
    double HammerTuneAfterABuffer() {
        std::vector<std::int16_t> Buffer(512);
        Synth.FillAudio(Buffer.data(), static_cast<int>(Buffer.size()));
        return Synth.Voices().HammerMusicTimer;
    }
};

TEST_F(Pickups, BurstDrawsDirectionThenSpeedThenLifePerParticle) {
    // The first particle gets 0.25, 0.5, 0.5 and the second 0.5, 0, 0. A middle draw gives 130
    // px/s and 0.575 s; a zero draw gives the low ends, 35 px/s and 0.35 s.
    const double Draws[] = {0.25, 0.5, 0.5, 0.5, 0.0, 0.0};
    World.FRandom.Queue(Draws, std::size(Draws));
    Game.SpawnBurst(2, 0x00123456, 300, 200);
    const TParticle& A = World.FParticles[0];
    EXPECT_TRUE(A.Active);
    EXPECT_EQ(A.X, 300);
    EXPECT_EQ(A.Y, 200);
    EXPECT_NEAR(A.VX, 0, 1e-9); // a quarter turn: straight down at 130 px/s
    EXPECT_NEAR(A.VY, 130, 1e-9);
    EXPECT_DOUBLE_EQ(A.Life, 0.575);
    EXPECT_EQ(A.Color, 0x00123456u);
    const TParticle& B = World.FParticles[1];
    EXPECT_NEAR(B.VX, -35, 1e-9); // half a turn at the slowest speed
    EXPECT_NEAR(B.VY, 0, 1e-9);
    EXPECT_DOUBLE_EQ(B.Life, 0.35);
    EXPECT_FALSE(World.FParticles[2].Active);
    EXPECT_EQ(World.FRandom.Draws(), 6u);
}

TEST_F(Pickups, BurstUsesOnlyFreeSlotsAndSoundsEvenWhenNoneIsFree) {
    for (int I = 0; I < MaxParticles; ++I)
        World.FParticles[I] = {I >= 20, 0, 0, 0, 0, 1, clWhite};
    World.FParticles[5].Active = true;   // free slots need not be contiguous
    World.FParticles[25].Active = false; // 20 free in all
    // Asks for 35 with 20 slots free: the array fills up, the surplus is dropped and slot 5, still
    // in use, keeps its white.
    Game.SpawnBurst(35, 0x005A5AFF, 10, 10);
    EXPECT_EQ(ActiveCount(World.FParticles), MaxParticles);
    EXPECT_EQ(World.FParticles[25].Color, 0x005A5AFFu);
    EXPECT_EQ(World.FParticles[5].Color, clWhite);
    EXPECT_GT(Synth.Voices().ExplosionEnv, 0);

    // A fresh synth, because the first one's envelope is already raised and could not show a
    // second sound. The world is shared and now full, so this burst takes no random draws yet is
    // still heard.
    TSynth Quiet;
    TGame Other(World, Quiet);
    const auto Draws = World.FRandom.Draws();
    Other.SpawnBurst(10, 0x003CE6FF, 10, 10);
    EXPECT_EQ(World.FRandom.Draws(), Draws);
    EXPECT_GT(Quiet.Voices().ExplosionEnv, 0);
}

TEST_F(Pickups, ParticlesFlyStraightAndEndWhenTheirLifeIsUp) {
    World.FParticles[3] = {true, 100, 100, 40, -80, 0.1, clWhite};
    Frame(0.05);
    EXPECT_DOUBLE_EQ(World.FParticles[3].X, 102);
    EXPECT_DOUBLE_EQ(World.FParticles[3].Y, 96);
    EXPECT_TRUE(World.FParticles[3].Active);
    Frame(0.05); // life exactly used up
    EXPECT_FALSE(World.FParticles[3].Active);
    EXPECT_DOUBLE_EQ(World.FParticles[3].Y, 92); // it still moved in its last frame
}

TEST_F(Pickups, HammerTimeRunsDownToZeroAndNoFurther) {
    Alone(0);
    // Less time is left than the step takes: 0.03 - 0.05 would be negative, so the timer must stop
    // at exactly zero.
    World.FHammerTimer = 0.03;
    Frame(0.05);
    EXPECT_EQ(World.FHammerTimer, 0.0);
    World.FHammerTimer = 1.0;
    Run(10, 0.05);
    EXPECT_NEAR(World.FHammerTimer, 0.5, 1e-9);
}

TEST_F(Pickups, HammerIsTakenWithin24PixelsOfTheHand) {
    Alone(0); // hammer 0 lies at (175, 525)
    // The hand is 14 px above the soles, so standing at y 539 puts it on the hammer at 525. The
    // reach is a circle with its edge excluded, not a box: 16.9 px on both axes still counts, 17
    // px on both does not.
    struct {
        double X, Y;
        bool Taken;
    } const Cases[] = {
        {175, 539 + 23.9, true},
        {175, 539 + 24, false},
        {175 - 16.9, 539 - 16.9, true}, // diagonally, 23.9 px
        {175 + 17, 539 + 17, false},    // 24.04 px
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.X << ", " << Case.Y);
        Alone(0);
        StandAt(Case.X, Case.Y);
        World.FPOnGround = false; // mid-jump: the distance alone decides
        World.FPVY = 0;
        Game.UpdateGame(0);
        EXPECT_EQ(World.FItems[0].Active, !Case.Taken);
        EXPECT_EQ(World.FHammerTimer, Case.Taken ? 9.5 : 0.0);
        EXPECT_EQ(World.FScore, Case.Taken ? 300 : 0);
    }
}

TEST_F(Pickups, AHammerCanBeTakenFromALadder) {
    Alone(0);
    World.FItems[2] = {true, 790, 630}; // beside ladder 0 (790, 608..686)
    StandAt(790, 650);
    World.FPClimbing = true;
    World.FPOnGround = false;
    Frame(Dt, {.Up = true});
    EXPECT_FALSE(World.FItems[2].Active);
    EXPECT_TRUE(World.FPClimbing);
    // Still the full 9.5 after a whole frame: the countdown runs before the pickup, so the frame
    // of the pickup costs no hammer time.
    EXPECT_EQ(World.FHammerTimer, 9.5);
}

TEST_F(Pickups, ASecondHammerRestartsTheTimeTheTuneAndPaysAgain) {
    Alone(0);
    StandAt(175, 539);
    Frame(Dt);
    ASSERT_FALSE(World.FItems[0].Active);
    Run(60, Dt); // half a second of hammer time
    EXPECT_NEAR(World.FHammerTimer, 9.0, 1e-9);
    EXPECT_GT(HammerTuneAfterABuffer(), 0);

    StandAt(820, 349); // hammer 1 at (820, 335)
    Frame(Dt);
    EXPECT_FALSE(World.FItems[1].Active);
    EXPECT_EQ(World.FHammerTimer, 9.5);
    EXPECT_EQ(World.FScore, 600);
    // Read directly, since filling another buffer would move the timer on again.
    EXPECT_EQ(Synth.Voices().HammerMusicTimer, 0);
}

TEST_F(Pickups, PullingARivetPaysOpensAHoleAndDropsThePlayerThrough) {
    for (double Step : {Dt, 0.05}) {
        SCOPED_TRACE(Step);
        Alone(3);
        StandAt(330, 575); // walking over the left rivet of the lowest row
        Frame(Step);
        EXPECT_TRUE(World.FRivets[0].Removed);
        EXPECT_EQ(World.FScore, 100);
        // The hole reaches 18 px to either side of the rivet at x 335, so the player at x 330 is
        // inside it and loses his footing.
        EXPECT_EQ(World.FGirders[1].GapLeft, 317);
        EXPECT_EQ(World.FGirders[1].GapRight, 353);
        EXPECT_EQ(ActiveCount(World.FParticles), 10);
        // Still at the rivet after a full frame, because particles are moved before the pull
        // spawns new ones.
        EXPECT_EQ(World.FParticles[0].X, 335);
        EXPECT_EQ(World.FParticles[0].Y, 575);
        EXPECT_EQ(World.FParticles[9].Color, 0x003CE6FFu);
        EXPECT_GT(Synth.Voices().ExplosionEnv, 0);

        const int Frames = RunUntil([&] { return World.FPY > 600 && World.FPOnGround; }, 300, Step);
        ASSERT_GT(Frames, 0);
        EXPECT_TRUE(World.FPAlive);
        EXPECT_EQ(World.FPY, 705);
    }
}

TEST_F(Pickups, RivetWindowIsBelow14AcrossAnd12Down) {
    // Each axis is tested on its own against rivet 1 at (689, 575), with the limits themselves
    // excluded.
    struct {
        double X, Y;
        bool Pulled;
    } const Cases[] = {
        {689 + 13.9, 575, true}, {689 + 14, 575, false}, {689 - 13.9, 575, true},
        {689, 575 - 11.9, true}, {689, 575 - 12, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.X << ", " << Case.Y);
        Alone(3);
        World.FGirders[1].Active = false; // keep the player where he is put
        StandAt(Case.X, Case.Y);
        World.FPOnGround = false;
        Game.UpdateGame(0);
        EXPECT_EQ(World.FRivets[1].Removed, Case.Pulled);
    }
}

TEST_F(Pickups, TheSecondRivetOfAGirderMovesItsHole) {
    Alone(3);
    StandAt(335, 575);
    Frame(Dt);
    ASSERT_EQ(World.FGirders[1].GapLeft, 317);
    StandAt(689, 575);
    Frame(Dt);
    EXPECT_EQ(World.FGirders[1].GapLeft, 671);
    EXPECT_EQ(World.FGirders[1].GapRight, 707);
    int Found = 0;
    EXPECT_EQ(World.FindSurface(335, 575, 14, Found), 575); // the first hole has closed
}

TEST_F(Pickups, EveryGirderWithinFivePixelsGetsTheHole) {
    Alone(3);
    // The near Y1 end is enough, though Y2 lies 25 px away. The gap is stored even though 317..353
    // is outside this girder's x range.
    World.AddGirder(600, 579, 700, 600, 0); // Y1 4 px from the rivet row, far to the right
    World.AddGirder(600, 570, 700, 570, 0); // exactly 5 px: no hole
    StandAt(335, 575);
    World.FPOnGround = false;
    Game.UpdateGame(0);
    EXPECT_EQ(World.FGirders[1].GapLeft, 317);
    EXPECT_EQ(World.FGirders[6].GapLeft, 317);
    EXPECT_EQ(World.FGirders[6].GapRight, 353);
    EXPECT_EQ(World.FGirders[7].GapLeft, -1);
    EXPECT_EQ(World.FGirders[0].GapLeft, -1);
}

TEST_F(Pickups, TheTopRowOpensNoHoleButCounts) {
    Alone(3);
    for (int I = 0; I < 6; ++I)
        World.FRivets[I].Removed = true;
    // The rivet at y 185 is inside the 12 px pull window, but its 10 px distance from the floor at
    // 195 exceeds the 5 px within which a girder gets a hole.
    StandAt(335, 195); // on the top floor, 10 px below the rivet
    Frame(Dt);
    StandAt(689, 195);
    Frame(Dt);
    EXPECT_TRUE(World.FRivets[6].Removed);
    EXPECT_TRUE(World.FRivets[7].Removed);
    for (const TGirder& G : World.FGirders)
        EXPECT_TRUE(!G.Active || G.GapLeft == -1);
    EXPECT_EQ(World.FState, gsPlaying); // won only in the next frame
    Frame(Dt);
    EXPECT_EQ(World.FState, gsStageClear);
}

TEST_F(Pickups, AHazardStillKillsInTheFrameOfTheLastPull) {
    Alone(3);
    World.FLives = 3;
    for (int I = 0; I < 7; ++I)
        World.FRivets[I].Removed = true;
    StandAt(689, 195);
    World.SpawnHazard(hkFireball, -1, 689, 195);
    Frame(Dt);
    EXPECT_TRUE(World.FRivets[7].Removed);
    EXPECT_FALSE(World.FPAlive);
    // All eight rivets are gone by now, but a dead player does not clear the stage.
    Frame(Dt);
    EXPECT_EQ(World.FState, gsPlaying); // dead, not cleared
}

TEST_F(Pickups, RivetsArePulledOnlyOnTheTopStage) {
    Alone(0);
    // Lies exactly at the player's feet, so distance cannot be the reason it stays in place.
    World.FRivets[0] = {true, false, 300, 705};
    StandAt(300, 705);
    Frame(Dt);
    EXPECT_FALSE(World.FRivets[0].Removed);
    EXPECT_EQ(World.FScore, 0);
    EXPECT_EQ(World.FState, gsPlaying);
}

} // namespace

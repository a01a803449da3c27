/*
 * Drives the game through its states (start, intro, play, death, stage clear, game over) and
 * checks the timers, score, lives and bonus that change on the way. Tests write the world's fields
 * directly to set up a moment, then step frames or call a game method and read the fields back.
 * Most steps are 0.05 s, and since sums of 0.05 are inexact, checks around a timeout leave a frame
 * or so of slack. Sound is checked through the synth's voice state.
 */
#include "support/ActiveCount.h"
#include "support/GameFixture.h"

#include <cstdint>
#include <vector>

namespace {

using Flow = TGameFixture;

TEST_F(Flow, AStartKeyBeginsAGameWhoseStageIsBuiltOnlyAfterTheIntro) {
    // Leftovers of an earlier game, all different from the starting values, so the checks below
    // fail if the start skips a reset.
    World.FScore = 999;
    World.FLoop = 4;
    World.FStageIdx = 2;
    Frame(0.05, {.Jump = true});
    EXPECT_EQ(World.FState, gsStageIntro);
    EXPECT_EQ(World.FScore, 0);
    EXPECT_EQ(World.FLives, 3);
    EXPECT_EQ(World.FLoop, 1);
    EXPECT_EQ(World.FStageIdx, 0);
    EXPECT_EQ(World.FNextExtraLife, 7000);

    Run(31, 0.05); // 1.6 s of intro
    EXPECT_EQ(World.FState, gsStageIntro);
    EXPECT_FALSE(World.FGirders[0].Active);
    Run(3, 0.05); // 1.75 s
    EXPECT_EQ(World.FState, gsPlaying);
    EXPECT_TRUE(World.FGirders[0].Active);
    EXPECT_TRUE(World.FPAlive);
    EXPECT_EQ(World.FBonusTimer, 5000);
}

TEST_F(Flow, HoldingTheStartKeyStartsOneGameAndDoesNotJump) {
    World.FState = gsGameOver;
    World.FHighScore = 20000;
    const int Frames =
        RunUntil([&] { return World.FState == gsPlaying; }, 100, 0.05, {.Jump = true});
    ASSERT_GT(Frames, 0);
    // The key is still down from the start of the game. Ten frames into play the player must be on
    // the ground with the jump sound silent, so a held press is not taken as a new one.
    Run(10, 0.05, {.Jump = true});
    EXPECT_TRUE(World.FPOnGround);
    EXPECT_EQ(Synth.Voices().JumpEnv, 0);
    EXPECT_EQ(World.FHighScore, 20000);
}

TEST_F(Flow, TheStartKeyBeginsAGameOnlyWhileOneIsAwaited) {
    for (TGorvaldGameState State : {gsAttract, gsGameOver}) {
        World.FState = State;
        // The press from the previous round would otherwise still count as held, and this round's
        // key would not be seen as new.
        World.FJumpLock = false;
        Frame(0.05, {.Start = true});
        EXPECT_EQ(World.FState, gsStageIntro) << int(State);
        EXPECT_EQ(World.FLives, 3);
    }
    PlayStage(0);
    RemoveHazards();
    World.FLives = 2;
    World.FScore = 500;
    World.FJumpLock = false; // no press is being held
    Frame(0.05, {.Start = true});
    EXPECT_EQ(World.FState, gsPlaying);
    EXPECT_EQ(World.FLives, 2);
    EXPECT_EQ(World.FScore, 500);
}

TEST_F(Flow, BonusTicksEvery2Point2SecondsDroppingTheExcess) {
    PlayStage(3);
    RemoveHazards();
    // 2.19 + 0.05 = 2.24 passes 2.2, so the bonus loses 100 in this frame.
    World.FBonusAccum = 2.19;
    Frame(0.05);
    EXPECT_EQ(World.FBonusTimer, 4900);
    EXPECT_EQ(World.FBonusAccum, 0); // 0.04 s beyond the tick is not carried over
    Run(43, 0.05);                   // 2.15 s
    EXPECT_EQ(World.FBonusTimer, 4900);
    // Exactly 2.2 with a frame of no length shows that the limit is inclusive.
    World.FBonusAccum = 2.2;
    Frame(0);
    EXPECT_EQ(World.FBonusTimer, 4800);
}

TEST_F(Flow, BonusRunsOnlyWhilePlayingAlive) {
    World.FState = gsStageIntro;
    // Both state timers are set well above one frame, so neither state can end during its check.
    // Had the bonus clock run, the accumulator would read 2.15.
    World.FStateTimer = 1.7;
    World.FBonusTimer = 3000;
    World.FBonusAccum = 2.1;
    Frame(0.05);
    EXPECT_EQ(World.FBonusAccum, 2.1);
    World.FState = gsStageClear;
    World.FStateTimer = 2.4;
    Frame(0.05);
    EXPECT_EQ(World.FBonusAccum, 2.1);
    EXPECT_EQ(World.FBonusTimer, 3000);
}

TEST_F(Flow, BonusRunningOutKillsEvenInTheFrameThatWouldClear) {
    PlayStage(0);
    RemoveHazards();
    World.FLives = 2;
    World.FBonusTimer = 100;
    // The tick at 2.24 s takes the last 100 while the player stands right on the captive. The
    // bonus is settled before the goal is checked, so the player dies, the state stays gsPlaying
    // for the death pause and no bonus is paid.
    World.FBonusAccum = 2.19;
    World.FPX = World.FVelkaX;
    World.FPY = World.FVelkaY;
    const int Score = World.FScore;
    Frame(0.05);
    EXPECT_EQ(World.FBonusTimer, 0);
    EXPECT_FALSE(World.FPAlive);
    EXPECT_EQ(World.FLives, 1);
    EXPECT_EQ(World.FState, gsPlaying);
    EXPECT_EQ(World.FScore, Score);
}

TEST_F(Flow, DeathPauseLeadsToTheSameStageOrToGameOver) {
    struct {
        int Lives;
        TGorvaldGameState After;
    } const Cases[] = {{2, gsStageIntro}, {1, gsGameOver}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lives);
        PlayStage(2);
        World.FLives = Case.Lives;
        Game.KillPlayer();
        EXPECT_EQ(World.FStateTimer, 1.8);
        Run(35, 0.05); // 1.75 s
        EXPECT_EQ(World.FState, gsPlaying);
        EXPECT_FALSE(World.FPAlive);
        // The pause ends within the next two frames (1.8 s as summed in steps of 0.05).
        ASSERT_GE(RunUntil([&] { return World.FState != gsPlaying; }, 2, 0.05), 0);
        EXPECT_EQ(World.FState, Case.After);
        EXPECT_EQ(World.FStageIdx, 2);
        if (Case.After == gsStageIntro) {
            // The intro timer is still full, so the frame that ends the pause does not also count
            // down the intro.
            EXPECT_EQ(World.FStateTimer, 1.7);
        }
    }
}

TEST_F(Flow, DeathFreezesTheStageWhileTheBurstFliesOn) {
    PlayStage(2);
    World.FLives = 3;
    World.FHazards[0].Active = false; // keep the test about the freeze
    Run(5, 0.05);
    Game.KillPlayer();
    // These are copies, not references, so the later checks compare with the values at the moment
    // of death.
    const TElevator Lift = World.FElevators[0];
    const THazard Fireball = World.FHazards[1];
    const double ThrowTimer = World.FGorvaldThrowTimer;
    const TParticle Spark = World.FParticles[0];
    ASSERT_TRUE(Spark.Active);
    Frame(0.05);
    EXPECT_EQ(World.FElevators[0].Y, Lift.Y);
    EXPECT_EQ(World.FHazards[1].X, Fireball.X);
    EXPECT_EQ(World.FGorvaldThrowTimer, ThrowTimer);
    EXPECT_NE(World.FParticles[0].X, Spark.X);
    Run(20, 0.05); // a second later every spark of the burst is gone
    EXPECT_EQ(ActiveCount(World.FParticles), 0);
}

TEST_F(Flow, KillPlayerTwiceTakesOneLifeAndMakesOneBurst) {
    PlayStage(0);
    World.FLives = 3;
    World.FPX = 400;
    World.FPY = 600;
    Game.KillPlayer();
    Game.KillPlayer();
    EXPECT_EQ(World.FLives, 2);
    EXPECT_FALSE(World.FPAlive);
    EXPECT_EQ(ActiveCount(World.FParticles), 35);
    EXPECT_EQ(World.FParticles[0].X, 400);
    // The burst starts 14 px above the player's foot point: 600 - 14 = 586.
    EXPECT_EQ(World.FParticles[0].Y, 586);
    EXPECT_EQ(World.FParticles[34].Color, 0x005A5AFFu);
    EXPECT_GT(Synth.Voices().ExplosionEnv, 0);
}

TEST_F(Flow, ExtraLivesOnePerAward) {
    World.FLives = 3;
    World.FScore = 6950;
    World.FNextExtraLife = 7000;
    // 6950 + 100 = 7050 passes 7000, which gives one life and moves the threshold up by 7000.
    Game.AddScore(100);
    EXPECT_EQ(World.FScore, 7050);
    EXPECT_EQ(World.FLives, 4);
    EXPECT_EQ(World.FNextExtraLife, 14000);

    // An award that lands exactly on the threshold reaches it.
    World.FLives = 3;
    World.FScore = 6900;
    World.FNextExtraLife = 7000;
    Game.AddScore(100);
    EXPECT_EQ(World.FLives, 4);
    EXPECT_EQ(World.FNextExtraLife, 14000);

    World.FLives = 3;
    World.FScore = 6900;
    World.FNextExtraLife = 7000;
    // 6900 + 7200 = 14100 passes both 7000 and 14000, but one call gives at most one life. The
    // second is given by the next call, even one worth 0, and a third call gives nothing because
    // 14100 is below 21000.
    Game.AddScore(7200);
    EXPECT_EQ(World.FScore, 14100);
    EXPECT_EQ(World.FLives, 4);
    EXPECT_EQ(World.FNextExtraLife, 14000);
    Game.AddScore(0);
    EXPECT_EQ(World.FLives, 5);
    EXPECT_EQ(World.FNextExtraLife, 21000);
    Game.AddScore(0);
    EXPECT_EQ(World.FLives, 5);
}

TEST_F(Flow, HighScoreFollowsTheScoreOnceItPassesAndSurvivesANewGame) {
    EXPECT_EQ(World.FHighScore, 12000);
    // Far out of reach, so no extra life mixes into the score checks.
    World.FNextExtraLife = 1000000;
    World.FScore = 11950;
    Game.AddScore(0);
    EXPECT_EQ(World.FHighScore, 12000);
    Game.AddScore(100);
    EXPECT_EQ(World.FHighScore, 12050);
    Game.AddScore(300);
    EXPECT_EQ(World.FHighScore, 12350);
    Game.StartGame();
    EXPECT_EQ(World.FScore, 0);
    EXPECT_EQ(World.FHighScore, 12350);
}

TEST_F(Flow, EveryAwardSoundsTheScoreCueEvenZero) {
    EXPECT_EQ(Synth.Voices().ScoreEnv, 0);
    World.FNextExtraLife = 7000;
    Game.AddScore(0);
    EXPECT_GT(Synth.Voices().ScoreEnv, 0);
}

TEST_F(Flow, ReachingTheCaptiveClearsAndTheNextIntroFollows) {
    PlayStage(0);
    RemoveHazards();
    World.FNextExtraLife = 1000000;
    World.FGorvaldThrowTimer = 0.01; // would throw later in this frame
    World.FPX = World.FVelkaX + 20;
    World.FPY = World.FVelkaY; // 20 px away
    const int Bonus = World.FBonusTimer;
    Frame(0.05);
    EXPECT_EQ(World.FState, gsStageClear);
    // The whole remaining bonus is added to the score, and the bonus timer itself keeps its value.
    EXPECT_EQ(World.FScore, Bonus);
    EXPECT_EQ(World.FBonusTimer, Bonus);
    EXPECT_EQ(World.FStateTimer, 2.4);
    EXPECT_FALSE(World.FGorvaldFalling);
    EXPECT_GT(Synth.Voices().FanfareEnv, 0);
    EXPECT_FALSE(World.FHazards[0].Active); // the frame ended before the throw

    // 47 frames make 2.35 s, just short of the 2.4 s pause; the two after them reach 2.45 s.
    Run(47, 0.05); // 2.35 s
    EXPECT_EQ(World.FState, gsStageClear);
    EXPECT_EQ(World.FGorvaldFallY, 0);
    Run(2, 0.05);
    EXPECT_EQ(World.FState, gsStageIntro);
    EXPECT_EQ(World.FStageIdx, 1);
    EXPECT_EQ(World.FLoop, 1);
}

TEST_F(Flow, EachStageClearedLeadsToTheNextInTheSameLoop) {
    for (int Stage : {0, 1, 2}) {
        SCOPED_TRACE(Stage);
        World.FLoop = 1;
        PlayStage(Stage);
        RemoveHazards();
        World.FNextExtraLife = 1000000;
        World.FPX = World.FVelkaX;
        World.FPY = World.FVelkaY;
        Frame(0.05);
        ASSERT_EQ(World.FState, gsStageClear);
        // 60 frames are 3 s, enough to cover the 2.4 s pause.
        ASSERT_GT(RunUntil([&] { return World.FState == gsStageIntro; }, 60, 0.05), 0);
        EXPECT_EQ(World.FStageIdx, Stage + 1);
        EXPECT_EQ(World.FLoop, 1);
    }
}

TEST_F(Flow, TheCaptiveMustBeCloserThan34Pixels) {
    PlayStage(1);
    RemoveHazards();
    // On the captive's platform, 34 px to her right, standing still.
    World.FPX = World.FVelkaX + 34;
    World.FPY = World.FVelkaY;
    Frame(0.05);
    EXPECT_EQ(World.FState, gsPlaying);
    // The comparison is strict: 34 px away does not clear the stage, 33.9 does.
    World.FPX = World.FVelkaX + 33.9;
    Frame(0.05);
    EXPECT_EQ(World.FState, gsStageClear);
}

TEST_F(Flow, ClearingTheTopStageDropsTheApeAndStartsTheNextLoop) {
    PlayStage(3);
    RemoveHazards();
    World.FScore = 100;
    World.FNextExtraLife = 1000000;
    // With every rivet gone the top stage is won, and the 2300 bonus is added to the 100 already
    // scored.
    for (TRivet& R : World.FRivets)
        R.Removed = true;
    World.FBonusTimer = 2300;
    Frame(0.05);
    EXPECT_EQ(World.FState, gsStageClear);
    EXPECT_TRUE(World.FGorvaldFalling);
    EXPECT_EQ(World.FScore, 2400);
    Run(20, 0.05);
    // The ape falls at a steady 220 px/s, so 20 frames of 0.05 s give 220 px.
    EXPECT_NEAR(World.FGorvaldFallY, 220, 1e-6);
    Run(29, 0.05); // past 2.4 s: the ape has fallen about 528 px
    EXPECT_EQ(World.FState, gsStageIntro);
    // 2.4 s at 220 px/s is 528 px, and the tolerance of 11 is one frame's fall. The distance is
    // still there in the intro; the falling flag must be off once play begins.
    EXPECT_NEAR(World.FGorvaldFallY, 528, 11);
    EXPECT_EQ(World.FStageIdx, 0);
    EXPECT_EQ(World.FLoop, 2);
    Run(40, 0.05);
    EXPECT_EQ(World.FState, gsPlaying);
    // A stage's bonus starts at 5000 in loop 1 and at 6000 in loop 2.
    EXPECT_EQ(World.FBonusTimer, 6000);
    EXPECT_FALSE(World.FGorvaldFalling);
}

TEST_F(Flow, ParticlesFlyInEveryState) {
    for (TGorvaldGameState State : {gsAttract, gsStageIntro, gsStageClear, gsGameOver}) {
        World.FState = State;
        // Long enough that no timed state runs out during the frame.
        World.FStateTimer = 10;
        // Motion is a straight line without gravity: 100 + 20 * 0.25 = 105 and 100 - 40 * 0.25 =
        // 90. Half the 0.5 s life is left, so the spark stays active.
        World.FParticles[0] = {true, 100, 100, 20, -40, 0.5, clWhite};
        Frame(0.25);
        EXPECT_DOUBLE_EQ(World.FParticles[0].X, 105);
        EXPECT_DOUBLE_EQ(World.FParticles[0].Y, 90);
        EXPECT_TRUE(World.FParticles[0].Active);
    }
}

TEST_F(Flow, TheHammerTuneGateOpensOnlyWhilePlayingAliveWithAHammer) {
    std::vector<std::int16_t> Buffer(512);
    // Renders one buffer and tells whether the hammer tune's clock moved. No frame runs between
    // the calls, so each change to the world below must take effect by the next FillAudio.
    auto Advanced = [&] {
        const double Before = Synth.Voices().HammerMusicTimer;
        Synth.FillAudio(Buffer.data(), static_cast<int>(Buffer.size()));
        return Synth.Voices().HammerMusicTimer > Before;
    };
    PlayStage(0);
    EXPECT_FALSE(Advanced());
    World.FHammerTimer = 5.0;
    EXPECT_TRUE(Advanced());
    // From here one condition at a time is broken, first being alive and then the playing state,
    // while the hammer timer stays at 5.
    World.FPAlive = false;
    EXPECT_FALSE(Advanced());
    World.FPAlive = true;
    World.FState = gsStageClear;
    EXPECT_FALSE(Advanced());
}

} // namespace

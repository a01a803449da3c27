// The game's state machine: the timed phases, the order of the playing steps,
// scoring with extra lives, deaths, the stage bonus and the stage clear.
#include "rules/Game.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double IntroTime = 1.7;
constexpr double DeathPause = 1.8;
constexpr double ClearPause = 2.4;
constexpr double BonusTick = 2.2;
constexpr int BonusStep = 100;
constexpr int StartLives = 3;
constexpr int ExtraLifeEvery = 7000;
constexpr double CaptiveReach = 34;
constexpr double ApeFallSpeed = 220;

constexpr int DeathBurstCount = 35;
constexpr TColor DeathBurstColor = 0x005A5AFF;
constexpr double DeathBurstRise = 14; // from the feet to about the chest

// Runs on the audio thread: reads only the world's three atomic fields.
bool HammerTuneGate(const void* Context) {
    const TWorld& W = *static_cast<const TWorld*>(Context);
    return W.FState == gsPlaying && W.FPAlive && W.FHammerTimer > 0;
}

} // namespace

TGame::TGame(TWorld& AWorld, TSynth& ASynth) : W(AWorld), FSynth(ASynth) {
    FSynth.SetHammerGate(&HammerTuneGate, &W);
}

void TGame::UpdateGame(double Dt) {
    MoveParticles(Dt);

    switch (static_cast<TGorvaldGameState>(W.FState)) {
    case gsAttract:
    case gsGameOver:
        return;

    case gsStageIntro:
        W.FStateTimer -= Dt;
        if (W.FStateTimer <= 0) {
            W.BuildStage(W.FStageIdx);
            W.FState = gsPlaying;
        }
        return;

    case gsPlaying:
        if (!W.FPAlive) {
            // The pause after a death: everything but the particles stands still.
            W.FStateTimer -= Dt;
            if (W.FStateTimer <= 0) {
                if (W.FLives > 0)
                    BeginStageIntro();
                else
                    W.FState = gsGameOver;
            }
            return;
        }
        break;

    case gsStageClear:
        if (W.FGorvaldFalling) W.FGorvaldFallY += ApeFallSpeed * Dt;
        W.FStateTimer -= Dt;
        if (W.FStateTimer <= 0) {
            if (++W.FStageIdx >= StageCount) {
                W.FStageIdx = 0;
                ++W.FLoop;
            }
            BeginStageIntro();
        }
        return;
    }

    // A step that kills the player or clears the stage ends the frame here.
    if (!CountDownBonus(Dt)) return;
    CountDownHammer(Dt);
    MoveLadders();
    MoveLifts(Dt);
    if (!MovePlayer(Dt)) return;
    PickUpHammers();
    const bool RivetsLeft = PullRivets();
    if (!TestStageClear(RivetsLeft)) return;
    Throw(Dt);
    MoveHazards(Dt);
}

void TGame::TakeControls(const TControls& Controls) {
    W.FKeyLeft = Controls.Left;
    W.FKeyRight = Controls.Right;
    W.FKeyUp = Controls.Up;
    W.FKeyDown = Controls.Down;
    W.FKeyJump = Controls.Jump;

    const bool WaitingForStart = W.FState == gsAttract || W.FState == gsGameOver;
    if (WaitingForStart && (Controls.Jump || Controls.Start)) {
        // One press, one game: the lock holds until every start key is up,
        // and through the intro, so the same press never jumps as well.
        if (!W.FJumpLock) {
            W.FJumpLock = true;
            StartGame();
        }
    } else if (!Controls.Jump) {
        W.FJumpLock = false;
    }
}

void TGame::DropControls() {
    // The lock stays: a press that started a game is still being held when
    // the controls come back.
    W.FKeyLeft = W.FKeyRight = W.FKeyUp = W.FKeyDown = W.FKeyJump = false;
}

void TGame::StartGame() {
    W.FScore = 0;
    W.FNextExtraLife = ExtraLifeEvery;
    W.FLives = StartLives;
    W.FLoop = 1;
    W.FStageIdx = 0;
    BeginStageIntro();
}

void TGame::BeginStageIntro() {
    // The stage itself is built when the intro ends.
    W.FState = gsStageIntro;
    W.FStateTimer = IntroTime;
}

void TGame::AddScore(int Points) {
    W.FScore += Points;
    W.FHighScore = std::max(W.FHighScore, W.FScore);
    // One life per award: an award that crosses two thresholds leaves the
    // second life to the next award.
    if (W.FScore >= W.FNextExtraLife) {
        ++W.FLives;
        W.FNextExtraLife += ExtraLifeEvery;
    }
    FSynth.CueScore();
}

void TGame::KillPlayer() {
    if (!W.FPAlive) return;
    W.FPAlive = false;
    SpawnBurst(DeathBurstCount, DeathBurstColor, W.FPX, W.FPY - DeathBurstRise);
    --W.FLives;
    W.FStateTimer = DeathPause;
}

bool TGame::CountDownBonus(double Dt) {
    W.FBonusAccum += Dt;
    if (W.FBonusAccum < BonusTick) return true;
    // The time beyond the tick is dropped, not carried over.
    W.FBonusAccum = 0;
    W.FBonusTimer = std::max(W.FBonusTimer - BonusStep, 0);
    if (W.FBonusTimer > 0) return true;
    KillPlayer();
    return false;
}

bool TGame::TestStageClear(bool RivetsLeft) {
    const bool Rivets = W.StageTraits().Rivets;
    const bool Cleared =
        Rivets ? !RivetsLeft : std::hypot(W.FPX - W.FVelkaX, W.FPY - W.FVelkaY) < CaptiveReach;
    if (!Cleared) return true;
    // The bonus keeps its value through the pause so the status line still shows it.
    AddScore(W.FBonusTimer);
    // Without its rivets the ape's girder gives way.
    W.FGorvaldFalling = Rivets;
    W.FStateTimer = ClearPause;
    W.FState = gsStageClear;
    FSynth.CueFanfare();
    return false;
}

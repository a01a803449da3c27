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

TGame::TGame(TWorld& AWorld, TSynth& ASynth) : FWorld(AWorld), FSynth(ASynth) {
    FSynth.SetHammerGate(&HammerTuneGate, &FWorld);
}

void TGame::UpdateGame(double Dt) {
    MoveParticles(Dt);

    switch (static_cast<TGorvaldGameState>(FWorld.FState)) {
    case gsAttract:
    case gsGameOver:
        return;

    case gsStageIntro:
        FWorld.FStateTimer -= Dt;
        if (FWorld.FStateTimer <= 0) {
            FWorld.BuildStage(FWorld.FStageIdx);
            FWorld.FState = gsPlaying;
        }
        return;

    case gsPlaying:
        if (!FWorld.FPAlive) {
            // The pause after a death: everything but the particles stands still.
            FWorld.FStateTimer -= Dt;
            if (FWorld.FStateTimer <= 0) {
                if (FWorld.FLives > 0)
                    BeginStageIntro();
                else
                    FWorld.FState = gsGameOver;
            }
            return;
        }
        break;

    case gsStageClear:
        if (FWorld.FGorvaldFalling) FWorld.FGorvaldFallY += ApeFallSpeed * Dt;
        FWorld.FStateTimer -= Dt;
        if (FWorld.FStateTimer <= 0) {
            if (++FWorld.FStageIdx >= StageCount) {
                FWorld.FStageIdx = 0;
                ++FWorld.FLoop;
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
    FWorld.FKeyLeft = Controls.Left;
    FWorld.FKeyRight = Controls.Right;
    FWorld.FKeyUp = Controls.Up;
    FWorld.FKeyDown = Controls.Down;
    FWorld.FKeyJump = Controls.Jump;

    const bool WaitingForStart = FWorld.FState == gsAttract || FWorld.FState == gsGameOver;
    if (WaitingForStart && (Controls.Jump || Controls.Start)) {
        // One press, one game: the lock holds until every start key is up,
        // and through the intro, so the same press never jumps as well.
        if (!FWorld.FJumpLock) {
            FWorld.FJumpLock = true;
            StartGame();
        }
    } else if (!Controls.Jump) {
        FWorld.FJumpLock = false;
    }
}

void TGame::DropControls() {
    // The lock stays: a press that started a game is still being held when
    // the controls come back.
    FWorld.FKeyLeft = FWorld.FKeyRight = FWorld.FKeyUp = FWorld.FKeyDown = FWorld.FKeyJump = false;
}

void TGame::StartGame() {
    FWorld.FScore = 0;
    FWorld.FNextExtraLife = ExtraLifeEvery;
    FWorld.FLives = StartLives;
    FWorld.FLoop = 1;
    FWorld.FStageIdx = 0;
    BeginStageIntro();
}

void TGame::BeginStageIntro() {
    // The stage itself is built when the intro ends.
    FWorld.FState = gsStageIntro;
    FWorld.FStateTimer = IntroTime;
}

void TGame::AddScore(int Points) {
    FWorld.FScore += Points;
    FWorld.FHighScore = std::max(FWorld.FHighScore, FWorld.FScore);
    // One life per award: an award that crosses two thresholds leaves the
    // second life to the next award.
    if (FWorld.FScore >= FWorld.FNextExtraLife) {
        ++FWorld.FLives;
        FWorld.FNextExtraLife += ExtraLifeEvery;
    }
    FSynth.CueScore();
}

void TGame::KillPlayer() {
    if (!FWorld.FPAlive) return;
    FWorld.FPAlive = false;
    SpawnBurst(DeathBurstCount, DeathBurstColor, FWorld.FPX, FWorld.FPY - DeathBurstRise);
    --FWorld.FLives;
    FWorld.FStateTimer = DeathPause;
}

bool TGame::CountDownBonus(double Dt) {
    FWorld.FBonusAccum += Dt;
    if (FWorld.FBonusAccum < BonusTick) return true;
    // The time beyond the tick is dropped, not carried over.
    FWorld.FBonusAccum = 0;
    FWorld.FBonusTimer = std::max(FWorld.FBonusTimer - BonusStep, 0);
    if (FWorld.FBonusTimer > 0) return true;
    KillPlayer();
    return false;
}

bool TGame::TestStageClear(bool RivetsLeft) {
    const bool Rivets = FWorld.StageTraits().Rivets;
    const bool Cleared = Rivets ? !RivetsLeft
                                : std::hypot(FWorld.FPX - FWorld.FVelkaX,
                                             FWorld.FPY - FWorld.FVelkaY) < CaptiveReach;
    if (!Cleared) return true;
    // The bonus keeps its value through the pause so the status line still shows it.
    AddScore(FWorld.FBonusTimer);
    // Without its rivets the ape's girder gives way.
    FWorld.FGorvaldFalling = Rivets;
    FWorld.FStateTimer = ClearPause;
    FWorld.FState = gsStageClear;
    FSynth.CueFanfare();
    return false;
}

// Hammers, the rivets of the top stage, and particle bursts.
#include "rules/Game.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PickUpReach = 24; // from the hand to a lying hammer
constexpr double HammerGrip = 14;  // the hand is this far above the soles
constexpr double HammerTime = 9.5;
constexpr int HammerPoints = 300;

constexpr double RivetReachX = 14, RivetReachY = 12;
constexpr int RivetPoints = 100;
constexpr int RivetBurstCount = 10;
constexpr TColor RivetBurstColor = 0x003CE6FF;
constexpr double RivetGirderReach = 5;
constexpr double HoleHalfWidth = 18;

constexpr double ParticleMinSpeed = 35, ParticleSpeedRange = 190;
constexpr double ParticleMinLife = 0.35, ParticleLifeRange = 0.45;

} // namespace

void TGame::MoveParticles(double Dt) {
    for (TParticle& P : FWorld.FParticles) {
        if (!P.Active) continue;
        P.X += P.VX * Dt;
        P.Y += P.VY * Dt;
        P.Life -= Dt;
        if (P.Life <= 0) P.Active = false;
    }
}

void TGame::SpawnBurst(int Count, TColor Color, double X, double Y) {
    // The bang sounds even when no slot is free for a spark.
    FSynth.CueExplosion();
    int Started = 0;
    for (TParticle& P : FWorld.FParticles) {
        if (Started >= Count) break;
        if (P.Active) continue;
        P.Active = true;
        P.X = X;
        P.Y = Y;
        const double Angle = FWorld.FRandom.Next() * 2 * std::numbers::pi;
        const double Speed = FWorld.FRandom.Next() * ParticleSpeedRange + ParticleMinSpeed;
        P.VX = std::cos(Angle) * Speed;
        P.VY = std::sin(Angle) * Speed;
        P.Life = FWorld.FRandom.Next() * ParticleLifeRange + ParticleMinLife;
        P.Color = Color;
        ++Started;
    }
}

void TGame::CountDownHammer(double Dt) {
    if (FWorld.FHammerTimer > 0) FWorld.FHammerTimer = std::max(FWorld.FHammerTimer - Dt, 0.0);
}

void TGame::PickUpHammers() {
    for (TItem& Item : FWorld.FItems) {
        if (!Item.Active ||
            std::hypot(FWorld.FPX - Item.X, FWorld.FPY - HammerGrip - Item.Y) >= PickUpReach)
            continue;
        Item.Active = false;
        // A second hammer starts the time afresh and pays again.
        FWorld.FHammerTimer = HammerTime;
        FSynth.CueHammerMusicRestart();
        AddScore(HammerPoints);
    }
}

bool TGame::PullRivets() {
    if (!FWorld.StageTraits().Rivets) return true;
    int InPlace = 0;
    for (TRivet& R : FWorld.FRivets) {
        if (!R.Active || R.Removed) continue;
        // Counted before the pull: the stage is won in the frame after the last one.
        ++InPlace;
        if (std::abs(FWorld.FPX - R.X) >= RivetReachX || std::abs(FWorld.FPY - R.Y) >= RivetReachY)
            continue;
        R.Removed = true;
        AddScore(RivetPoints);
        SpawnBurst(RivetBurstCount, RivetBurstColor, R.X, R.Y);
        // A girder holds one hole: this one replaces any earlier.
        for (TGirder& G : FWorld.FGirders) {
            if (G.Active && std::abs(G.Y1 - R.Y) < RivetGirderReach) {
                G.GapLeft = R.X - HoleHalfWidth;
                G.GapRight = R.X + HoleHalfWidth;
            }
        }
    }
    return InPlace > 0;
}

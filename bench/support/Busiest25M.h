// The busiest 25 M frame, as the benchmarks (and the web build's checks)
// set it up: for drawing, every slot that can be full is full; for the game
// update, the whole layout with all 30 hazard slots in use, every kind on the
// move, every particle in flight, the ape's throw falling due and the player
// walking with the hammer.
#pragma once

#include "rules/Game.h"
#include "world/World.h"

#include <cstdint>
#include <iterator>

// Drawing: a stage as built, in play.
inline void StageAsBuilt(TWorld& W, int Stage) {
    W.FStageIdx = Stage;
    W.FLives = 3;
    W.BuildStage(Stage);
    W.FState = gsPlaying;
    W.FGameTime = 3.3;
}

// 25 M at its busiest: every slot that can be full is full.
inline void DressBusiestFrame(TWorld& W) {
    StageAsBuilt(W, 0);
    W.FScore = 123450;
    W.FHammerTimer = 5.0;
    W.FGameTime = 3.2; // sin(20 t) > 0: the hammer struck down in front
    W.FPX = 480;
    W.FPY = 690;
    W.FPVX = 120;
    W.FWalkAnim = 0.7;
    const std::uint8_t Kinds[] = {hkBarrel, hkBlueBarrel, hkTray, hkFireball, hkSpring};
    for (int I = 0; I < MaxHazards; ++I) {
        THazard& H = W.FHazards[I];
        H = {};
        H.Active = true;
        H.Kind = Kinds[I % 5];
        H.X = 140 + (I * 53) % 740;
        H.Y = 200 + (I % 5) * 105;
        H.Radius = 11;
        H.Dir = I % 2 ? 1 : -1;
        H.OnLadder = H.Kind <= hkBlueBarrel && I % 3 == 0;
        H.Spin = I * 0.37;
    }
    for (int I = 0; I < MaxParticles; ++I)
        W.FParticles[I] = {true,
                           480.0 + I % 17 * 3.3,
                           660.0 - I / 17 * 4.1,
                           0,
                           0,
                           0.5,
                           static_cast<TColor>(0x0030A0FF + I)};
}

// Updating:
struct THazardPlace {
    std::uint8_t Kind;
    int Girder; // of the 25 M layout
    double X;
    int Dir;
};

// Five to a girder, away from the player at (225, 705) and the hammer's head.
// The barrels stand on the tops of ladders 0 to 7, so each draws for its ladder.
inline constexpr THazardPlace BusiestPlaces[] = {
    {hkBarrel, 0, 450, -1},     {hkBlueBarrel, 0, 550, -1}, {hkTray, 0, 650, -1},
    {hkFireball, 0, 750, +1},   {hkSpring, 0, 850, +1},     {hkBarrel, 1, 790, +1},
    {hkBlueBarrel, 1, 300, +1}, {hkTray, 1, 400, +1},       {hkFireball, 1, 650, -1},
    {hkSpring, 1, 550, +1},     {hkBarrel, 2, 230, -1},     {hkBlueBarrel, 2, 510, -1},
    {hkTray, 2, 650, -1},       {hkFireball, 2, 750, +1},   {hkSpring, 2, 850, +1},
    {hkBarrel, 3, 790, +1},     {hkBlueBarrel, 3, 420, +1}, {hkTray, 3, 300, +1},
    {hkFireball, 3, 560, -1},   {hkSpring, 3, 650, +1},     {hkBarrel, 4, 690, -1},
    {hkBlueBarrel, 4, 230, -1}, {hkTray, 4, 450, -1},       {hkFireball, 4, 560, +1},
    {hkSpring, 4, 820, +1},     {hkBarrel, 5, 720, +1},     {hkBlueBarrel, 5, 400, +1},
    {hkTray, 5, 500, +1},       {hkFireball, 5, 600, -1},   {hkSpring, 5, 300, +1},
};
static_assert(std::size(BusiestPlaces) == MaxHazards);

inline void PrepareBusiestUpdate(TWorld& World, TGame& Game, double Dt) {
    World.FLoop = 1;
    World.FStageIdx = 0;
    World.BuildStage(0);
    World.FState = gsPlaying;
    for (THazard& H : World.FHazards)
        H.Active = false; // the first barrel makes way for the fixed set
    for (const THazardPlace& P : BusiestPlaces) {
        const TGirder& G = World.FGirders[P.Girder];
        World.SpawnHazard(P.Kind, P.Dir, P.X, TWorld::GirderYAt(G, P.X));
    }
    Game.SpawnBurst(MaxParticles, 0xFFFFFF, 600, 400);
    World.FHammerTimer = 5.0;
    World.FKeyRight = true;
    World.FGorvaldThrowTimer = Dt / 2; // the throw falls due this frame
    World.FGameTime = 10;
}

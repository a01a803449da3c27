// The cost of the busiest 25 M frame: the whole layout, all 30 hazard slots in
// use with every kind on the move (barrels at ladder tops drawing for them),
// every particle slot in flight, the ape's throw falling due into the full
// array, and the player alive, walking, with the hammer. Each iteration starts
// from the same prepared world, copied in outside the timed section, so every
// measured UpdateGame does the same work; it also counts allocations.
//
//   UpdateBench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// and read the median.
#include "rules/Game.h"
#include "sound/Synth.h"
#include "support/AllocCounter.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <iterator>

namespace {

constexpr double Dt = 1.0 / 60;

struct THazardPlace {
    std::uint8_t Kind;
    int Girder; // of the 25 M layout
    double X;
    int Dir;
};

// Five to a girder, away from the player at (225, 705) and the hammer's head.
// The barrels stand on the tops of ladders 0 to 7, so each draws for its ladder.
constexpr THazardPlace Places[] = {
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
static_assert(std::size(Places) == MaxHazards);

void Prepare(TWorld& World, TGame& Game) {
    World.FLoop = 1;
    World.FStageIdx = 0;
    World.BuildStage(0);
    World.FState = gsPlaying;
    for (THazard& H : World.FHazards)
        H.Active = false; // the first barrel makes way for the fixed set
    for (const THazardPlace& P : Places) {
        const TGirder& G = World.FGirders[P.Girder];
        World.SpawnHazard(P.Kind, P.Dir, P.X, TWorld::GirderYAt(G, P.X));
    }
    Game.SpawnBurst(MaxParticles, 0xFFFFFF, 600, 400);
    World.FHammerTimer = 5.0;
    World.FKeyRight = true;
    World.FGorvaldThrowTimer = Dt / 2; // the throw falls due this frame
    World.FGameTime = 10;
}

void BM_UpdateGameBusiest25M(benchmark::State& State) {
    TWorld Ready;
    TSynth Synth;
    {
        TGame Setup(Ready, Synth);
        Prepare(Ready, Setup);
    }
    TWorld World = Ready;
    TGame Game(World, Synth);

    // The frame must do all of its work: nothing may end it early.
    Game.UpdateGame(Dt);
    int Hazards = 0, Particles = 0;
    for (const THazard& H : World.FHazards)
        Hazards += H.Active;
    for (const TParticle& P : World.FParticles)
        Particles += P.Active;
    if (World.FState != gsPlaying || !World.FPAlive || Hazards != MaxHazards ||
        Particles != MaxParticles || World.FHammerTimer <= 0) {
        State.SkipWithError("the prepared frame is not the busiest one");
        return;
    }

    std::uint64_t Allocations = 0;
    for (auto _ : State) {
        World = Ready;
        const std::uint64_t Before = AllocationCount();
        const auto Start = std::chrono::steady_clock::now();
        Game.UpdateGame(Dt);
        const auto End = std::chrono::steady_clock::now();
        Allocations += AllocationCount() - Before;
        benchmark::DoNotOptimize(World.FHazards);
        State.SetIterationTime(std::chrono::duration<double>(End - Start).count());
    }
    State.counters["AllocsPerUpdate"] =
        benchmark::Counter(double(Allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateGameBusiest25M)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

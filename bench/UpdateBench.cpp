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
#include "support/Busiest25M.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <iterator>

namespace {

constexpr double Dt = 1.0 / 60;

void BM_UpdateGameBusiest25M(benchmark::State& State) {
    TWorld Ready;
    TSynth Synth;
    {
        TGame Setup(Ready, Synth);
        PrepareBusiestUpdate(Ready, Setup, Dt);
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

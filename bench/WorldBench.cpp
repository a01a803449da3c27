// The cost of the ground query and of one whole game frame, on every stage,
// and the allocations each makes (there should be none: the game runs on its
// fixed arrays).
#include "rules/Game.h"
#include "sound/Synth.h"
#include "support/AllocCounter.h"
#include "world/World.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

void ReportAllocs(benchmark::State& State, std::uint64_t Allocations) {
    State.counters["AllocsPerCall"] = double(Allocations) / double(State.iterations());
}

// Queries across the whole picture at a body's reach, as the hazards ask.
void BM_FindSurface(benchmark::State& State) {
    TWorld World;
    World.BuildStage(static_cast<int>(State.range(0)));
    double X = 100, Y = 100;
    int Conveyor = 0;
    const std::uint64_t Before = AllocationCount();
    for (auto _ : State) {
        benchmark::DoNotOptimize(World.FindSurface(X, Y, 16, Conveyor));
        X = X > 920 ? 100 : X + 7.3;
        Y = Y > 720 ? 100 : Y + 3.1;
    }
    ReportAllocs(State, AllocationCount() - Before);
}
BENCHMARK(BM_FindSurface)->DenseRange(0, 3);

// Whole frames at 120 Hz while the player runs, jumps and climbs on his own;
// a death or a clear simply lets the flow go on to the next intro.
void BM_UpdateGame(benchmark::State& State) {
    TWorld World;
    TSynth Synth;
    TGame Game(World, Synth);
    constexpr double Dt = 1.0 / 120;
    const int Stage = static_cast<int>(State.range(0));
    Game.StartGame();
    World.FStageIdx = Stage;
    int Frame = 0;
    const std::uint64_t Before = AllocationCount();
    for (auto _ : State) {
        const int Phase = Frame++ % 480;
        World.FGameTime += Dt;
        World.FKeyRight = Phase < 200;
        World.FKeyLeft = Phase >= 240 && Phase < 440;
        World.FKeyUp = Phase % 120 < 60;
        World.FKeyJump = Phase % 90 == 0;
        if (!World.FKeyJump) World.FJumpLock = false;
        if (World.FState == gsGameOver) {
            Game.StartGame();
            World.FStageIdx = Stage;
        }
        Game.UpdateGame(Dt);
    }
    ReportAllocs(State, AllocationCount() - Before);
}
BENCHMARK(BM_UpdateGame)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();

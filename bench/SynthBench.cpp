// The synthesiser's cost per 512-sample buffer, with every voice sounding and
// with none, as a share of the 23.2 ms the buffer plays for, and the
// allocations per fill (there should be none). Then the delay from a cue to its
// first sample in the stream, through SDL's disk driver paced in real time.
#include "sound/AudioStream.h"
#include "sound/Synth.h"
#include "support/AllocCounter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int BufferSamples = TAudioStream::BufferSamples;
constexpr double BufferSeconds = double(BufferSamples) / TSynth::SampleRate; // 23.2 ms

bool GateOpen(const void*) {
    return true;
}

void CueEverything(TSynth& Synth, bool Odd) {
    Synth.CueJump();
    Synth.CueStep(Odd);
    Synth.CueScore();
    Synth.CueExplosion();
    Synth.CueFanfare();
}

using TClock = std::chrono::steady_clock;

// The fill alone in microseconds (the Time column of a benchmark that pauses
// its timer also holds the timer's own system calls, about a microsecond
// here), as a percentage of the playing time of the buffers filled, and
// allocations per fill.
void ReportPerFill(benchmark::State& State, TClock::duration Synthesis, std::uint64_t Allocations) {
    const double Fills = double(State.iterations());
    const double Seconds = std::chrono::duration<double>(Synthesis).count();
    State.counters["us/fill"] = 1e6 * Seconds / Fills;
    State.counters["PercentOfBuffer"] = 100 * Seconds / (Fills * BufferSeconds);
    State.counters["AllocsPerFill"] = double(Allocations) / Fills;
}

void BM_FillAudioEveryVoice(benchmark::State& State) {
    TSynth Synth;
    Synth.SetHammerGate(&GateOpen, nullptr);
    std::int16_t Buffer[BufferSamples];
    bool Odd = false;
    TClock::duration Synthesis{};
    std::uint64_t Allocations = 0;
    for (auto _ : State) {
        // The step voice lasts less than two buffers: re-cue every voice
        // outside the timing so all six sound through every fill.
        State.PauseTiming();
        CueEverything(Synth, Odd = !Odd);
        State.ResumeTiming();
        const std::uint64_t Before = AllocationCount();
        const auto Start = TClock::now();
        Synth.FillAudio(Buffer, BufferSamples);
        Synthesis += TClock::now() - Start;
        Allocations += AllocationCount() - Before;
        benchmark::DoNotOptimize(Buffer);
    }
    ReportPerFill(State, Synthesis, Allocations);
}
BENCHMARK(BM_FillAudioEveryVoice);

void BM_FillAudioSilent(benchmark::State& State) {
    TSynth Synth;
    std::int16_t Buffer[BufferSamples];
    TClock::duration Synthesis{};
    const std::uint64_t Before = AllocationCount();
    for (auto _ : State) {
        const auto Start = TClock::now();
        Synth.FillAudio(Buffer, BufferSamples);
        Synthesis += TClock::now() - Start;
        benchmark::DoNotOptimize(Buffer);
    }
    ReportPerFill(State, Synthesis, AllocationCount() - Before);
}
BENCHMARK(BM_FillAudioSilent);

double Smallest(const std::vector<double>& V) {
    return *std::min_element(V.begin(), V.end());
}
double Largest(const std::vector<double>& V) {
    return *std::max_element(V.begin(), V.end());
}

// Opens the stream into a raw file, cues a jump (its first sample is never 0)
// at a random point of the buffer cycle, and finds that sample in the file.
// The file is written at the device's pace from the moment it opens, so
// sample n plays n / 22050 s after the open. The reported time is the delay.
void BM_CueToFirstSample(benchmark::State& State) {
    const std::string File = "/tmp/gorvald-synth-bench-" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", File.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY"); // real-time pacing
    // Shared by the repetitions, so each cues at another point of the cycle.
    static std::minstd_rand Random(12345);
    std::uniform_int_distribution<int> OffsetUs(100000, 100000 + 23220);

    for (auto _ : State) {
        TSynth Synth;
        TAudioStream Stream;
        const auto Open = TClock::now();
        Stream.InitAudio(Synth);
        if (!Stream.IsOpen()) {
            State.SkipWithError("the disk audio driver did not open");
            break;
        }
        std::this_thread::sleep_until(Open + std::chrono::microseconds(OffsetUs(Random)));
        const auto Cue = TClock::now();
        Synth.CueJump();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        Stream.DoneAudio();

        std::ifstream In(File, std::ios::binary);
        std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), {});
        long First = -1;
        for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
            std::int16_t Sample;
            std::memcpy(&Sample, &Bytes[I], 2);
            if (Sample != 0) {
                First = long(I / 2);
                break;
            }
        }
        if (First < 0) {
            State.SkipWithError("the cue never reached the stream");
            break;
        }
        const double Heard = double(First) / TSynth::SampleRate;
        const double Cued = std::chrono::duration<double>(Cue - Open).count();
        State.SetIterationTime(Heard - Cued);
    }
    std::remove(File.c_str());
}
BENCHMARK(BM_CueToFirstSample)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(24)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();

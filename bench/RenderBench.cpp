// The cost of drawing one frame with RenderFrame on the real 1024 x 768
// canvas: the title screen, each stage as built, and the busiest 25 M frame
// (every layout element, 30 hazards of every kind, 100 sparks, the player
// swinging the hammer). Against the floor that no frame can beat: clearing the
// picture and copying it out once. Reports medians, each frame's ratio to the
// floor, the canvas operations per frame, and the allocations per frame: by
// operator new (the game's own) and by malloc (any library's, counted here by
// wrapping the C allocator where glibc lets us); both should be none.
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "support/AllocCounter.h"
#include "support/Busiest25M.h"
#include "world/World.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// glibc lets a program replace its allocator: these four count and hand on to
// glibc's own, so every malloc of cairo and pixman is seen as well.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}
namespace {
std::atomic<std::uint64_t> GMallocs{0};
}
extern "C" void* malloc(std::size_t Size) {
    GMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(Size);
}
extern "C" void* calloc(std::size_t Count, std::size_t Size) {
    GMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(Count, Size);
}
extern "C" void* realloc(void* P, std::size_t Size) {
    GMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(P, Size);
}
extern "C" void free(void* P) {
    __libc_free(P);
}
namespace {
bool MallocsCounted() {
    return true;
}
std::uint64_t MallocCount() {
    return GMallocs.load(std::memory_order_relaxed);
}
} // namespace
#else
namespace {
bool MallocsCounted() {
    return false;
}
std::uint64_t MallocCount() {
    return 0;
}
} // namespace
#endif

namespace {
// Forwards to the real canvas and counts what reaches it.
class TCountingCanvas final : public TCanvas {
public:
    explicit TCountingCanvas(TCanvas& ATarget) : FTarget(ATarget) {}
    int Lines = 0, Ellipses = 0, Fills = 0, Pixels = 0;

    void SetPenColor(TColor Color) override { FTarget.SetPenColor(Color); }
    void SetPenWidth(int Width) override { FTarget.SetPenWidth(Width); }
    void SetBrushColor(TColor Color) override { FTarget.SetBrushColor(Color); }
    void SetBrushStyle(TBrushStyle Style) override { FTarget.SetBrushStyle(Style); }
    void MoveTo(int X, int Y) override { FTarget.MoveTo(X, Y); }
    void LineTo(int X, int Y) override {
        ++Lines;
        FTarget.LineTo(X, Y);
    }
    void Ellipse(int X1, int Y1, int X2, int Y2) override {
        ++Ellipses;
        FTarget.Ellipse(X1, Y1, X2, Y2);
    }
    void FillRect(int X1, int Y1, int X2, int Y2) override {
        ++Fills;
        FTarget.FillRect(X1, Y1, X2, Y2);
    }
    void SetPixel(int X, int Y, TColor Color) override {
        ++Pixels;
        FTarget.SetPixel(X, Y, Color);
    }

private:
    TCanvas& FTarget;
};

void TitleScreen(TWorld& W) {
    W.FState = gsAttract;
    W.FGameTime = 2.0; // the blinking prompt shown
}

void RenderFrameOf(benchmark::State& State, void (*Setup)(TWorld&)) {
    TWorld World;
    Setup(World);
    TPixelCanvas Canvas;
    RenderFrame(Canvas, World); // warm up the caches

    TCountingCanvas Counter(Canvas);
    RenderFrame(Counter, World);

    // Allocations counted over plain frames, away from the timing loop and
    // whatever the benchmark library itself allocates.
    constexpr int CountedFrames = 20;
    const std::uint64_t News = AllocationCount(), Mallocs = MallocCount();
    for (int I = 0; I < CountedFrames; ++I)
        RenderFrame(Canvas, World);
    const double NewsPerFrame = static_cast<double>(AllocationCount() - News) / CountedFrames;
    const double MallocsPerFrame = static_cast<double>(MallocCount() - Mallocs) / CountedFrames;

    for (auto _ : State) {
        RenderFrame(Canvas, World);
        benchmark::DoNotOptimize(Canvas.Data());
    }
    State.counters["lines"] = Counter.Lines;
    State.counters["ellipses"] = Counter.Ellipses;
    State.counters["pixels"] = Counter.Pixels;
    State.counters["new/frame"] = NewsPerFrame;
    if (MallocsCounted()) State.counters["malloc/frame"] = MallocsPerFrame;
}

void Title(benchmark::State& State) {
    RenderFrameOf(State, TitleScreen);
}
void Stage(benchmark::State& State) {
    static void (*const Stages[])(TWorld&) = {
        [](TWorld& W) { StageAsBuilt(W, 0); }, [](TWorld& W) { StageAsBuilt(W, 1); },
        [](TWorld& W) { StageAsBuilt(W, 2); }, [](TWorld& W) { StageAsBuilt(W, 3); }};
    RenderFrameOf(State, Stages[State.range(0)]);
}
void Busiest25M(benchmark::State& State) {
    RenderFrameOf(State, DressBusiestFrame);
}

// The floor: clear the picture and copy it out, as the presentation does once.
void ClearAndCopy(benchmark::State& State) {
    TPixelCanvas Canvas;
    std::vector<std::uint32_t> Out(static_cast<std::size_t>(Canvas.Stride() / 4) * Canvas.Height());
    const std::size_t Bytes = static_cast<std::size_t>(Canvas.Stride()) * Canvas.Height();
    for (auto _ : State) {
        Canvas.SetBrushColor(clBlack);
        Canvas.SetBrushStyle(bsSolid);
        Canvas.FillRect(0, 0, PictureWidth, PictureHeight);
        std::memcpy(Out.data(), Canvas.Data(), Bytes);
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
}

// Repetitions and aggregates come from the command line
// (--benchmark_repetitions=9 --benchmark_report_aggregates_only=true, as
// scripts/bench.sh runs them).
BENCHMARK(ClearAndCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Title)->Unit(benchmark::kMicrosecond);
BENCHMARK(Stage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Busiest25M)->Unit(benchmark::kMicrosecond);

// Reports as the chosen format asks, and keeps the medians for the ratios
// at the end.
template <typename TBase>
class TMedianReporter final : public TBase {
public:
    using TBase::TBase;
    using typename TBase::Run;

    std::vector<std::pair<std::string, double>> Medians;

    void ReportRuns(const std::vector<Run>& Runs) override {
        // The median of repeated runs, or the one run there is.
        const bool Repeated = std::any_of(
            Runs.begin(), Runs.end(), [](const Run& R) { return R.aggregate_name == "median"; });
        for (const Run& R : Runs)
            if (Repeated ? R.aggregate_name == "median" : R.run_type == Run::RT_Iteration)
                Medians.emplace_back(R.run_name.function_name +
                                         (R.run_name.args.empty() ? "" : "/" + R.run_name.args),
                                     R.GetAdjustedRealTime());
        TBase::ReportRuns(Runs);
    }
};

// The format --benchmark_format asks for ("console" when none); the library
// reads the same flag, but a reporter of our own must be made to match it.
std::string FormatAsked(int argc, char** argv) {
    constexpr std::string_view Flag = "--benchmark_format=";
    std::string Format = "console";
    for (int I = 1; I < argc; ++I)
        if (std::string_view(argv[I]).starts_with(Flag))
            Format = std::string(std::string_view(argv[I]).substr(Flag.size()));
    return Format;
}

template <typename TReporter>
std::vector<std::pair<std::string, double>> RunWith(TReporter&& Reporter) {
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    return Reporter.Medians;
}

} // namespace

// Google Benchmark's flags work as in any benchmark program, and only what
// they ask goes to stdout. The ratio of each frame to the floor goes to
// stderr.
int main(int argc, char** argv) {
    const std::string Format = FormatAsked(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<std::pair<std::string, double>> Medians;
    if (Format == "json") {
        Medians = RunWith(TMedianReporter<benchmark::JSONReporter>());
    } else if (Format == "csv") {
        // Deprecated by the library, but still what --benchmark_format=csv gives.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Medians = RunWith(TMedianReporter<benchmark::CSVReporter>());
#pragma GCC diagnostic pop
    } else {
        // Coloured only on a terminal, as the library's own reporter.
        Medians = RunWith(TMedianReporter<benchmark::ConsoleReporter>(
            isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                  : benchmark::ConsoleReporter::OO_Tabular));
    }
    benchmark::Shutdown();

    const auto Floor = std::find_if(Medians.begin(), Medians.end(),
                                    [](const auto& M) { return M.first == "ClearAndCopy"; });
    if (Floor == Medians.end() || Floor->second <= 0) return 0;
    std::fprintf(stderr, "\nMedian frame time over the floor (clear + one copy, %.1f us):\n",
                 Floor->second);
    for (const auto& [Name, Time] : Medians)
        if (Name != "ClearAndCopy")
            std::fprintf(stderr, "  %-14s %8.1f us  %6.1f x\n", Name.c_str(), Time,
                         Time / Floor->second);
    return 0;
}

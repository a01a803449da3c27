// The cost of showing one finished frame: PresentFrame's texture update, the
// scaled copy into the letterbox rectangle and the present, through the real
// window. Runs on SDL's dummy video driver (its software renderer) unless a
// display is set, e.g. under xvfb-run. Reports the median of the repetitions
// and the allocations per call (there should be none), and the same for a
// whole frame.
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void PresentFrameAt(benchmark::State& State) {
    TWindowOptions Options = TForm1::WindowOptions();
    Options.Width = static_cast<int>(State.range(0));
    Options.Height = static_cast<int>(State.range(1));
    TWindow Window(Options);
    if (!Window.IsOpen()) {
        State.SkipWithError(TWindow::LastError());
        return;
    }
    TPerformanceClock Clock;
    TForm1 Form(Clock, Window, Window);
    bool Done = false;
    Form.AppIdle(Done); // one real frame, so there is a picture to show

    const std::uint64_t Before = AllocationCount();
    for (auto _ : State)
        Form.PresentFrame();
    State.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - Before), benchmark::Counter::kAvgIterations);
}

BENCHMARK(PresentFrameAt)
    ->Args({1024, 768})  // scale 1
    ->Args({1920, 1080}) // enlarged, pillarboxed
    ->Args({800, 600})   // reduced
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A whole frame on the title screen through the real window: poll, update,
// draw, present and the 1 ms yield. Mainly for its allocations per frame.
void WholeFrame(benchmark::State& State) {
    TWindow Window(TForm1::WindowOptions());
    if (!Window.IsOpen()) {
        State.SkipWithError(TWindow::LastError());
        return;
    }
    TPerformanceClock Clock;
    TForm1 Form(Clock, Window, Window);
    bool Done = false;
    Form.AppIdle(Done);

    const std::uint64_t Before = AllocationCount();
    for (auto _ : State)
        Form.AppIdle(Done);
    State.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - Before), benchmark::Counter::kAvgIterations);
}

BENCHMARK(WholeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

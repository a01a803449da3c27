// The cost of showing one finished frame through the real window, on each of
// its two paths: the texture (update, the renderer's scaled copy into the
// letterbox rectangle, present) and the window surface (our nearest scaling
// into it, then out by X11 shared memory). Runs on SDL's dummy video driver
// unless a display is set, e.g. under xvfb-run, where the texture path runs
// on whatever OpenGL the X server offers (llvmpipe in Xvfb). Reports the
// median of the repetitions, wall time and the CPU time of the whole process
// (a software OpenGL works on threads of its own), and the allocations per
// call (there should be none); the same for a whole frame. The Windows build
// shows its frames through GDI, under Wine on Wine's X server.
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// The third argument of each benchmark: which path the window must take.
const char* const PathNames[] = {"texture", "surface"};

void PresentFrameAt(benchmark::State& State) {
    setenv("GORVALD_PRESENT", PathNames[State.range(2)], 1);
    State.SetLabel(PathNames[State.range(2)]);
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
    ->ArgsProduct({{1024}, {768}, {0, 1}})  // scale 1
    ->ArgsProduct({{1920}, {1080}, {0, 1}}) // enlarged, pillarboxed
    ->ArgsProduct({{800}, {600}, {0, 1}})   // reduced
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A whole frame on the title screen through the real window: poll, update,
// draw, present and the 1 ms yield. Mainly for its allocations per frame.
void WholeFrame(benchmark::State& State) {
    setenv("GORVALD_PRESENT", PathNames[State.range(0)], 1);
    State.SetLabel(PathNames[State.range(0)]);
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

BENCHMARK(WholeFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    // SDL's drivers; the Windows backend has no such choice to make.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The cost of showing one finished frame through the real window, on each of
// its two paths: the texture (update, the renderer's scaled copy into the
// letterbox rectangle, present) and the window surface (our nearest scaling
// into it, then out by X11 shared memory), the whole picture each time, as
// after a change of size. A frame of the game itself, which on the window
// surface copies only what changed, is measured by WholeFrame. Runs on SDL's dummy video driver
// unless a display is set, e.g. under xvfb-run, where the texture path runs
// on whatever OpenGL the X server offers (llvmpipe in Xvfb). Reports the
// median of the repetitions, wall time and the CPU time of the whole process
// (a software OpenGL works on threads of its own), and the allocations per
// call (there should be none); the same for a whole frame. The Windows build
// shows its frames through GDI, under Wine on Wine's X server.
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "platform/Clock.h"
#include "presentation/PixelCanvas.h"
#include "platform/WindowSystem.h"
#include "render/Scene.h"
#include "support/AllocCounter.h"
#include "support/BusyPlay.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// The third argument of each benchmark: which path the window must take.
// Windows has one, through GDI.
#ifdef _WIN32
const char* const PathNames[] = {"gdi"};
#else
const char* const PathNames[] = {"texture", "surface"};
#endif
constexpr std::int64_t LastPath = static_cast<std::int64_t>(std::size(PathNames)) - 1;

std::vector<std::int64_t> Paths() {
    std::vector<std::int64_t> All;
    for (std::int64_t Path = 0; Path <= LastPath; ++Path)
        All.push_back(Path);
    return All;
}

void ChoosePath(benchmark::State& State, std::int64_t Path) {
#ifndef _WIN32
    setenv("GORVALD_PRESENT", PathNames[Path], 1);
#endif
    State.SetLabel(PathNames[Path]);
}

void PresentFrameAt(benchmark::State& State) {
    ChoosePath(State, State.range(2));
    TWindowOptions Options = TForm1::WindowOptions();
    Options.Width = static_cast<int>(State.range(0));
    Options.Height = static_cast<int>(State.range(1));
    TWindow Window(Options);
    if (!Window.IsOpen()) {
        State.SkipWithError(TWindow::LastError());
        return;
    }
    TWorld World; // the title screen
    TPixelCanvas Canvas;
    RenderFrame(Canvas, World);
    const TSize Size = Window.OutputSize();
    const TRect Dest = LetterboxRect(Size.Width, Size.Height).value_or(TRect{});
    const auto Present = [&] {
        Window.Present(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height(), Dest, {});
    };
    Present(); // the texture, or the scaler's tables, made once

    const std::uint64_t Before = AllocationCount();
    for (auto _ : State)
        Present();
    State.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - Before), benchmark::Counter::kAvgIterations);
}

BENCHMARK(PresentFrameAt)
    ->ArgsProduct({{1024}, {768}, Paths()})  // scale 1
    ->ArgsProduct({{1920}, {1080}, Paths()}) // enlarged, pillarboxed
    ->ArgsProduct({{800}, {600}, Paths()})   // reduced
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A whole frame on the title screen through the real window: poll, update,
// draw, present and the 1 ms yield. Mainly for its allocations per frame.
void WholeFrame(benchmark::State& State) {
    ChoosePath(State, State.range(0));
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
    ->DenseRange(0, LastPath)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Whole frames of busy play (update, draw, present what changed), the frames
// the web build's bench measures in the browser beside it: back to back as
// the game runs them here, or one every 16.7 ms as the page runs them (the
// second argument), where the caches have gone cold between frames.
void BusyPlayFrame(benchmark::State& State) {
    ChoosePath(State, State.range(0));
    const bool Paced = State.range(1) != 0;
    TWindow Window(TForm1::WindowOptions());
    if (!Window.IsOpen()) {
        State.SkipWithError(TWindow::LastError());
        return;
    }
    TBusyPlay Play;
    TPixelCanvas Canvas;
    using TClock = std::chrono::steady_clock;
    TClock::duration Update{}, Draw{}, Show{};
    const auto Frame = [&] {
        TWindowEvent Event;
        while (Window.PollEvent(Event)) {
        }
        const auto T0 = TClock::now();
        Play.Update();
        const auto T1 = TClock::now();
        Play.Draw(Canvas);
        const auto T2 = TClock::now();
        const TSize Size = Window.OutputSize();
        const TRect Dest = LetterboxRect(Size.Width, Size.Height).value_or(TRect{});
        Window.Present(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height(), Dest,
                       Canvas.Changes());
        Canvas.ForgetChanges();
        const auto T3 = TClock::now();
        Update += T1 - T0;
        Draw += T2 - T1;
        Show += T3 - T2;
    };
    Frame();
    Update = Draw = Show = {};
    const std::uint64_t Before = AllocationCount();
    for (auto _ : State) {
        Frame();
        if (Paced) {
            State.PauseTiming();
            std::this_thread::sleep_until(TClock::now() + std::chrono::microseconds(16667));
            State.ResumeTiming();
        }
    }
    State.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - Before), benchmark::Counter::kAvgIterations);
    // The parts of a frame in wall time, microseconds.
    const auto Part = [&](TClock::duration Time) {
        return benchmark::Counter(std::chrono::duration<double, std::micro>(Time).count(),
                                  benchmark::Counter::kAvgIterations);
    };
    State.counters["update_us"] = Part(Update);
    State.counters["draw_us"] = Part(Draw);
    State.counters["show_us"] = Part(Show);
}

BENCHMARK(BusyPlayFrame)
    ->ArgsProduct({Paths(), {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    // SDL's drivers; the Windows backend has no such choice to make.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    // Held for the whole run, as the game holds it: each run of a benchmark
    // opens a window of its own, and starting SDL's X11 video over and over
    // fails now and then (it falls back to no display).
    const TWindowSystem WindowSystem;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

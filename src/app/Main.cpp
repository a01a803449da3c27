// The program entry: the splash screen until it closes, then the main window
// over the real window, keyboard and performance clock, and its message loop
// until the window closes. With GORVALD_FRAME_COUNT set (to anything) it
// prints on stderr, at the end, how many frames the main window ran, in how
// long and how many of them it drew: the frame rate for measurements, out of the game's way.
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

int DisplayLost() {
    std::fprintf(stderr, "gorvald: the connection to the display was lost\n");
    return 1;
}

int RunGorvald() {
    const bool CountFrames = std::getenv("GORVALD_FRAME_COUNT") != nullptr;
    // Up from the splash to the main window's end, so the second window does
    // not have to start the window system afresh.
    TWindowSystem WindowSystem;
    // Asked to end (SIGTERM, Ctrl+C) during the splash: no game follows.
    const TSplashEnd SplashEnd = ShowSplash("Gorvald", GORVALD_VERSION, 3000);
    if (SplashEnd == seDisplayLost) return DisplayLost();
    if (SplashEnd == seQuit) return 0;

    TWindow Window(TForm1::WindowOptions());
    if (!Window.IsOpen()) {
        std::fprintf(stderr, "gorvald: cannot open a window: %s\n", TWindow::LastError());
        return 1;
    }
    SetProgramIcon(Window);

    TPerformanceClock Clock;
    TForm1 Form1(Clock, Window, Window);
    const std::int64_t Start = Clock.Counter();
    RunEventLoop(Window, Form1);
    if (Window.ConnectionLost()) return DisplayLost();
    if (CountFrames) {
        const double Seconds =
            static_cast<double>(Clock.Counter() - Start) / static_cast<double>(Clock.Frequency());
        std::fprintf(stderr, "gorvald: %llu frames in %.2f s, %llu of them drawn\n",
                     static_cast<unsigned long long>(Form1.FrameCount()), Seconds,
                     static_cast<unsigned long long>(Form1.FramesDrawn()));
    }
    return 0;
}

} // namespace

int main() {
    // Everything the game keeps is set aside before it runs; a system that
    // cannot give that much (a low ulimit -v) ends the program here, its
    // windows and devices closed on the way out.
    try {
        return RunGorvald();
    } catch (const std::bad_alloc&) {
        std::fputs("gorvald: out of memory: the system gave less than the game needs\n", stderr);
        return 1;
    }
}

// The program entry: the splash screen until it closes, then the main window
// over the real window, keyboard and performance clock, and its message loop
// until the window closes.
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"

#include <cstdio>

int main() {
    // Up from the splash to the main window's end, so the second window does
    // not have to start the window system afresh.
    TWindowSystem WindowSystem;
    ShowSplash("Gorvald", GORVALD_VERSION, 3000);

    TWindow Window(TForm1::WindowOptions());
    if (!Window.IsOpen()) {
        std::fprintf(stderr, "gorvald: cannot open a window: %s\n", TWindow::LastError());
        return 1;
    }
    SetProgramIcon(Window);

    TPerformanceClock Clock;
    TForm1 Form1(Clock, Window, Window);
    RunEventLoop(Window, Form1);
    return 0;
}

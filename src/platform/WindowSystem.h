// The window system itself, apart from any one window. While a TWindowSystem
// lives the system stays up, so that one window can follow another (the
// splash screen, then the main window) without the system being stopped and
// started again in between: a restart costs time and, on some X servers,
// fails outright. A window on its own still starts the system with itself
// and stops it with itself when nothing else holds it.
#pragma once

class TWindowSystem {
public:
    TWindowSystem();
    ~TWindowSystem();
    TWindowSystem(const TWindowSystem&) = delete;
    TWindowSystem& operator=(const TWindowSystem&) = delete;

    // Drops every event still queued, for any window, so that input meant for
    // a window now gone cannot reach the next one. A request to end the
    // program is kept.
    static void DropPendingEvents();

private:
    bool FStarted = false;
};

// The message loop of one window: events are handled one at a time as they
// arrive, and whenever none is pending the idle handler runs. While the idle
// handler answers "not done" the loop never waits, so the game gets one idle
// call per pass; once it answers "done" the loop sleeps until the next event.
// No stream of events can starve the idle handler: after MaxEventsPerPass
// events in a row it runs anyway. The loop ends as soon as the handler
// reports itself closed.
#pragma once

#include "platform/Keyboard.h"

#include <cstdint>

enum TWindowEventKind : std::uint8_t {
    weClose,    // the window's close button or system menu (Alt+F4)
    weQuit,     // the program is asked to end (SIGTERM, Ctrl+C, the session ending)
    weExpose,   // part of the window needs its picture again
    weResize,   // the drawable size changed
    weKeyPress, // a key went down (auto-repeat included); Key holds its code
    weClick,    // the left mouse button was released over the window
    // A key went up; Key holds its code. The Windows backend tells it, as its
    // key messages can come several to a frame; elsewhere the key state read
    // each frame shows it.
    weKeyRelease,
};

struct TWindowEvent {
    TWindowEventKind Kind = weClose;
    int Key = vkNone; // TVirtualKey of weKeyPress, else vkNone
};

class TWindowHandler;

// Where the events come from: the real one is TWindow.
class TEventSource {
public:
    virtual ~TEventSource() = default;

    // The next event, false when none is pending.
    virtual bool PollEvent(TWindowEvent& Event) = 0;
    // Blocks until something is pending (it may turn out to be nothing of ours).
    virtual void WaitForEvent() = 0;

    // The handler of the loop running on this source, nullptr outside one.
    // Where the system keeps the loop waiting inside PollEvent (Windows,
    // while the window's border is dragged), the source calls it from there.
    TWindowHandler* RunningHandler() const { return FRunningHandler; }

private:
    friend void RunEventLoop(TEventSource& Events, TWindowHandler& Handler);
    TWindowHandler* FRunningHandler = nullptr;
};

class TWindowHandler {
public:
    virtual ~TWindowHandler() = default;

    // Set Done to false to be called again at once; the default has nothing to do.
    virtual void Idle(bool& Done) { Done = true; }
    virtual void Paint() {}
    virtual void Resize() {}
    virtual void CloseRequest() {}
    // Asked to end the program; by default the same as closing the window.
    virtual void QuitRequest() { CloseRequest(); }
    virtual void KeyPress(int /*VirtualKey*/) {}
    virtual void KeyRelease(int /*VirtualKey*/) {}
    virtual void Click() {}
    // The loop stops before the next event or idle call once this is true.
    virtual bool Closed() const = 0;
};

constexpr int MaxEventsPerPass = 64;

// Returns once Handler.Closed().
void RunEventLoop(TEventSource& Events, TWindowHandler& Handler);

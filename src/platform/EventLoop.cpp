#include "platform/EventLoop.h"

namespace {

void Dispatch(const TWindowEvent& Event, TWindowHandler& Handler) {
    switch (Event.Kind) {
    case weClose:
        Handler.CloseRequest();
        break;
    case weQuit:
        Handler.QuitRequest();
        break;
    case weExpose:
        Handler.Paint();
        break;
    case weResize:
        Handler.Resize();
        break;
    case weKeyPress:
        Handler.KeyPress(Event.Key);
        break;
    case weClick:
        Handler.Click();
        break;
    case weKeyRelease:
        Handler.KeyRelease(Event.Key);
        break;
    }
}

} // namespace

void RunEventLoop(TEventSource& Events, TWindowHandler& Handler) {
    // Handed to the source for the run, and the outer loop's given back after.
    struct TRunning {
        TEventSource& Events;
        TWindowHandler* Outer;
        ~TRunning() { Events.FRunningHandler = Outer; }
    } Running{Events, Events.FRunningHandler};
    Events.FRunningHandler = &Handler;

    int InARow = 0;
    while (!Handler.Closed()) {
        TWindowEvent Event;
        if (InARow < MaxEventsPerPass && Events.PollEvent(Event)) {
            Dispatch(Event, Handler);
            ++InARow;
            continue;
        }
        const bool Flooded = InARow == MaxEventsPerPass;
        InARow = 0;
        bool Done = true;
        Handler.Idle(Done);
        // More events are known to be pending after a flood: no wait.
        if (Done && !Flooded && !Handler.Closed()) Events.WaitForEvent();
    }
}

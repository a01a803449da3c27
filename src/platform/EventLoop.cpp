#include "platform/EventLoop.h"

namespace {

void Dispatch(const TWindowEvent& Event, TWindowHandler& Handler) {
    switch (Event.Kind) {
    case weClose:
        Handler.CloseRequest();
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
    }
}

} // namespace

void RunEventLoop(TEventSource& Events, TWindowHandler& Handler) {
    while (!Handler.Closed()) {
        TWindowEvent Event;
        if (Events.PollEvent(Event)) {
            Dispatch(Event, Handler);
            continue;
        }
        bool Done = true;
        Handler.Idle(Done);
        if (Done && !Handler.Closed()) Events.WaitForEvent();
    }
}

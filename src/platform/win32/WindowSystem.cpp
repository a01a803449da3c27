#include "platform/Backend.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Win32.h"

#include <mmsystem.h>

namespace Backend {

bool StartWindowSystem() {
    BecomeDpiAware();
    // Sleep(1) in the frame loop must give up the processor for about one
    // millisecond, not the default timer tick of 15.6 ms. The system counts
    // these requests, so a window that asks again as well does no harm.
    return timeBeginPeriod(1) == TIMERR_NOERROR;
}

void StopWindowSystem() {
    timeEndPeriod(1);
}

void DropPendingEvents() {
    // Input still queued for a window that is gone (the key that closed the
    // splash) must not reach the next one. Other messages (paints, timers of
    // the system's own) are left to be handled.
    MSG Message;
    while (PeekMessageW(&Message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&Message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void KeepQuit() {
    PostQuitMessage(0);
}

} // namespace Backend

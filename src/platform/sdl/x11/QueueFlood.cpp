#include "platform/sdl/x11/QueueFlood.h"

#if defined(GORVALD_X11)
#include <X11/Xlibint.h>
#include <initializer_list>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Counts the key events of the queue and takes none of them.
Bool CountKeyEvent(Display*, XEvent* Event, XPointer Count) {
    if (Event->type == KeyPress || Event->type == KeyRelease) ++*reinterpret_cast<int*>(Count);
    return False;
}

// Xlib reads everything the server has for the program in one go, and keeps
// each queue entry it ever made until the display closes: a flood that piled
// up while the program was held (a stopped process, a stalled machine) would
// come in whole, some 200 bytes an event, half a million events a second.
// So a key event that finds this many events unread is not queued. Only its
// edge is lost: the keys held are asked of the server.
constexpr int MaxQueuedBeforeKeys = 16384;

Bool KeyEventUnlessBacklogged(Display* D, XEvent* Event, xEvent* Wire) {
    if (XQLength(D) >= MaxQueuedBeforeKeys) return False;
    return _XWireToEvent(D, Event, Wire);
}

} // namespace

// Puts the rule in Xlib's own place for key events; a converter someone else
// put there stays as it is. It holds for the display's life: it is no state.
void BoundKeyBacklog(Display* D) {
    for (const int Type : {KeyPress, KeyRelease}) {
        const auto Previous = XESetWireToEvent(D, Type, &KeyEventUnlessBacklogged);
        if (Previous != &_XWireToEvent && Previous != &KeyEventUnlessBacklogged)
            XESetWireToEvent(D, Type, Previous);
    }
}

// A round trip behind a backlog makes the X library read all of it, an
// allocation an event, freed once the events are taken; the allocator keeps
// that room unless asked to give it back.
void GiveBackBacklogMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int QueuedKeyEvents(Display* D) {
    int Keys = 0;
    XEvent Event;
    XCheckIfEvent(D, &Event, &CountKeyEvent, reinterpret_cast<XPointer>(&Keys));
    return Keys;
}

void DropQueuedKeyEvents(Display* D) {
    const int Queued = XEventsQueued(D, QueuedAlready);
    XEvent Event;
    for (int Dropped = 0;
         Dropped < Queued && XCheckMaskEvent(D, KeyPressMask | KeyReleaseMask, &Event); ++Dropped) {
    }
}
#endif

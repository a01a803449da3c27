// Reading what the X server has sent without waiting, at the cost of one
// system call when nothing has come: Xlib's own QueuedAfterReading makes two
// failed reads of the connection then, and the loop asks twice a frame.
#pragma once

#if defined(GORVALD_X11)
#include <X11/Xlib.h>
#include <sys/ioctl.h>

// The events queued after reading all that has arrived on the connection, as
// XEventsQueued(D, QueuedAfterReading) counts them. Nothing unread on the
// socket: nothing to read. (Xlib takes every event xcb read along with a
// reply into its queue before it returns the reply.)
inline int X11QueuedAfterReading(Display* D) {
    int Unread = 0;
    if (ioctl(ConnectionNumber(D), FIONREAD, &Unread) == 0 && Unread == 0)
        return XEventsQueued(D, QueuedAlready);
    return XEventsQueued(D, QueuedAfterReading);
}
#endif

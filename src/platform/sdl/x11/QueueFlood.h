// What reaches under SDL into Xlib to keep a flood of key events (XTest can
// send 100 000 a second) from burying the program: Xlib's own queue bounded
// where it turns the server's events into its own, the key events queued
// counted and dropped without SDL reading them, the memory of a backlog
// given back, and reading what has come without waiting at the cost of one
// system call. TX11Keys (Keys.h) decides when; the window's state
// (WindowWatch.h) reads the queue through the same door.
#pragma once

#if defined(GORVALD_X11)
#include <X11/Xlib.h>
#include <sys/ioctl.h>

// The events queued after reading all that has arrived on the connection, as
// XEventsQueued(D, QueuedAfterReading) counts them. Nothing unread on the
// socket: nothing to read. (Xlib takes every event xcb read along with a
// reply into its queue before it returns the reply. Xlib's own
// QueuedAfterReading makes two failed reads of the connection when nothing
// has come, and the loop asks twice a frame.)
inline int X11QueuedAfterReading(Display* D) {
    int Unread = 0;
    if (ioctl(ConnectionNumber(D), FIONREAD, &Unread) == 0 && Unread == 0)
        return XEventsQueued(D, QueuedAlready);
    return XEventsQueued(D, QueuedAfterReading);
}

// From now on a key event that finds 16384 events unread in
// Xlib's queue is not queued.
void BoundKeyBacklog(Display* D);

// The key events in Xlib's queue, counted without taking any.
int QueuedKeyEvents(Display* D);

// Drops the key events queued now, and only those: more may be on their way.
void DropQueuedKeyEvents(Display* D);

// Gives the allocator's room back to the system after a backlog.
void GiveBackBacklogMemory();
#endif

// What the X server said of the window behind an SDL window on X11, kept
// until something may have changed it. SDL learns of a map or a new size only
// when it reads the event, which can be a frame later, and a picture sent in
// between is wrong: a window just mapped shows what lay beneath it wherever
// the picture sends only its changes, and one just resized shows a strip of
// nothing. Asking the server every frame costs a round trip a frame, more
// than the frame's own drawing on a light screen; so the window's state is
// asked for again only after an event that may have changed it (an exposure,
// a map or unmap, a new size or place, a change of what covers it): one SDL
// has read, or one waiting in Xlib's queue for SDL to read, or after a
// picture that failed to go out. The events are only looked at, never taken.
//
// It also tells whether the window is wholly covered (VisibilityNotify),
// which SDL does not report. On any other video driver it does nothing.
#pragma once

#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

struct TX11WindowState {
    bool Viewable = false;
    int Width = 0, Height = 0;
    // Among the events the server sent, waiting for SDL in Xlib's queue: an
    // exposure or a map of the window, a new size.
    bool Exposed = false, Resized = false;
};

class TX11WindowWatch {
public:
    explicit TX11WindowWatch(SDL_Window* Window);

    // Each window system event SDL reads, as it reads it.
    void Notice(const SDL_SysWMmsg& Message);
    // The window as the server has it: what has arrived from the server is
    // read without waiting, and the server is asked (one round trip) only
    // when anything in it, or any event since the last answer, may have
    // changed the window. None for other window systems.
    std::optional<TX11WindowState> State();
    // After a picture went out (SDL waited for the server to take it):
    // whether an exposure or a map of the window now waits in Xlib's queue.
    bool ExposedSincePresent();
    // A picture failed to go out: the next State asks.
    void Forget() { FKnown = false; }
    // The server says no part of the window can be seen (another window
    // covers it all).
    bool FullyObscured() const { return FObscured; }

private:
    // Looks at the queue as it is (after reading what waits on the
    // connection, when Read): notes what may have changed the window.
    struct TSeen {
        bool Changed = false, Exposed = false, Resized = false;
    };
    TSeen LookAtQueue(bool Read);
    void Note(const void* Event, TSeen& Seen);
    static int NoteQueued(struct _XDisplay*, union _XEvent* Event, char* Data);

    void* FDisplay = nullptr; // the X display connection SDL opened
    unsigned long FWindow = 0;
    TX11WindowState FState;
    bool FKnown = false; // FState is what the server would answer now
    bool FObscured = false;
    TSeen* FScan = nullptr; // where NoteQueued notes, while it scans
};

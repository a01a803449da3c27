// Whether a Wayland compositor answers where SDL's Wayland driver would
// connect (WAYLAND_DISPLAY, else wayland-0, in XDG_RUNTIME_DIR). SDL 2.26
// connects to any socket that takes the connection and goes on as if a
// compositor had answered: on an X server's socket, or anything else that is
// no compositor, it crashes as it starts, and on a socket that never answers
// it waits for ever. So the game asks first, on a connection of its own, and
// waits a bounded time for the list of globals. libwayland's own messages
// (XDG_RUNTIME_DIR unset, a refused connection) are held back while it asks:
// the game says what it found in its own words.
#pragma once

enum TWaylandAnswer : unsigned char {
    waNoSocket,     // nothing to connect to (no socket, no XDG_RUNTIME_DIR, ...)
    waCompositor,   // a compositor that offers what SDL needs
    waNoSeat,       // one with no seat: no keyboard, pointer or touch at all
    waNoCompositor, // the socket answered, but not as a compositor
    waSilent,       // the socket took the connection and said nothing
};

// How long a compositor may take to list its globals.
constexpr int WaylandAnswerMs = 3000;

// Asks once; with a socket handed over by WAYLAND_SOCKET (which a connection
// uses up) it asks nothing and answers waCompositor.
TWaylandAnswer AskWaylandCompositor(int TimeoutMs = WaylandAnswerMs);

struct SDL_Window;

// Whether the window is on Wayland and its connection to the compositor has
// broken (the compositor ended or closed it): SDL then reports a quit.
bool WaylandConnectionLost(SDL_Window* Window);

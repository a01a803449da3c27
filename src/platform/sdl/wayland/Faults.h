// Faults of SDL's Wayland driver in the versions players have (Debian 12's
// SDL is 2.26), and how the game keeps clear of them.
//
// - Without a seat (weston's headless backend) SDL before 2.30 dereferences
//   the seat it never made as its video starts: Wayland is left for another
//   driver there (WaylandStartsWithoutSeat).
// - SDL before 2.28.5 never destroys the decorations' frame (libdecor) of a
//   window it destroys, nor its xdg_toplevel, and keeps handing that frame's
//   events to the freed window: a compositor that configures the stale
//   toplevel (weston, once the next window has the keyboard) crashes the
//   program. Such a window is only hidden, and SDL destroys it with its
//   video (DestroyOrHideWindow).
// - SDL 2.26 emulates a pointer warp, while the pointer is hidden, by
//   locking it; where the compositor cannot lock it (mutter 43 offers no
//   relative pointer) SDL still notes the lock as made, and showing the
//   pointer again then destroys a relative pointer it never had. SDL warps
//   the pointer itself on every change of fullscreen, and the game hides it
//   in fullscreen: so leaving fullscreen crashed under mutter. The game
//   never warps the pointer, so the emulation is turned off
//   (AvoidWaylandFaults).
#pragma once

struct SDL_Window;

// Hints that keep SDL from its faults; before video starts.
void AvoidWaylandFaults();

// Whether this SDL starts its Wayland driver where the compositor offers no seat.
bool WaylandStartsWithoutSeat();

// SDL_DestroyWindow, or where SDL would leave the window's frame behind,
// the window hidden for SDL to destroy when its video stops.
void DestroyOrHideWindow(SDL_Window* Window);

// What the X server behind an SDL window offers, asked before SDL is asked
// to draw there: whether OpenGL could draw with a graphics card, and how
// many bits a pixel the window has. False and 0 for other window systems.
#pragma once

struct SDL_Window;

// True when every OpenGL picture in this window would be drawn by the
// processor, as far as can be told without loading OpenGL: an X server that
// offers no direct rendering (neither DRI3 nor DRI2), as Xvfb, Xvnc and
// xrdp's server do not.
bool WithoutDirectRendering(SDL_Window* Window);

// The depth of the X window behind an SDL window in bits a pixel.
int X11Depth(SDL_Window* Window);

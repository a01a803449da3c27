// How an SDL window shows its pictures, and how the choice is made. Where a
// graphics card draws, through SDL's renderer: a streaming texture scaled by
// the card. Where none does (virtual machines, remote desktops, a virtual X
// server), OpenGL runs on Mesa's software rasterisers, whose threads take more
// of the machine than the game itself; then the window surface, scaled by
// TNearestScaler on the main thread and sent by X11 shared memory, is far
// lighter. On Wayland, where SDL has no window surface of its own, the game's
// own shared-memory buffers take its place (WaylandBuffers.h), and on an X
// display of depth 30, where SDL has none either, an image of the game's own
// (X11Image.h). All show the same pixels.
#pragma once

#include <SDL.h>
#include <optional>

enum TPresentPath : unsigned char { ppTexture, ppWindowSurface, ppWaylandBuffers, ppX11Image };
constexpr int PresentPathCount = 4;

// The path asked for with GORVALD_PRESENT=texture, =surface, =wayland or =ximage, for
// tests and measurements; none for any other value or none at all (then the
// window decides). A path asked for that cannot show leaves the choice to
// the window.
std::optional<TPresentPath> AskedPresentPath();

// True when every OpenGL picture in this window would be drawn by the
// processor, as far as can be told without loading OpenGL: an X server that
// offers no direct rendering (neither DRI3 nor DRI2), as Xvfb, Xvnc and
// xrdp's server do not. False for other window systems.
bool WithoutDirectRendering(SDL_Window* Window);

// The X window behind an SDL window as the X server has it at this moment
// (one round trip): SDL learns of a map or a new size only when it reads the
// event, which can be a frame later, and a picture sent in between is wrong:
// a window just mapped shows what lay beneath it wherever the picture sends
// only its changes, and one just resized shows a strip of nothing. None for
// other window systems.
struct TX11WindowState {
    bool Viewable = false;
    int Width = 0, Height = 0;
    // Among the events the server sent before it answered, waiting for SDL
    // in Xlib's queue: an exposure or a map of the window, a new size.
    bool Exposed = false, Resized = false;
};
std::optional<TX11WindowState> AskX11Window(SDL_Window* Window);
// The depth of the X window behind an SDL window in bits a pixel; 0 for
// other window systems.
int X11Depth(SDL_Window* Window);

// Whether an exposure of the window waits for SDL in Xlib's queue; the
// queue is left as it is (a flood of keys there stays for the keyboard's own
// check). False for other window systems.
bool X11ExposureQueued(SDL_Window* Window);

// True when the renderer draws with the processor: SDL's own software renderer,
// or OpenGL whose renderer string names a software rasteriser (llvmpipe,
// softpipe, swrast, "Software Rasterizer", ...). Call right after creating the
// renderer, while its context is current.
bool DrawsInSoftware(SDL_Renderer* Renderer);

// True when an OpenGL renderer string, in any case, names one of those.
bool NamesSoftwareRasteriser(const char* RendererName);

// True for the window-surface formats TNearestScaler writes: 32-bit xRGB,
// ARGB with the alpha made opaque, or 16-bit RGB 5-6-5 (an X display of
// depth 16).
bool SurfaceFormatUsable(Uint32 Format);

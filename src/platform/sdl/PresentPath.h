// How an SDL window shows its pictures, and how the choice is made. Where a
// graphics card draws, through SDL's renderer: a streaming texture scaled by
// the card. Where none does (virtual machines, remote desktops, a virtual X
// server), OpenGL runs on Mesa's software rasterisers, whose threads take more
// of the machine than the game itself; then the window surface, scaled by
// TNearestScaler on the main thread and sent by X11 shared memory, is far
// lighter. On Wayland, where SDL has no window surface of its own, the game's
// own shared-memory buffers take its place (wayland/OwnSurface.h), and on an X
// display of depth 30, where SDL has none either, an image of the game's own
// (x11/OwnSurface.h). All show the same pixels.
#pragma once

#include <SDL.h>
#include <optional>

enum TPresentPath : unsigned char {
    ppTexture,
    ppWindowSurface,
    ppWaylandOwnSurface,
    ppX11OwnSurface
};
constexpr int PresentPathCount = 4;

// The path asked for with GORVALD_PRESENT=texture, =surface, =wayland or =ximage, for
// tests and measurements; none for any other value or none at all (then the
// window decides). A path asked for that cannot show leaves the choice to
// the window.
std::optional<TPresentPath> AskedPresentPath();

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

// The window's pictures on Wayland without a graphics card: SDL 2.26's
// Wayland driver has no window surface of its own, and its renderer would
// draw on Mesa's software rasteriser and its threads. So the game scales the
// picture itself (TNearestScaler) into shared-memory buffers of its own
// (wl_shm) and attaches them to the wl_surface SDL made for the window,
// damaging only the bands it wrote.
//
// The compositor reads a buffer until it releases it, so there are up to
// three, and a buffer is written only once released; when none is, the frame
// is not shown and its changes go with the next. A buffer written again is
// first brought up to the last picture shown (the bands shown since it was)
// and then gets the changes since: what it is compared with is what the
// compositor shows. That bookkeeping is TBufferRing's (BufferRing.h); here
// are the compositor's objects. They live on an event queue of their own, so
// SDL's reading of the display never runs their handlers, and nothing here
// waits for the compositor.
#pragma once

#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

class TWaylandOwnSurface {
public:
    // None unless the window is on Wayland and the compositor offers wl_shm
    // with 32-bit xRGB.
    static std::unique_ptr<TWaylandOwnSurface> Create(SDL_Window* Window);
    ~TWaylandOwnSurface();
    TWaylandOwnSurface(const TWaylandOwnSurface&) = delete;
    TWaylandOwnSurface& operator=(const TWaylandOwnSurface&) = delete;

    // Whether the compositor takes buffers of graphics memory (linux-dmabuf or
    // wl_drm): without either, every OpenGL picture of the program would be
    // drawn by the processor.
    bool DirectRendering() const;

    enum TResult : unsigned char { prShown, prSkipped, prFailed };
    // Shows the picture scaled into Dest of a Width x Height buffer (the
    // window's size in pixels), black elsewhere. Changes are those since the
    // last call. Skipped: every buffer is still the compositor's. Failed: the
    // connection is gone or no buffer could be made.
    TResult Present(const std::uint32_t* Pixels, int Stride, int PictureWidth, int PictureHeight,
                    int Width, int Height, const TRect& Dest, const TPictureChanges& Changes);

    // The next picture goes out whole.
    void SendWholeNext();

    // The compositor has not shown the last picture for far longer than a
    // frame takes: nobody can see the window (another workspace, minimised).
    bool OutOfSight();

    // The compositor closed the connection (or it broke).
    bool Disconnected() const;

    struct TImpl;

private:
    explicit TWaylandOwnSurface(std::unique_ptr<TImpl> AImpl);
    std::unique_ptr<TImpl> FImpl;
};

// The window's pictures on an X display of depth 30 without a graphics card:
// SDL 2.26 knows no window surface of 10 bits a channel (it reports the
// window's format as unknown), and its renderer would draw on Mesa's
// software rasteriser and its threads. So the game scales the picture itself
// (TNearestScaler) into an image of its own in the window's visual and sends
// the bands it wrote with XPutImage. Only where the window's visual has
// depth 30 with 10-bit masks (TrueColor, or DirectColor, which SDL gives
// such a window with straight colour ramps) and its images 32 bits a pixel
// in this processor's byte order.
#pragma once

#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

class TX11OwnSurface {
public:
    static std::unique_ptr<TX11OwnSurface> Create(SDL_Window* Window);
    ~TX11OwnSurface();
    TX11OwnSurface(const TX11OwnSurface&) = delete;
    TX11OwnSurface& operator=(const TX11OwnSurface&) = delete;

    // Shows the picture scaled into Dest of the window's Width x Height
    // pixels, black elsewhere; Changes are those since the last call. False
    // when nothing could be sent.
    bool Present(const std::uint32_t* Pixels, int Stride, int PictureWidth, int PictureHeight,
                 int Width, int Height, const TRect& Dest, const TPictureChanges& Changes);

    // The next picture goes out whole.
    void SendWholeNext();

    struct TImpl;

private:
    explicit TX11OwnSurface(std::unique_ptr<TImpl> AImpl);
    std::unique_ptr<TImpl> FImpl;
};

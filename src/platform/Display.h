// Where finished pictures go: a surface of some pixel size that takes one
// whole picture at a time, and that may fill the whole screen. The real one is
// TWindow; tests record what arrives.
#pragma once

#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

#include <cstdint>

struct TSize {
    int Width = 0, Height = 0;
    bool operator==(const TSize&) const = default;
};

class TDisplay {
public:
    virtual ~TDisplay() = default;

    // The drawable area in pixels (more than the window's size in points on a
    // high-DPI screen); 0 x 0 while minimised.
    virtual TSize OutputSize() const = 0;

    // Whether anybody can see what is presented: false while the window is
    // minimised, unmapped or wholly covered, as far as the window system
    // tells. A picture presented meanwhile would be lost, and so would its
    // cost. The default, for a display that cannot tell, is always seen.
    virtual bool Visible() const { return true; }

    // Shows Pixels (Width x Height, 32-bit xRGB, native byte order, or R, G, B,
    // A bytes where Changes says so, Stride bytes per row) scaled with nearest
    // sampling into Dest and black everywhere
    // else, replacing the whole previous picture at once. Changes says where
    // it may differ from the picture presented before; a display may copy
    // only that much, where it still holds that picture in the same place.
    virtual void Present(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                         const TRect& Dest, const TPictureChanges& Changes) = 0;

    // Fills the current monitor at the desktop's own resolution (no mode
    // change), or gives the window back the size and place it had. The
    // default, for a display that cannot, does nothing and stays windowed.
    virtual void SetFullscreen(bool /*On*/) {}
    virtual bool IsFullscreen() const { return false; }
};

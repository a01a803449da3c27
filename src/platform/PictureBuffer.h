// Pictures kept as pixels of the program's own, for the systems that keep no
// image for it (the page and Windows; the SDL backend's pictures are cairo's
// surfaces). PictureBuffer.cpp makes, copies, fills and describes them; the
// backend adds only what its system does for it: decoding, scaling, text and
// writing a file.
#pragma once

#include "platform/Picture.h"

#include <cstdint>
#include <vector>

struct TPicture::TImpl {
    int Width = 0, Height = 0;
    bool Alpha = false;
    // Rows packed (the stride is Width * 4), in the layout TPicture::Data
    // describes; an opaque picture made here has 0xFF in the top byte.
    std::vector<std::uint32_t> Pixels;
};

// Neither side of a picture goes past this: about the largest canvas a
// browser makes (the page scales pictures on canvases) and cairo's largest
// surface, so a picture too long for one system is refused by all.
constexpr int MaxPictureSide = 1 << 15;

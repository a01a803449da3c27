// The parts of a picture that differ from the one shown before it, as a
// display that sends rectangles wants them: bands of BandRows rows, each one
// rectangle from its first differing row and column to its last, touching
// bands joined into one.
//
// The picture's changes say where it may differ; a copy of the picture shown
// last narrows that to the chunks whose pixels really do (a frame draws the
// whole stage again, most of it as it was). The copy and the list are made
// again only when the picture's size changes, so a frame allocates nothing.
#pragma once

#include "platform/PictureChanges.h"
#include "platform/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

class TChangedBands {
public:
    static constexpr int BandRows = 16;

    // The rectangles of the picture (Height rows of Stride bytes) that differ
    // from the picture given last, then kept as the one shown. The whole
    // picture the first time, after Forget, for another picture or size, and
    // for changes without rows or too coarse for the width.
    std::span<const TRect> Find(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                                const TPictureChanges& Changes);
    // What the display shows is lost: the next picture goes whole.
    void Forget() { FPixels = nullptr; }

private:
    std::vector<std::uint32_t> FShown; // Width x Height, row after row
    std::vector<TRect> FBands;
    const std::uint32_t* FPixels = nullptr;
    int FWidth = 0, FHeight = 0;
};

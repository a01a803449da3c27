// The parts of a picture that differ from the one shown before it, as a
// display that sends rectangles wants them: bands of BandRows rows, each one
// rectangle from its first differing row and column to its last, touching
// bands joined into one.
//
// The picture's changes say where it may differ; a copy of the picture shown
// last narrows that to the chunks whose pixels really do (a frame draws the
// whole stage again, most of it as it was). That suits a display for which a
// pixel sent costs more than a pixel compared (Windows, whose GDI calls go
// through the system); one that takes pixels straight from the picture (the
// page) takes what the changes mark as they are. A display uses one of the
// two. The copy and the list are made again only when the picture's size
// changes, so a frame allocates nothing.
#pragma once

#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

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
    // The rectangles the picture's changes mark, compared with nothing: in
    // each band one for each run of chunks marked in any of its rows. The
    // whole picture when Find would send it whole.
    std::span<const TRect> Marked(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                                  const TPictureChanges& Changes);
    // What the display shows is lost: the next picture goes whole.
    void Forget() { FPixels = nullptr; }

private:
    // Checks the picture and notes its size; false for no picture.
    bool Take(const std::uint32_t* Pixels, int Stride, int Width, int Height, bool KeepCopy);
    // Whether this picture must go whole, noting it as the one shown.
    bool GoesWhole(const std::uint32_t* Pixels, int Width, const TPictureChanges& Changes);

    std::vector<std::uint32_t> FShown; // Width x Height, row after row
    std::vector<TRect> FBands;
    const std::uint32_t* FPixels = nullptr;
    int FWidth = 0, FHeight = 0;
};

// The processor's own nearest scaling, for the window-surface path of the SDL
// window (no graphics card to do it): the picture into a rectangle of a 32-bit
// target, black everywhere else, every pixel of the target written.
//
// Target pixel (X, Y) inside the rectangle shows the source pixel under its
// centre, column floor((X - Left + 1/2) x SourceWidth / RectWidth), and rows
// likewise: the texel a graphics card's nearest filter picks for the same
// rectangle. Enlarged, pixels repeat; reduced, rows and columns are dropped,
// never blended. The column and row tables are made again only when a size
// changes, so a frame allocates nothing.
#pragma once

#include "platform/Rect.h"

#include <cstdint>
#include <vector>

class TNearestScaler {
public:
    // Source: SourceWidth x SourceHeight pixels, SourceStride bytes per row.
    // Target: TargetWidth x TargetHeight, TargetStride bytes per row. The
    // parts of Dest outside the target are cut off. Every source pixel is
    // OR-ed with Opaque on its way (for targets that read the top byte as
    // alpha).
    void Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth, int SourceHeight,
               std::uint32_t* Target, int TargetStride, int TargetWidth, int TargetHeight,
               const TRect& Dest, std::uint32_t Opaque = 0);

private:
    void MakeTables(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight);

    // Source column of each column of the rectangle, source row of each row.
    std::vector<int> FColumns, FRows;
    int FSourceWidth = 0, FSourceHeight = 0, FDestWidth = 0, FDestHeight = 0;
};

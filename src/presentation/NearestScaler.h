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
//
// The target holds 32-bit xRGB (as the source), 16-bit RGB 5-6-5 (an X
// display of depth 16), each channel then keeping its top bits, or 10 bits
// a channel in 32 (depth 30), each 8-bit value v becoming v x 4 + v / 64.
//
// Given the source's changes since the last picture scaled into the same
// target and rectangle, only the target pixels showing changed source pixels
// are written (at a scale of 1, only those that differ), and Written tells
// where they lie.
#pragma once

#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

// A pixel of an X display of depth 30: red, green and blue of 10 bits each
// in the low 30 bits of a 32-bit word.
struct TPixel30 {
    std::uint32_t Bits;
};

class TNearestScaler {
public:
    // Source: SourceWidth x SourceHeight pixels, SourceStride bytes per row.
    // Target: TargetWidth x TargetHeight, TargetStride bytes per row. The
    // parts of Dest outside the target are cut off. Every source pixel is
    // OR-ed with Opaque on its way (for targets that read the top byte as
    // alpha). Changes without rows: the whole target is written.
    void Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth, int SourceHeight,
               std::uint32_t* Target, int TargetStride, int TargetWidth, int TargetHeight,
               const TRect& Dest, std::uint32_t Opaque = 0, const TPictureChanges& Changes = {});
    // Into RGB 5-6-5.
    void Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth, int SourceHeight,
               std::uint16_t* Target, int TargetStride, int TargetWidth, int TargetHeight,
               const TRect& Dest, const TPictureChanges& Changes = {});
    // Into 10 bits a channel.
    void Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth, int SourceHeight,
               TPixel30* Target, int TargetStride, int TargetWidth, int TargetHeight,
               const TRect& Dest, const TPictureChanges& Changes = {});

    // Rectangles holding every target pixel the last Scale wrote: one for
    // each band of BandRows rows that it wrote in, or the whole target.
    static constexpr int BandRows = 16;
    static std::size_t MostWritten(int TargetHeight) {
        return static_cast<std::size_t>(TargetHeight / BandRows + 1);
    }
    std::span<const TRect> Written() const { return FWritten; }

private:
    void MakeTables(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight);
    template <typename TPixel>
    void ScaleInto(const std::uint32_t* Source, int SourceStride, int SourceWidth, int SourceHeight,
                   TPixel* Target, int TargetStride, int TargetWidth, int TargetHeight,
                   const TRect& Dest, std::uint32_t Opaque, const TPictureChanges& Changes);
    template <typename TPixel>
    void ScaleChanges(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                      TPixel* Target, int TargetStride, const TRect& Dest, const TRect& Inside,
                      bool Straight, std::uint32_t Opaque, const TPictureChanges& Changes);
    template <typename TPixel>
    void ShowSpan(TPixel* Row, const std::uint32_t* From, int Left, int Right, int DestLeft,
                  bool Straight, std::uint32_t Opaque) const;

    // Source column of each column of the rectangle, source row of each row;
    // and for each source column (and one past the last), the first column of
    // the rectangle that shows it or one to its right.
    std::vector<int> FColumns, FRows, FFirstColumns;
    std::vector<TRect> FWritten;
    int FSourceWidth = 0, FSourceHeight = 0, FDestWidth = 0, FDestHeight = 0;
};

#include "platform/sdl/NearestScaler.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

template <typename TPixel>
TPixel* RowAt(TPixel* First, int Stride, int Y) {
    using TByte = std::conditional_t<std::is_const_v<TPixel>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<TPixel*>(reinterpret_cast<TByte*>(First) +
                                     static_cast<std::ptrdiff_t>(Y) * Stride);
}

// The source index under the centre of each of Count target pixels spread over
// Size source pixels: floor((I + 1/2) x Size / Count), in whole numbers so
// that a centre exactly on a texel's edge takes the texel to its right.
void CentreSamples(std::vector<int>& Table, int Size, int Count) {
    // The factor of 2 clears the half. With Size 3 and Count 6 the table is 0, 0, 1, 1, 2, 2; with
    // Size 5 and Count 2 it is 1, 3. As 2I + 1 stays below 2 x Count, no entry reaches Size.
    Table.resize(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Table[static_cast<std::size_t>(I)] = static_cast<int>(
            (2 * static_cast<std::int64_t>(I) + 1) * Size / (2 * static_cast<std::int64_t>(Count)));
}

} // namespace

void TNearestScaler::MakeTables(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight) {
    if (SourceWidth == FSourceWidth && SourceHeight == FSourceHeight && DestWidth == FDestWidth &&
        DestHeight == FDestHeight)
        return;
    CentreSamples(FColumns, SourceWidth, DestWidth);
    CentreSamples(FRows, SourceHeight, DestHeight);
    FSourceWidth = SourceWidth;
    FSourceHeight = SourceHeight;
    FDestWidth = DestWidth;
    FDestHeight = DestHeight;
}

void TNearestScaler::Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                           int SourceHeight, std::uint32_t* Target, int TargetStride,
                           int TargetWidth, int TargetHeight, const TRect& Dest,
                           std::uint32_t Opaque) {
    if (!Target || TargetWidth <= 0 || TargetHeight <= 0) return;
    const std::uint32_t Black = Opaque;

    // The part of the rectangle inside the target; none when there is no picture.
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    if (Source && SourceWidth > 0 && SourceHeight > 0 && Dest.Width() > 0 && Dest.Height() > 0) {
        MakeTables(SourceWidth, SourceHeight, Dest.Width(), Dest.Height());
        Left = std::max(Dest.Left, 0);
        Right = std::min(Dest.Right, TargetWidth);
        Top = std::max(Dest.Top, 0);
        Bottom = std::min(Dest.Bottom, TargetHeight);
        if (Left >= Right || Top >= Bottom) Left = Right = Top = Bottom = 0;
    }
    // At a scale of 1 across, each row is a straight copy.
    const bool Straight = Dest.Width() == SourceWidth && Opaque == 0;
    const std::size_t RowBytes = static_cast<std::size_t>(TargetWidth) * sizeof(std::uint32_t);

    int LastSourceRow = -1;
    const std::uint32_t* LastRow = nullptr;
    for (int Y = 0; Y < TargetHeight; ++Y) {
        std::uint32_t* Row = RowAt(Target, TargetStride, Y);
        if (Y < Top || Y >= Bottom) {
            std::fill(Row, Row + TargetWidth, Black);
            LastSourceRow = -1;
            continue;
        }
        const int SourceRow = FRows[static_cast<std::size_t>(Y - Dest.Top)];
        if (SourceRow == LastSourceRow) { // enlarged: the row above again
            std::memcpy(Row, LastRow, RowBytes);
            continue;
        }
        const std::uint32_t* From = RowAt(Source, SourceStride, SourceRow);
        std::fill(Row, Row + Left, Black);
        if (Straight) {
            std::memcpy(Row + Left, From + (Left - Dest.Left),
                        static_cast<std::size_t>(Right - Left) * sizeof(std::uint32_t));
        } else {
            const int* Column = FColumns.data() + (Left - Dest.Left);
            for (int X = Left; X < Right; ++X)
                Row[X] = From[Column[X - Left]] | Opaque;
        }
        std::fill(Row + Right, Row + TargetWidth, Black);
        LastSourceRow = SourceRow;
        LastRow = Row;
    }
}

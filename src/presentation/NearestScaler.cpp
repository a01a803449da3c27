#include "presentation/NearestScaler.h"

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
    Table.resize(static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Table[static_cast<std::size_t>(I)] = static_cast<int>(
            (2 * static_cast<std::int64_t>(I) + 1) * Size / (2 * static_cast<std::int64_t>(Count)));
}

// A source pixel as the target holds it.
inline std::uint32_t Converted(std::uint32_t Pixel, std::uint32_t Opaque, std::uint32_t*) {
    return Pixel | Opaque;
}
inline std::uint16_t Converted(std::uint32_t Pixel, std::uint32_t, std::uint16_t*) {
    return static_cast<std::uint16_t>(((Pixel >> 8) & 0xF800) | ((Pixel >> 5) & 0x07E0) |
                                      ((Pixel >> 3) & 0x001F));
}

// 8 bits to 10 by repeating the top two: 0 stays 0, 255 becomes 1023.
inline std::uint32_t TenBits(std::uint32_t Byte) {
    return Byte << 2 | Byte >> 6;
}
inline TPixel30 Converted(std::uint32_t Pixel, std::uint32_t, TPixel30*) {
    return {TenBits(Pixel >> 16 & 0xFF) << 20 | TenBits(Pixel >> 8 & 0xFF) << 10 |
            TenBits(Pixel & 0xFF)};
}

} // namespace

void TNearestScaler::MakeTables(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight) {
    if (SourceWidth == FSourceWidth && SourceHeight == FSourceHeight && DestWidth == FDestWidth &&
        DestHeight == FDestHeight)
        return;
    CentreSamples(FColumns, SourceWidth, DestWidth);
    CentreSamples(FRows, SourceHeight, DestHeight);
    FFirstColumns.resize(static_cast<std::size_t>(SourceWidth) + 1);
    int Column = 0;
    for (int S = 0; S <= SourceWidth; ++S) {
        while (Column < DestWidth && FColumns[static_cast<std::size_t>(Column)] < S)
            ++Column;
        FFirstColumns[static_cast<std::size_t>(S)] = Column;
    }
    FSourceWidth = SourceWidth;
    FSourceHeight = SourceHeight;
    FDestWidth = DestWidth;
    FDestHeight = DestHeight;
}

template <typename TPixel>
void TNearestScaler::ShowSpan(TPixel* Row, const std::uint32_t* From, int Left, int Right,
                              int DestLeft, bool Straight, std::uint32_t Opaque) const {
    if (Straight) { // at a scale of 1 across, a straight copy
        std::memcpy(Row + Left, From + (Left - DestLeft),
                    static_cast<std::size_t>(Right - Left) * sizeof(TPixel));
        return;
    }
    const int* Column = FColumns.data() + (Left - DestLeft);
    for (int X = Left; X < Right; ++X)
        Row[X] = Converted(From[Column[X - Left]], Opaque, Row);
}

void TNearestScaler::Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                           int SourceHeight, std::uint32_t* Target, int TargetStride,
                           int TargetWidth, int TargetHeight, const TRect& Dest,
                           std::uint32_t Opaque, const TPictureChanges& Changes) {
    ScaleInto(Source, SourceStride, SourceWidth, SourceHeight, Target, TargetStride, TargetWidth,
              TargetHeight, Dest, Opaque, Changes);
}

void TNearestScaler::Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                           int SourceHeight, std::uint16_t* Target, int TargetStride,
                           int TargetWidth, int TargetHeight, const TRect& Dest,
                           const TPictureChanges& Changes) {
    ScaleInto(Source, SourceStride, SourceWidth, SourceHeight, Target, TargetStride, TargetWidth,
              TargetHeight, Dest, 0, Changes);
}

void TNearestScaler::Scale(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                           int SourceHeight, TPixel30* Target, int TargetStride, int TargetWidth,
                           int TargetHeight, const TRect& Dest, const TPictureChanges& Changes) {
    ScaleInto(Source, SourceStride, SourceWidth, SourceHeight, Target, TargetStride, TargetWidth,
              TargetHeight, Dest, 0, Changes);
}

template <typename TPixel>
void TNearestScaler::ScaleInto(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                               int SourceHeight, TPixel* Target, int TargetStride, int TargetWidth,
                               int TargetHeight, const TRect& Dest, std::uint32_t Opaque,
                               const TPictureChanges& Changes) {
    FWritten.clear();
    if (!Target || TargetWidth <= 0 || TargetHeight <= 0) return;
    FWritten.reserve(MostWritten(TargetHeight)); // once for each size
    const TPixel Black = Converted(0, Opaque, Target);

    // The part of the rectangle inside the target; none when there is no picture.
    TRect Inside;
    if (Source && SourceWidth > 0 && SourceHeight > 0 && Dest.Width() > 0 && Dest.Height() > 0) {
        MakeTables(SourceWidth, SourceHeight, Dest.Width(), Dest.Height());
        Inside = {std::max(Dest.Left, 0), std::max(Dest.Top, 0), std::min(Dest.Right, TargetWidth),
                  std::min(Dest.Bottom, TargetHeight)};
        if (Inside.Width() <= 0 || Inside.Height() <= 0) Inside = {};
    }
    // Only a target of the source's own pixels takes them as they are.
    const bool Straight =
        Dest.Width() == SourceWidth && Opaque == 0 && std::is_same_v<TPixel, std::uint32_t>;
    if (Changes.Rows && Changes.ChunkWidth > 0 && Inside.Width() > 0 &&
        SourceWidth <= 64 * static_cast<std::int64_t>(Changes.ChunkWidth)) {
        ScaleChanges(Source, SourceStride, SourceWidth, Target, TargetStride, Dest, Inside,
                     Straight, Opaque, Changes);
        return;
    }

    const std::size_t RowBytes = static_cast<std::size_t>(TargetWidth) * sizeof(TPixel);
    int LastSourceRow = -1;
    const TPixel* LastRow = nullptr;
    for (int Y = 0; Y < TargetHeight; ++Y) {
        TPixel* Row = RowAt(Target, TargetStride, Y);
        if (Y < Inside.Top || Y >= Inside.Bottom) {
            std::fill(Row, Row + TargetWidth, Black);
            LastSourceRow = -1;
            continue;
        }
        const int SourceRow = FRows[static_cast<std::size_t>(Y - Dest.Top)];
        if (SourceRow == LastSourceRow) { // enlarged: the row above again
            std::memcpy(Row, LastRow, RowBytes);
            continue;
        }
        std::fill(Row, Row + Inside.Left, Black);
        ShowSpan(Row, RowAt(Source, SourceStride, SourceRow), Inside.Left, Inside.Right, Dest.Left,
                 Straight, Opaque);
        std::fill(Row + Inside.Right, Row + TargetWidth, Black);
        LastSourceRow = SourceRow;
        LastRow = Row;
    }
    FWritten.push_back({0, 0, TargetWidth, TargetHeight});
}

template <typename TPixel>
void TNearestScaler::ScaleChanges(const std::uint32_t* Source, int SourceStride, int SourceWidth,
                                  TPixel* Target, int TargetStride, const TRect& Dest,
                                  const TRect& Inside, bool Straight, std::uint32_t Opaque,
                                  const TPictureChanges& Changes) {
    // The first column of the rectangle showing source column S or beyond.
    const auto FirstColumn = [&](int Chunk) {
        const std::int64_t S = std::min<std::int64_t>(
            static_cast<std::int64_t>(Chunk) * Changes.ChunkWidth, SourceWidth);
        return Dest.Left + FFirstColumns[static_cast<std::size_t>(S)];
    };
    int Band = -1;
    for (int Y = Inside.Top; Y < Inside.Bottom; ++Y) {
        const int SourceRow = FRows[static_cast<std::size_t>(Y - Dest.Top)];
        const std::uint64_t Word = Changes.Rows[SourceRow];
        if (!Word) continue;
        TPixel* Row = RowAt(Target, TargetStride, Y);
        const std::uint32_t* From = RowAt(Source, SourceStride, SourceRow);
        int RowLeft = Inside.Right, RowRight = Inside.Left;
        ForEachRun(Word, [&](int First, int End) {
            const int Left = std::max(FirstColumn(First), Inside.Left);
            const int Right = std::min(FirstColumn(End), Inside.Right);
            if (Left >= Right) return;
            // At a scale of 1 the target holds the last picture's very pixels:
            // a span drawn again the same (most of a stage) stays as it is.
            if (Straight &&
                std::memcmp(Row + Left, From + (Left - Dest.Left),
                            static_cast<std::size_t>(Right - Left) * sizeof(TPixel)) == 0)
                return;
            ShowSpan(Row, From, Left, Right, Dest.Left, Straight, Opaque);
            RowLeft = std::min(RowLeft, Left);
            RowRight = std::max(RowRight, Right);
        });
        if (RowLeft >= RowRight) continue;
        if (Y / BandRows != Band) {
            Band = Y / BandRows;
            FWritten.push_back({RowLeft, Y, RowRight, Y + 1});
            continue;
        }
        TRect& Last = FWritten.back();
        Last.Left = std::min(Last.Left, RowLeft);
        Last.Right = std::max(Last.Right, RowRight);
        Last.Bottom = Y + 1;
    }
}

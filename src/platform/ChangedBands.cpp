#include "platform/ChangedBands.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint32_t* RowAt(const std::uint32_t* First, int Stride, int Y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(First) +
                                                  static_cast<std::ptrdiff_t>(Y) * Stride);
}

} // namespace

std::span<const TRect> TChangedBands::Find(const std::uint32_t* Pixels, int Stride, int Width,
                                           int Height, const TPictureChanges& Changes) {
    FBands.clear();
    if (!Pixels || Width <= 0 || Height <= 0 || Stride < Width * 4) {
        FPixels = nullptr;
        return {};
    }
    const std::size_t Row = static_cast<std::size_t>(Width);
    if (Width != FWidth || Height != FHeight) {
        FShown.assign(Row * static_cast<std::size_t>(Height), 0);
        FBands.reserve(static_cast<std::size_t>(Height / BandRows + 1));
        FWidth = Width;
        FHeight = Height;
        FPixels = nullptr;
    }
    const bool Whole = Pixels != FPixels || !Changes.Rows || Changes.ChunkWidth <= 0 ||
                       Width > 64 * static_cast<std::int64_t>(Changes.ChunkWidth);
    FPixels = Pixels;
    if (Whole) {
        for (int Y = 0; Y < Height; ++Y)
            std::memcpy(FShown.data() + Row * static_cast<std::size_t>(Y), RowAt(Pixels, Stride, Y),
                        Row * sizeof(std::uint32_t));
        FBands.push_back({0, 0, Width, Height});
        return FBands;
    }

    for (int Top = 0; Top < Height; Top += BandRows) {
        TRect Band{Width, Height, 0, 0}; // empty until a row differs
        for (int Y = Top; Y < std::min(Top + BandRows, Height); ++Y) {
            const std::uint32_t* From = RowAt(Pixels, Stride, Y);
            std::uint32_t* Shown = FShown.data() + Row * static_cast<std::size_t>(Y);
            ForEachRun(Changes.Rows[Y], [&](int First, int End) {
                for (int Chunk = First; Chunk < End; ++Chunk) {
                    const int Left = Chunk * Changes.ChunkWidth;
                    if (Left >= Width) return;
                    const int Right = std::min(Left + Changes.ChunkWidth, Width);
                    const std::size_t Bytes = static_cast<std::size_t>(Right - Left) * 4;
                    if (std::memcmp(Shown + Left, From + Left, Bytes) == 0) continue;
                    std::memcpy(Shown + Left, From + Left, Bytes);
                    Band = {std::min(Band.Left, Left), std::min(Band.Top, Y),
                            std::max(Band.Right, Right), Y + 1};
                }
            });
        }
        if (Band.Left >= Band.Right) continue;
        if (!FBands.empty() && FBands.back().Bottom == Band.Top) {
            TRect& Last = FBands.back();
            Last = {std::min(Last.Left, Band.Left), Last.Top, std::max(Last.Right, Band.Right),
                    Band.Bottom};
        } else {
            FBands.push_back(Band);
        }
    }
    return FBands;
}

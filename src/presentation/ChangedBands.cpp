#include "presentation/ChangedBands.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint32_t* RowAt(const std::uint32_t* First, int Stride, int Y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(First) +
                                                  static_cast<std::ptrdiff_t>(Y) * Stride);
}

} // namespace

bool TChangedBands::Take(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                         bool KeepCopy) {
    FBands.clear();
    if (!Pixels || Width <= 0 || Height <= 0 || Stride < Width * 4) {
        FPixels = nullptr;
        return false;
    }
    const std::size_t Copy =
        KeepCopy ? static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) : 0;
    if (Width != FWidth || Height != FHeight || FShown.size() != Copy) {
        FShown.assign(Copy, 0);
        // At most one rectangle for each run of chunks in each band.
        FBands.reserve(static_cast<std::size_t>(Height / BandRows + 1) * 32);
        FWidth = Width;
        FHeight = Height;
        FPixels = nullptr;
    }
    return true;
}

bool TChangedBands::GoesWhole(const std::uint32_t* Pixels, int Width,
                              const TPictureChanges& Changes) {
    const bool Whole = Pixels != FPixels || !Changes.Rows || Changes.ChunkWidth <= 0 ||
                       Width > 64 * static_cast<std::int64_t>(Changes.ChunkWidth);
    FPixels = Pixels;
    if (Whole) FBands.push_back({0, 0, Width, FHeight});
    return Whole;
}

std::span<const TRect> TChangedBands::Marked(const std::uint32_t* Pixels, int Stride, int Width,
                                             int Height, const TPictureChanges& Changes) {
    if (!Take(Pixels, Stride, Width, Height, false)) return {};
    if (GoesWhole(Pixels, Width, Changes)) return FBands;
    for (int Top = 0; Top < Height; Top += BandRows) {
        const int Bottom = std::min(Top + BandRows, Height);
        std::uint64_t Band = 0;
        for (int Y = Top; Y < Bottom; ++Y)
            Band |= Changes.Rows[Y];
        ForEachRun(Band, [&](int First, int End) {
            const int Left = std::min(First * Changes.ChunkWidth, Width);
            const int Right = std::min(End * Changes.ChunkWidth, Width);
            if (Left < Right) FBands.push_back({Left, Top, Right, Bottom});
        });
    }
    return FBands;
}

std::span<const TRect> TChangedBands::Find(const std::uint32_t* Pixels, int Stride, int Width,
                                           int Height, const TPictureChanges& Changes) {
    if (!Take(Pixels, Stride, Width, Height, true)) return {};
    const std::size_t Row = static_cast<std::size_t>(Width);
    if (GoesWhole(Pixels, Width, Changes)) {
        for (int Y = 0; Y < Height; ++Y)
            std::memcpy(FShown.data() + Row * static_cast<std::size_t>(Y), RowAt(Pixels, Stride, Y),
                        Row * sizeof(std::uint32_t));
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

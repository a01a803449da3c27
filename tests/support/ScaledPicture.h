// A 1024 x 768 test picture whose every pixel names its own column and row,
// and a check that a scaled copy of it shows, in each pixel of the
// destination rectangle, the source pixel under that pixel's centre, and
// black outside.
#pragma once

#include "presentation/Rect.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

constexpr int PictureW = 1024, PictureH = 768;

// Never black: the top colour bit is always set.
constexpr std::uint32_t NamedPixel(int X, int Y) {
    return 0x00800000u | static_cast<std::uint32_t>(Y) << 10 | static_cast<std::uint32_t>(X);
}

inline std::vector<std::uint32_t> NamedPicture() {
    std::vector<std::uint32_t> Pixels(PictureW * PictureH);
    for (int Y = 0; Y < PictureH; ++Y)
        for (int X = 0; X < PictureW; ++X)
            Pixels[static_cast<std::size_t>(Y * PictureW + X)] = NamedPixel(X, Y);
    return Pixels;
}

// Source pixel Index of Size spans [Index, Index + 1) x Span / Size of the
// destination; does it hold the centre of destination pixel At?
inline bool UnderCentre(int Index, int Size, int At, int Span) {
    // All doubled, to stay in whole numbers: 2 x Index x Span <= (2 x At + 1) x Size < ...
    const std::int64_t Centre = (2 * static_cast<std::int64_t>(At) + 1) * Size;
    return 2 * static_cast<std::int64_t>(Index) * Span <= Centre &&
           Centre < 2 * (static_cast<std::int64_t>(Index) + 1) * Span;
}

// Empty when Pixels (Width x Height, Stride bytes per row, the top byte
// ignored) is NamedPicture scaled into Dest; else the first wrong pixel.
inline std::string ScaledPictureFault(const std::uint32_t* Pixels, int Stride, int Width,
                                      int Height, const TRect& Dest) {
    for (int Y = 0; Y < Height; ++Y) {
        const auto* Row =
            reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(Pixels) +
                                                   static_cast<std::ptrdiff_t>(Y) * Stride);
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t P = Row[X] & 0xFFFFFF;
            const bool Inside =
                X >= Dest.Left && X < Dest.Right && Y >= Dest.Top && Y < Dest.Bottom;
            const std::string Where = "at " + std::to_string(X) + "," + std::to_string(Y);
            if (!Inside) {
                if (P != 0) return "not black outside the picture " + Where;
                continue;
            }
            if (!(P & 0x800000)) return "black inside the picture " + Where;
            const int SourceX = static_cast<int>(P & 0x3FF),
                      SourceY = static_cast<int>(P >> 10 & 0x3FF);
            if (!UnderCentre(SourceX, PictureW, X - Dest.Left, Dest.Width()) ||
                !UnderCentre(SourceY, PictureH, Y - Dest.Top, Dest.Height()))
                return "source pixel " + std::to_string(SourceX) + "," + std::to_string(SourceY) +
                       " does not lie under the centre " + Where;
        }
    }
    return {};
}

// The built-in segment font: every character is a set of up to 13 straight
// segments in a cell 1 unit wide and 2 high, scaled by Size (the cell width in
// pixels); the full stop and the copyright sign have shapes of their own. Text
// is UTF-16, one character per code unit; a to z draw as A to Z, and characters
// the font lacks draw nothing but still advance one cell. X is the left edge of
// the first cell, Y the top of the text. Lines are single-pass, 2 px wide.
#pragma once

#include "base/Color.h"

#include <array>
#include <cstdint>
#include <string_view>

class TCanvas;

// One segment in glyph units, drawn from (X1, Y1) to (X2, Y2).
struct TGlyphSegment {
    double X1, Y1, X2, Y2;
};

constexpr int SegmentCount = 13;
extern const std::array<TGlyphSegment, SegmentCount> SegmentTable;

// Bit i set: segment i is drawn. 0 for characters without segments (and for
// the full stop and the copyright sign, which are drawn by their own shapes).
std::uint16_t GlyphMask(char16_t C);

// Span of the cells in pixels, without the gap after the last; 0 when empty.
double TextWidth(std::u16string_view Text, double Size);

void DrawText(TCanvas& Canvas, std::u16string_view Text, double X, double Y, double Size,
              TColor Color);

// A one-pixel shadow fringe left and right of the text, no vertical offset.
void DrawTextShadow(TCanvas& Canvas, std::u16string_view Text, double X, double Y, double Size,
                    TColor ShadowColor, TColor TextColor);

// Centred on the 1024 px play picture, whatever the canvas size; X not rounded.
void DrawTextCentered(TCanvas& Canvas, std::u16string_view Text, double Y, double Size,
                      TColor Color);
void DrawTextShadowCentered(TCanvas& Canvas, std::u16string_view Text, double Y, double Size,
                            TColor ShadowColor, TColor TextColor);

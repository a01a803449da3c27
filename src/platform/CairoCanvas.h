// The canvas of the play picture: a TCanvas over a cairo image surface of
// 32-bit pixels (the top byte unused, then red, green, blue from high to low:
// the layout SDL calls RGB888). cairo only holds the pixels and writes PNGs;
// the drawing is our own aliased scanline rasteriser writing the memory
// directly, one span of 32-bit stores per row (cairo's stroker cost a few
// microseconds and a malloc per line, and a frame has a thousand lines).
//
// Pixel (X, Y) is the square [X, X+1) x [Y, Y+1) and is drawn when its centre
// lies strictly inside the shape. A whole-pixel coordinate names the pixel's
// centre for odd pen widths and its top-left corner for even ones, so that a
// horizontal or vertical line of width W covers exactly W rows or columns.
// - A line of width W is a capsule: every point within W/2 of the segment,
//   which gives round ends; a line of length 0 is a dot of diameter W.
// - An ellipse is inscribed in its box, passing through the end points' pixels
//   in odd widths; its outline is the band of width W around the curve (exact
//   for circles, the band between the two ellipses W/2 inside and outside for
//   others). A solid brush fills the inside first.
// Everything is clipped to the picture; nothing allocates after construction.
#pragma once

#include "platform/Canvas.h"

#include <cstdint>
#include <memory>

class TCairoCanvas final : public TCanvas {
public:
    explicit TCairoCanvas(int AWidth = 1024, int AHeight = 768);
    ~TCairoCanvas() override;
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    void SetPenColor(TColor Color) override;
    void SetPenWidth(int Width) override; // below 1 draws 1 px wide
    void SetBrushColor(TColor Color) override;
    void SetBrushStyle(TBrushStyle Style) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void FillRect(int X1, int Y1, int X2, int Y2) override;
    void SetPixel(int X, int Y, TColor Color) override; // outside the picture: ignored

    // The pixels, Height() rows of Stride() bytes; null when the surface could
    // not be made (then Width() and Height() are 0).
    const std::uint32_t* Data();
    int Stride() const;
    int Width() const;
    int Height() const;

    bool WritePng(const char* Path);

    // The pixel as a TColor ($00BBGGRR); black outside the picture.
    TColor ReadPixel(int X, int Y);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The canvas of the play picture: a TCanvas that owns its 32-bit pixels (the
// top byte unused, then red, green, blue from high to low: the layout SDL
// calls RGB888 and a Windows DIB calls 32-bit BGRX; in the web build the
// page canvas's R, G, B, A bytes instead, as Changes says), drawn by our own aliased
// scanline rasteriser, one span of 32-bit stores per row. It is the same code
// on every system: a backend only shows the pixels, and TPicture writes them
// as a PNG where a tool needs a file.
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
// The canvas keeps account of the chunks of each row it writes: filling the
// whole picture with the colour it was last filled with rewrites only those,
// and a display can take only those changed since the picture was last shown.
#pragma once

#include "presentation/Canvas.h"
#include "presentation/PictureChanges.h"

#include <cstdint>
#include <memory>

class TPixelCanvas final : public TCanvas {
public:
    explicit TPixelCanvas(int AWidth = 1024, int AHeight = 768);
    ~TPixelCanvas() override;
    TPixelCanvas(const TPixelCanvas&) = delete;
    TPixelCanvas& operator=(const TPixelCanvas&) = delete;

    void SetPenColor(TColor Color) override;
    void SetPenWidth(int Width) override; // below 1 draws 1 px wide
    void SetBrushColor(TColor Color) override;
    void SetBrushStyle(TBrushStyle Style) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void FillRect(int X1, int Y1, int X2, int Y2) override;
    void SetPixel(int X, int Y, TColor Color) override; // outside the picture: ignored

    // The pixels, Height() rows of Stride() bytes; null for a size that is not
    // a picture's (then Width() and Height() are 0).
    const std::uint32_t* Data() const;
    int Stride() const;
    int Width() const;
    int Height() const;

    // The pixel as a TColor ($00BBGGRR); black outside the picture.
    TColor ReadPixel(int X, int Y) const;

    // What may have changed since ForgetChanges was last called (everything,
    // before it ever was): for a display that shows only that.
    TPictureChanges Changes() const;
    void ForgetChanges();

private:
    void FillWhole(std::uint32_t Pixel);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The canvas of the play picture: a TCanvas over a cairo image surface of
// 32-bit pixels (the top byte unused, then red, green, blue from high to low:
// the layout SDL calls RGB888). Lines are aliased with round caps and joins; a
// whole-pixel coordinate means the pixel's centre, so odd widths centre on it.
//
// Consecutive lines with the same pen are gathered into one path and stroked
// once, when the pen changes, a line comes close to one already gathered, or
// any other operation comes; gathering changes no pixel, it only saves
// strokes. Rectangle fills and single pixels write the surface memory
// directly. Data(), ReadPixel() and WritePng() see everything drawn so far.
// No cairo type shows here.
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

    // Draws whatever is still gathered and makes the pixels current in memory.
    void Flush();

    // The pixels after a flush, Height() rows of Stride() bytes; null when the
    // surface could not be made (then Width() and Height() are 0).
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

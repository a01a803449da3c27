// The drawing surface the renderer needs, and nothing more: a pen (colour and
// width) for lines with round ends, an unfilled-or-filled ellipse, a brush for
// rectangle fills, and single pixels. Coordinates are whole pixels: callers round
// when they draw. The real one is TPixelCanvas; tests record the calls.
#pragma once

#include "base/Color.h"

enum TBrushStyle : unsigned char { bsSolid, bsClear };

class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void SetPenColor(TColor Color) = 0;
    virtual void SetPenWidth(int Width) = 0;
    virtual void SetBrushColor(TColor Color) = 0;
    virtual void SetBrushStyle(TBrushStyle Style) = 0;

    // A line from the pen position to (X, Y) in the pen's colour and width,
    // with round ends; the pen position moves to (X, Y).
    virtual void MoveTo(int X, int Y) = 0;
    virtual void LineTo(int X, int Y) = 0;

    // Outline of the ellipse inscribed in the box, in the pen; filled with the
    // brush colour only when the brush style is solid.
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;

    // Fills [X1, X2) x [Y1, Y2) with the brush colour, whatever the brush style.
    virtual void FillRect(int X1, int Y1, int X2, int Y2) = 0;

    virtual void SetPixel(int X, int Y, TColor Color) = 0;
};

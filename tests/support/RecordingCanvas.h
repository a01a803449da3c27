// A canvas that draws nothing and records every drawing call with the pen and
// brush in force at that moment, so a test can assert exact lines, colours,
// widths and their order. LineTo records the segment from the pen position.
#pragma once

#include "presentation/Canvas.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

enum class TCanvasOp { MoveTo, LineTo, Ellipse, FillRect, SetPixel };

struct TCanvasCall {
    TCanvasOp Op;
    int X1, Y1, X2, Y2; // LineTo: from the pen position to (X2, Y2); MoveTo, SetPixel: (X1, Y1)
    TColor PenColor;
    int PenWidth;
    TColor BrushColor;
    TBrushStyle BrushStyle;
    TColor PixelColor; // SetPixel only
};

// One drawn line with its pen: what most tests compare.
struct TLine {
    int X1, Y1, X2, Y2;
    TColor Color;
    int Width;
    friend bool operator==(const TLine&, const TLine&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const TLine& L) {
        return Out << "(" << L.X1 << "," << L.Y1 << ")-(" << L.X2 << "," << L.Y2 << ") #"
                   << std::hex << L.Color << std::dec << " w" << L.Width;
    }
};

struct TPixel {
    int X, Y;
    TColor Color;
    friend bool operator==(const TPixel&, const TPixel&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const TPixel& P) {
        return Out << "(" << P.X << "," << P.Y << ") #" << std::hex << P.Color << std::dec;
    }
};

class TRecordingCanvas final : public TCanvas {
public:
    std::vector<TCanvasCall> Calls;

    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;

    void SetPenColor(TColor Color) override { PenColor = Color; }
    void SetPenWidth(int Width) override { PenWidth = Width; }
    void SetBrushColor(TColor Color) override { BrushColor = Color; }
    void SetBrushStyle(TBrushStyle Style) override { BrushStyle = Style; }

    void MoveTo(int X, int Y) override {
        Record(TCanvasOp::MoveTo, X, Y, X, Y);
        FPenX = X;
        FPenY = Y;
    }
    void LineTo(int X, int Y) override {
        Record(TCanvasOp::LineTo, FPenX, FPenY, X, Y);
        FPenX = X;
        FPenY = Y;
    }
    void Ellipse(int X1, int Y1, int X2, int Y2) override {
        Record(TCanvasOp::Ellipse, X1, Y1, X2, Y2);
    }
    void FillRect(int X1, int Y1, int X2, int Y2) override {
        Record(TCanvasOp::FillRect, X1, Y1, X2, Y2);
    }
    void SetPixel(int X, int Y, TColor Color) override {
        Record(TCanvasOp::SetPixel, X, Y, X, Y, Color);
    }

    std::vector<TLine> Lines() const {
        std::vector<TLine> Result;
        for (const TCanvasCall& C : Calls)
            if (C.Op == TCanvasOp::LineTo)
                Result.push_back({C.X1, C.Y1, C.X2, C.Y2, C.PenColor, C.PenWidth});
        return Result;
    }

    std::vector<TPixel> Pixels() const {
        std::vector<TPixel> Result;
        for (const TCanvasCall& C : Calls)
            if (C.Op == TCanvasOp::SetPixel) Result.push_back({C.X1, C.Y1, C.PixelColor});
        return Result;
    }

    std::vector<TCanvasCall> Only(TCanvasOp Op) const {
        std::vector<TCanvasCall> Result;
        std::copy_if(Calls.begin(), Calls.end(), std::back_inserter(Result),
                     [Op](const TCanvasCall& C) { return C.Op == Op; });
        return Result;
    }

    // Whether any line was drawn in this pen colour.
    bool HasLineIn(TColor Color) const {
        return std::any_of(Calls.begin(), Calls.end(), [Color](const TCanvasCall& C) {
            return C.Op == TCanvasOp::LineTo && C.PenColor == Color;
        });
    }

    void Clear() { Calls.clear(); }

private:
    void Record(TCanvasOp Op, int X1, int Y1, int X2, int Y2, TColor Pixel = 0) {
        Calls.push_back({Op, X1, Y1, X2, Y2, PenColor, PenWidth, BrushColor, BrushStyle, Pixel});
    }

    int FPenX = 0, FPenY = 0;
};

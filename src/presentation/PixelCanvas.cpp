#include "presentation/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
#if GORVALD_PIXELS_RGBA
// The web build draws in the order of the page's canvas, R, G, B, A bytes: a
// TColor with an opaque alpha on top, so the page takes the pixels as they are.
constexpr bool PixelsRgba = true;
std::uint32_t ToPixel(TColor C) {
    return 0xFF000000u | C;
}
TColor FromPixel(std::uint32_t P) {
    return P & 0xFFFFFFu;
}
#else
// A TColor keeps red in its low byte; the surface keeps it in the third.
constexpr bool PixelsRgba = false;
std::uint32_t ToPixel(TColor C) {
    return (C & 0xFFu) << 16 | (C & 0xFF00u) | (C >> 16 & 0xFFu);
}
TColor FromPixel(std::uint32_t P) {
    return MakeColor(P >> 16 & 0xFF, P >> 8 & 0xFF, P & 0xFF);
}
#endif

// Where a whole-pixel coordinate lies for a pen: on the pixel's centre for odd
// widths, on its corner for even ones, so that the band of a horizontal or
// vertical line ends half a pixel clear of the nearest centres on both sides.
double PenOffset(int Width) {
    return Width % 2 ? 0.5 : 0.0;
}

constexpr double None = std::numeric_limits<double>::infinity();

// The surface memory, and the spans the shapes are made of.
struct TRaster {
    std::uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    int Stride = 0; // bytes
    // For each row, the chunks of 2^ChunkShift pixels written: since the
    // whole picture was last filled with one colour (Drawn), and since the
    // picture was last shown (Changed).
    std::uint64_t* Drawn = nullptr;
    std::uint64_t* Changed = nullptr;
    int ChunkShift = 0;

    std::uint64_t AllChunks() const { return ChunkBits(0, (Width - 1) >> ChunkShift); }

    void Mark(int Y, int First, int Last) const {
        const std::uint64_t Bits = ChunkBits(First >> ChunkShift, Last >> ChunkShift);
        Drawn[Y] |= Bits;
        Changed[Y] |= Bits;
    }

    std::uint32_t* Row(int Y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(Pixels) +
                                                static_cast<std::ptrdiff_t>(Y) * Stride);
    }

    // The cells of a row or column, 0 to Size - 1, whose centres lie strictly
    // between Low and High; none when First > Last.
    static void Centres(double Low, double High, int Size, int& First, int& Last) {
        // Clamped first, so that far-away shapes convert to int safely; then
        // the first centre past Low and the last one short of High, by
        // truncating numbers that are positive (cheaper than floor and ceil).
        Low = std::clamp(Low, -0.5, Size + 1.5);
        High = std::clamp(High, -0.5, Size + 1.5);
        First = std::max(static_cast<int>(Low + 1.5) - 1, 0);
        Last = std::min(Size + 1 - static_cast<int>(Size + 2.5 - High), Size - 1);
    }

    void Fill(int Y, int First, int Last, std::uint32_t Pixel) const {
        if (First > Last) return;
        Mark(Y, First, Last);
        std::uint32_t* const R = Row(Y);
        for (int X = First; X <= Last; ++X)
            R[X] = Pixel;
    }

    // Row Y's pixels whose centres lie strictly between Left and Right.
    void Span(int Y, double Left, double Right, std::uint32_t Pixel) const {
        int First, Last;
        Centres(Left, Right, Width, First, Last);
        Fill(Y, First, Last, Pixel);
    }

    // Every pixel whose centre lies closer than Radius to the segment from A
    // to B. Each row of the capsule is one interval (it is convex): the union
    // of the rows of the two end discs and of the band along the segment.
    void Capsule(double Ax, double Ay, double Bx, double By, double Radius,
                 std::uint32_t Pixel) const {
        if (By < Ay) {
            std::swap(Ax, Bx);
            std::swap(Ay, By);
        }
        const double R2 = Radius * Radius;
        int First, Last;
        Centres(Ay - Radius, By + Radius, Height, First, Last);
        if (Ay == By) {
            // Level, or a dot: the discs widen the band by the same amount.
            const double Left = std::min(Ax, Bx), Right = std::max(Ax, Bx);
            for (int Y = First; Y <= Last; ++Y) {
                const double Cy = Y + 0.5 - Ay;
                if (const double H2 = R2 - Cy * Cy; H2 > 0) {
                    const double H = std::sqrt(H2);
                    Span(Y, Left - H, Right + H, Pixel);
                }
            }
            return;
        }
        if (Ax == Bx) {
            // Upright: one span between the ends, the discs beyond them.
            int BandFirst, BandLast;
            Centres(Ax - Radius, Ax + Radius, Width, BandFirst, BandLast);
            for (int Y = First; Y <= Last; ++Y) {
                const double Yc = Y + 0.5;
                if (Ay < Yc && Yc < By) {
                    Fill(Y, BandFirst, BandLast, Pixel);
                } else {
                    const double Cy = Yc < By ? Yc - Ay : Yc - By; // the nearer end
                    if (const double H2 = R2 - Cy * Cy; H2 > 0) {
                        const double H = std::sqrt(H2);
                        Span(Y, Ax - H, Ax + H, Pixel);
                    }
                }
            }
            return;
        }
        // On the row whose centre line lies Cy below A, a point x of the band
        // projects inside the segment, 0 < (P - A).D < |D|^2, for x - Ax
        // between -Cy Dy/Dx and that plus |D|^2/Dx; and lies closer than
        // Radius to its line, |(P - A) x D| < Radius |D|, for x - Ax within
        // Radius |D|/Dy of Cy Dx/Dy (Dy > 0 here, and Dx is not 0).
        const double Dx = Bx - Ax, Dy = By - Ay;
        const double Length2 = Dx * Dx + Dy * Dy;
        const double Across = -Dy / Dx, Ends = Length2 / Dx;
        const double Near = std::min(Ends, 0.0), Far = std::max(Ends, 0.0);
        const double Lean = Dx / Dy, Half = Radius * std::sqrt(Length2) / Dy;
        for (int Y = First; Y <= Last; ++Y) {
            const double Cy = Y + 0.5 - Ay, CyB = Y + 0.5 - By;
            const double Low = std::max(Cy * Across + Near, Cy * Lean - Half);
            const double High = std::min(Cy * Across + Far, Cy * Lean + Half);
            double Left = Ax + Low, Right = Ax + High;
            if (!(Low < High)) Left = None, Right = -None;
            if (const double H2 = R2 - Cy * Cy; H2 > 0) {
                const double H = std::sqrt(H2);
                Left = std::min(Left, Ax - H);
                Right = std::max(Right, Ax + H);
            }
            if (const double H2 = R2 - CyB * CyB; H2 > 0) {
                const double H = std::sqrt(H2);
                Left = std::min(Left, Bx - H);
                Right = std::max(Right, Bx + H);
            }
            Span(Y, Left, Right, Pixel);
        }
    }

    // The pixels whose centres lie strictly inside the ellipse with centre
    // (Cx, Cy) and radii Rx, Ry, and outside the one with radii Ix, Iy (none
    // when either is not positive).
    void EllipseBand(double Cx, double Cy, double Rx, double Ry, double Ix, double Iy,
                     std::uint32_t Pixel) const {
        if (!(Rx > 0 && Ry > 0)) return;
        const bool Hole = Ix > 0 && Iy > 0;
        int First, Last;
        Centres(Cy - Ry, Cy + Ry, Height, First, Last);
        for (int Y = First; Y <= Last; ++Y) {
            const double Dy = Y + 0.5 - Cy;
            const double Outer = 1 - (Dy / Ry) * (Dy / Ry);
            if (!(Outer > 0)) continue;
            const double Ho = Rx * std::sqrt(Outer);
            const double Inner = Hole ? 1 - (Dy / Iy) * (Dy / Iy) : 0;
            if (Inner > 0) {
                const double Hi = Ix * std::sqrt(Inner);
                Span(Y, Cx - Ho, Cx - Hi, Pixel);
                Span(Y, Cx + Hi, Cx + Ho, Pixel);
            } else {
                Span(Y, Cx - Ho, Cx + Ho, Pixel);
            }
        }
    }
};
} // namespace

struct TPixelCanvas::TImpl {
    std::vector<std::uint32_t> Memory; // the pixels, made once at construction
    std::vector<std::uint64_t> Drawn, Changed;
    TRaster Raster; // empty when the size is not a picture's
    // What every pixel outside the Drawn chunks holds.
    std::uint32_t Background = 0;

    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    int PenX = 0, PenY = 0;

    // The line from (X1, Y1) to (X2, Y2) in the pen.
    void Line(int X1, int Y1, int X2, int Y2) const {
        const double O = PenOffset(PenWidth);
        Raster.Capsule(X1 + O, Y1 + O, X2 + O, Y2 + O, PenWidth / 2.0, ToPixel(PenColor));
    }
};

TPixelCanvas::TPixelCanvas(int AWidth, int AHeight) : FImpl(std::make_unique<TImpl>()) {
    // Beyond this a side is no picture of ours, and the byte stride would overflow.
    constexpr int MaxSide = 1 << 15;
    if (AWidth <= 0 || AHeight <= 0 || AWidth > MaxSide || AHeight > MaxSide) return;
    TImpl& I = *FImpl;
    I.Background = ToPixel(clBlack);
    I.Memory.assign(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight),
                    I.Background);
    TRaster& R = I.Raster;
    R.Pixels = I.Memory.data();
    R.Width = AWidth;
    R.Height = AHeight;
    R.Stride = AWidth * static_cast<int>(sizeof(std::uint32_t));
    // Chunks of a power of two pixels, at most 64 of them across.
    while ((64 << R.ChunkShift) < AWidth)
        ++R.ChunkShift;
    I.Drawn.assign(static_cast<std::size_t>(AHeight), 0);
    I.Changed.assign(static_cast<std::size_t>(AHeight), R.AllChunks());
    R.Drawn = I.Drawn.data();
    R.Changed = I.Changed.data();
}

TPixelCanvas::~TPixelCanvas() = default;

void TPixelCanvas::SetPenColor(TColor Color) {
    FImpl->PenColor = Color;
}
void TPixelCanvas::SetPenWidth(int Width) {
    FImpl->PenWidth = std::max(Width, 1);
}
void TPixelCanvas::SetBrushColor(TColor Color) {
    FImpl->BrushColor = Color;
}
void TPixelCanvas::SetBrushStyle(TBrushStyle Style) {
    FImpl->BrushStyle = Style;
}

void TPixelCanvas::MoveTo(int X, int Y) {
    FImpl->PenX = X;
    FImpl->PenY = Y;
}

void TPixelCanvas::LineTo(int X, int Y) {
    TImpl& I = *FImpl;
    I.Line(I.PenX, I.PenY, X, Y);
    I.PenX = X;
    I.PenY = Y;
}

void TPixelCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    const TImpl& I = *FImpl;
    // In doubles: the sums of far-away ints would overflow.
    const double Rx = std::abs(double(X2) - X1) / 2, Ry = std::abs(double(Y2) - Y1) / 2;
    if (Rx == 0 || Ry == 0) {
        // A flat box: the ellipse is the line across it.
        I.Line(X1, Y1, X2, Y2);
        return;
    }
    const double O = PenOffset(I.PenWidth);
    const double Cx = (double(X1) + X2) / 2 + O, Cy = (double(Y1) + Y2) / 2 + O;
    if (I.BrushStyle == bsSolid) I.Raster.EllipseBand(Cx, Cy, Rx, Ry, 0, 0, ToPixel(I.BrushColor));
    const double Half = I.PenWidth / 2.0;
    I.Raster.EllipseBand(Cx, Cy, Rx + Half, Ry + Half, Rx - Half, Ry - Half, ToPixel(I.PenColor));
}

void TPixelCanvas::FillRect(int X1, int Y1, int X2, int Y2) {
    const TRaster& R = FImpl->Raster;
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, R.Width);
    Y2 = std::min(Y2, R.Height);
    if (X1 >= X2 || Y1 >= Y2) return;
    const std::uint32_t Pixel = ToPixel(FImpl->BrushColor);
    if (X1 == 0 && Y1 == 0 && X2 == R.Width && Y2 == R.Height) {
        FillWhole(Pixel);
        return;
    }
    for (int Y = Y1; Y < Y2; ++Y)
        R.Fill(Y, X1, X2 - 1, Pixel);
}

void TPixelCanvas::FillWhole(std::uint32_t Pixel) {
    TImpl& I = *FImpl;
    const TRaster& R = I.Raster;
    if (Pixel != I.Background) {
        std::fill(I.Memory.begin(), I.Memory.end(), Pixel);
        std::fill(I.Changed.begin(), I.Changed.end(), R.AllChunks());
        std::fill(I.Drawn.begin(), I.Drawn.end(), 0);
        I.Background = Pixel;
        return;
    }
    // Everything else already holds this colour: only the chunks drawn on
    // since need it again, a small part of a picture that is mostly black.
    for (int Y = 0; Y < R.Height; ++Y) {
        std::uint32_t* const Row = R.Row(Y);
        ForEachRun(R.Drawn[Y], [&](int First, int End) {
            std::fill(Row + (First << R.ChunkShift), Row + std::min(End << R.ChunkShift, R.Width),
                      Pixel);
        });
        R.Changed[Y] |= R.Drawn[Y];
        R.Drawn[Y] = 0;
    }
}

void TPixelCanvas::SetPixel(int X, int Y, TColor Color) {
    const TRaster& R = FImpl->Raster;
    if (X < 0 || Y < 0 || X >= R.Width || Y >= R.Height) return;
    R.Fill(Y, X, X, ToPixel(Color));
}

TPictureChanges TPixelCanvas::Changes() const {
    const TRaster& R = FImpl->Raster;
    if (!R.Pixels) return {};
    return {R.Changed, 1 << R.ChunkShift, PixelsRgba};
}

void TPixelCanvas::ForgetChanges() {
    std::fill(FImpl->Changed.begin(), FImpl->Changed.end(), 0);
}

const std::uint32_t* TPixelCanvas::Data() const {
    return FImpl->Raster.Pixels;
}

int TPixelCanvas::Stride() const {
    return FImpl->Raster.Stride;
}
int TPixelCanvas::Width() const {
    return FImpl->Raster.Width;
}
int TPixelCanvas::Height() const {
    return FImpl->Raster.Height;
}

TColor TPixelCanvas::ReadPixel(int X, int Y) const {
    const TRaster& R = FImpl->Raster;
    if (X < 0 || Y < 0 || X >= R.Width || Y >= R.Height) return clBlack;
    return FromPixel(R.Row(Y)[X]);
}

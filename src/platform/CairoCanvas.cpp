#include "platform/CairoCanvas.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {
// A TColor keeps red in its low byte; the surface keeps it in the third.
std::uint32_t ToPixel(TColor C) {
    return (C & 0xFFu) << 16 | (C & 0xFF00u) | (C >> 16 & 0xFFu);
}
TColor FromPixel(std::uint32_t P) {
    return MakeColor(P >> 16 & 0xFF, P >> 8 & 0xFF, P & 0xFF);
}

void SetSource(cairo_t* Cr, TColor C) {
    cairo_set_source_rgb(Cr, RedOf(C) / 255.0, GreenOf(C) / 255.0, BlueOf(C) / 255.0);
}

// Whole-pixel coordinates name pixel centres.
constexpr double Centre = 0.5;
} // namespace

struct TCairoCanvas::TImpl {
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    std::uint32_t* Pixels = nullptr; // null when the surface could not be made
    int Width = 0, Height = 0;
    int Stride = 0; // bytes

    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    int PenX = 0, PenY = 0;

    // Lines gathered but not yet stroked, all drawn with this one pen, each
    // with the box that holds it and a margin. cairo's aliased scan converter
    // closes a gap of one pixel between two spans of the same path, so lines
    // stroked together only draw as they would alone while their boxes stay
    // apart; a line that comes near one already gathered waits for the stroke.
    struct TBox {
        int X1, Y1, X2, Y2;
        bool Meets(const TBox& B) const {
            return X1 <= B.X2 && B.X1 <= X2 && Y1 <= B.Y2 && B.Y1 <= Y2;
        }
    };
    static constexpr int MaxGathered = 32;
    std::array<TBox, MaxGathered> Gathered{};
    int GatheredCount = 0;
    bool PathPending = false;
    TColor PathColor = clBlack;
    int PathWidth = 1;

    bool NearGathered(const TBox& Box) const {
        for (int N = 0; N < GatheredCount; ++N)
            if (Gathered[N].Meets(Box)) return true;
        return false;
    }

    // The memory protocol of an image surface: flush cairo's drawing before
    // touching the pixels, and mark them dirty before cairo draws again.
    bool CairoDrew = false;
    bool MemoryTouched = false;

    void BeforeCairo() {
        if (MemoryTouched) {
            cairo_surface_mark_dirty(Surface);
            MemoryTouched = false;
        }
        CairoDrew = true;
    }

    void StrokePath() {
        if (!PathPending) return;
        PathPending = false;
        GatheredCount = 0;
        BeforeCairo();
        SetSource(Cr, PathColor);
        cairo_set_line_width(Cr, PathWidth);
        cairo_stroke(Cr);
    }

    // Returns the row-major pixels, ready to be written; null if there are none.
    std::uint32_t* BeforeMemory() {
        StrokePath();
        if (CairoDrew) {
            cairo_surface_flush(Surface);
            CairoDrew = false;
        }
        MemoryTouched = true;
        return Pixels;
    }

    std::uint32_t* Row(int Y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(Pixels) +
                                                static_cast<std::ptrdiff_t>(Y) * Stride);
    }

    void Flush() {
        StrokePath();
        if (MemoryTouched) {
            cairo_surface_mark_dirty(Surface);
            MemoryTouched = false;
        }
        if (CairoDrew) {
            cairo_surface_flush(Surface);
            CairoDrew = false;
        }
    }
};

TCairoCanvas::TCairoCanvas(int AWidth, int AHeight) : FImpl(std::make_unique<TImpl>()) {
    TImpl& I = *FImpl;
    I.Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, AWidth, AHeight);
    I.Cr = cairo_create(I.Surface);
    if (cairo_surface_status(I.Surface) == CAIRO_STATUS_SUCCESS &&
        cairo_status(I.Cr) == CAIRO_STATUS_SUCCESS) {
        I.Pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(I.Surface));
        I.Width = cairo_image_surface_get_width(I.Surface);
        I.Height = cairo_image_surface_get_height(I.Surface);
        I.Stride = cairo_image_surface_get_stride(I.Surface);
    }
    if (!I.Pixels) I.Width = I.Height = I.Stride = 0;
    cairo_set_antialias(I.Cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(I.Cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(I.Cr, CAIRO_LINE_JOIN_ROUND);
}

TCairoCanvas::~TCairoCanvas() {
    cairo_destroy(FImpl->Cr);
    cairo_surface_destroy(FImpl->Surface);
}

void TCairoCanvas::SetPenColor(TColor Color) {
    FImpl->PenColor = Color;
}
void TCairoCanvas::SetPenWidth(int Width) {
    FImpl->PenWidth = std::max(Width, 1);
}
void TCairoCanvas::SetBrushColor(TColor Color) {
    FImpl->BrushColor = Color;
}
void TCairoCanvas::SetBrushStyle(TBrushStyle Style) {
    FImpl->BrushStyle = Style;
}

void TCairoCanvas::MoveTo(int X, int Y) {
    FImpl->PenX = X;
    FImpl->PenY = Y;
}

void TCairoCanvas::LineTo(int X, int Y) {
    TImpl& I = *FImpl;
    // Half the pen for the round ends, and room enough that no one-pixel gap
    // can open between this line and a gathered one.
    const int Reach = (I.PenWidth + 1) / 2 + 1;
    const TImpl::TBox Box = {std::min(I.PenX, X) - Reach, std::min(I.PenY, Y) - Reach,
                             std::max(I.PenX, X) + Reach, std::max(I.PenY, Y) + Reach};
    if (I.PathPending && (I.PenColor != I.PathColor || I.PenWidth != I.PathWidth ||
                          I.GatheredCount == TImpl::MaxGathered || I.NearGathered(Box)))
        I.StrokePath();
    // Each line its own subpath: round caps at both ends, exactly as if stroked alone.
    cairo_move_to(I.Cr, I.PenX + Centre, I.PenY + Centre);
    cairo_line_to(I.Cr, X + Centre, Y + Centre);
    I.Gathered[I.GatheredCount++] = Box;
    I.PathPending = true;
    I.PathColor = I.PenColor;
    I.PathWidth = I.PenWidth;
    I.PenX = X;
    I.PenY = Y;
}

void TCairoCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    TImpl& I = *FImpl;
    I.StrokePath();
    I.BeforeCairo();
    const double Rx = std::abs(X2 - X1) / 2.0, Ry = std::abs(Y2 - Y1) / 2.0;
    if (Rx > 0 && Ry > 0) {
        // Scale a unit circle, but stroke after restoring, so the pen stays round.
        cairo_save(I.Cr);
        cairo_translate(I.Cr, (X1 + X2) / 2.0 + Centre, (Y1 + Y2) / 2.0 + Centre);
        cairo_scale(I.Cr, Rx, Ry);
        cairo_new_sub_path(I.Cr);
        cairo_arc(I.Cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_close_path(I.Cr);
        cairo_restore(I.Cr);
    } else {
        // A flat box: the ellipse is the line across it (a singular scale would
        // put cairo into its error state for good).
        cairo_move_to(I.Cr, X1 + Centre, Y1 + Centre);
        cairo_line_to(I.Cr, X2 + Centre, Y2 + Centre);
    }
    if (I.BrushStyle == bsSolid) {
        SetSource(I.Cr, I.BrushColor);
        cairo_fill_preserve(I.Cr);
    }
    SetSource(I.Cr, I.PenColor);
    cairo_set_line_width(I.Cr, I.PenWidth);
    cairo_stroke(I.Cr);
}

void TCairoCanvas::FillRect(int X1, int Y1, int X2, int Y2) {
    TImpl& I = *FImpl;
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, I.Width);
    Y2 = std::min(Y2, I.Height);
    if (X1 >= X2 || Y1 >= Y2) return;
    if (!I.BeforeMemory()) return;
    const std::uint32_t Pixel = ToPixel(I.BrushColor);
    if (Pixel == 0 && X1 == 0 && X2 == I.Width) {
        // Clearing whole rows to black: one memset, padding included.
        std::memset(I.Row(Y1), 0, static_cast<std::size_t>(Y2 - Y1) * I.Stride);
        return;
    }
    for (int Y = Y1; Y < Y2; ++Y)
        std::fill(I.Row(Y) + X1, I.Row(Y) + X2, Pixel);
}

void TCairoCanvas::SetPixel(int X, int Y, TColor Color) {
    TImpl& I = *FImpl;
    if (X < 0 || Y < 0 || X >= I.Width || Y >= I.Height) return;
    if (!I.BeforeMemory()) return;
    I.Row(Y)[X] = ToPixel(Color);
}

void TCairoCanvas::Flush() {
    FImpl->Flush();
}

const std::uint32_t* TCairoCanvas::Data() {
    FImpl->Flush();
    return FImpl->Pixels;
}

int TCairoCanvas::Stride() const {
    return FImpl->Stride;
}
int TCairoCanvas::Width() const {
    return FImpl->Width;
}
int TCairoCanvas::Height() const {
    return FImpl->Height;
}

bool TCairoCanvas::WritePng(const char* Path) {
    FImpl->Flush();
    return FImpl->Pixels &&
           cairo_surface_write_to_png(FImpl->Surface, Path) == CAIRO_STATUS_SUCCESS;
}

TColor TCairoCanvas::ReadPixel(int X, int Y) {
    TImpl& I = *FImpl;
    I.Flush();
    if (X < 0 || Y < 0 || X >= I.Width || Y >= I.Height) return clBlack;
    return FromPixel(I.Row(Y)[X]);
}

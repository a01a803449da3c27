#include "render/Strokes.h"

#include "presentation/Canvas.h"
#include "render/Round.h"

namespace {
// Each end is rounded by itself, so lines given the same end point meet on the same pixel.
void Line(TCanvas& Canvas, double X1, double Y1, double X2, double Y2) {
    Canvas.MoveTo(Rnd(X1), Rnd(Y1));
    Canvas.LineTo(Rnd(X2), Rnd(Y2));
}

constexpr double RailDepth = 11;    // bottom rail below the top rail
constexpr double MinBraced = 16;    // girders this short or shorter are not braced
constexpr double BraceSpacing = 18; // about one diagonal per this many pixels
} // namespace

void DrawStroke(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                TColor CoreColor, int Width) {
    // The wide edge pass must come first, or it would bury the core. Width 2 gives a 5 px line
    // under a 2 px one.
    Canvas.SetPenColor(EdgeColor);
    Canvas.SetPenWidth(Width + 3);
    Line(Canvas, X1, Y1, X2, Y2);
    Canvas.SetPenColor(CoreColor);
    Canvas.SetPenWidth(Width);
    Line(Canvas, X1, Y1, X2, Y2);
}

void DrawFrameRect(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                   TColor CoreColor, int Width) {
    DrawStroke(Canvas, X1, Y1, X2, Y1, EdgeColor, CoreColor, Width);
    DrawStroke(Canvas, X2, Y1, X2, Y2, EdgeColor, CoreColor, Width);
    DrawStroke(Canvas, X2, Y2, X1, Y2, EdgeColor, CoreColor, Width);
    DrawStroke(Canvas, X1, Y2, X1, Y1, EdgeColor, CoreColor, Width);
}

void DrawGirder(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                TColor CoreColor) {
    DrawStroke(Canvas, X1, Y1, X2, Y2, EdgeColor, CoreColor, 2);
    DrawStroke(Canvas, X1, Y1 + RailDepth, X2, Y2 + RailDepth, EdgeColor, CoreColor, 1);

    const double L = X2 - X1;
    // Written as a negation so that NaN and a girder running right to left also end here.
    if (!(L > MinBraced)) return;
    int N = Rnd(L / BraceSpacing);
    // Lengths under 27 px round to one diagonal and are raised to two, so the bracing goes down
    // and comes back up. A length of 100 gives 6, each about 16.7 px wide.
    if (N < 2) N = 2;
    const double Dx = L / N;
    const double Dy = (Y2 - Y1) / N;

    Canvas.SetPenColor(CoreColor);
    Canvas.SetPenWidth(1);
    for (int I = 0; I < N; ++I) {
        // Computed from I, not summed up, so rounding errors do not build up along the girder.
        const double Xa = X1 + I * Dx;
        const double Ya = Y1 + I * Dy;
        const double Xb = Xa + Dx;
        const double Yb = Ya + Dy;
        // Each diagonal starts where the last one ended. An odd N finishes on the bottom rail.
        if (I % 2 == 0)
            Line(Canvas, Xa, Ya, Xb, Yb + RailDepth); // down from the top rail
        else
            Line(Canvas, Xa, Ya + RailDepth, Xb, Yb); // back up to it
    }
}

// The outlined stroke every line of the play field is made of, and the two
// shapes built from it. A stroke is a line drawn twice along the same path:
// first 3 px wider in the dark edge colour, then at Width in the bright core
// colour, which leaves a 1.5 px rim on either side. Coordinates are Double
// pixels, rounded (Rnd) per end point as each line is drawn. The pen keeps the
// colour and width of the last pass. None of these keep any state.
#pragma once

#include "base/Color.h"

class TCanvas;

void DrawStroke(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                TColor CoreColor, int Width);

// Outline of the axis-aligned rectangle with corners (X1, Y1) and (X2, Y2):
// top, right, bottom, left, each edge finished before the next, so a later
// edge's rim covers the earlier edge's core at the shared corner. Not filled.
void DrawFrameRect(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                   TColor CoreColor, int Width);

// A girder whose top edge runs from (X1, Y1) to (X2, Y2): a top rail of width
// 2, a bottom rail of width 1 eleven pixels straight below, and between them a
// zig-zag of plain 1 px core-colour diagonals (none when X2 - X1 <= 16).
void DrawGirder(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TColor EdgeColor,
                TColor CoreColor);

#include "render/Sprites.h"

#include "presentation/Canvas.h"
#include "render/Font.h"
#include "render/Round.h"
#include "render/Strokes.h"

#include <cmath>

namespace {
// An edge colour and the core colour drawn over it.
struct TPair {
    // The order matters in the brace lists below: edge first, then core. Both have the same type,
    // so a swap would compile and turn the outline inside out.
    TColor Edge, Core;
};

// Width is that of the core; the edge pass adds its own 3 px.
void Stroke(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TPair P, int Width) {
    DrawStroke(Canvas, X1, Y1, X2, Y2, P.Edge, P.Core, Width);
}
void Frame(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, TPair P, int Width) {
    DrawFrameRect(Canvas, X1, Y1, X2, Y2, P.Edge, P.Core, Width);
}
void Pixel(TCanvas& Canvas, double X, double Y, TColor Color) {
    Canvas.SetPixel(Rnd(X), Rnd(Y), Color);
}
} // namespace

void DrawOilDrum(TCanvas& Canvas, double X, double Y, double GameTime) {
    constexpr TColor Rim = 0x00A04B0F;
    constexpr TColor Flame = 0x000A28B4;
    // F swings between -4 and 4, about three times a second.
    const double F = 4 * std::sin(18 * GameTime); // the two flame tips move against each other

    Frame(Canvas, X - 14, Y - 34, X + 14, Y, {Rim, 0x00FFC350}, 2);
    Stroke(Canvas, X - 14, Y - 23, X + 14, Y - 23, {Rim, 0x00FFE182}, 1);
    Stroke(Canvas, X - 14, Y - 11, X + 14, Y - 11, {Rim, 0x00FFE182}, 1);
    // At size 5 the label is 10 px high, from Y - 21 to Y - 11, which puts it between the two
    // hoops.
    DrawText(Canvas, u"OIL", X - 10, Y - 21, 5, clWhite);
    // Four strokes run end to end from the left foot of the flame to the right one. With F = 4 the
    // left tip is at Y - 54 and the right at Y - 48, while the dip at Y - 38 stays put. Both
    // strokes at a tip must use the same expression, or the flame comes apart.
    Stroke(Canvas, X - 10, Y - 35, X - 5, Y - 50 - F, {Flame, 0x0028BEFF}, 2);
    Stroke(Canvas, X - 5, Y - 50 - F, X, Y - 38, {Flame, 0x001E6EFF}, 2);
    Stroke(Canvas, X, Y - 38, X + 6, Y - 52 + F, {Flame, 0x0046DCFF}, 2);
    Stroke(Canvas, X + 6, Y - 52 + F, X + 11, Y - 35, {Flame, 0x001E6EFF}, 2);
}

void DrawGorvald(TCanvas& Canvas, double X, double Y, bool Falling, double GameTime) {
    constexpr TPair Fur = {0x000F3791, 0x003282F5};
    constexpr TPair Skin = {0x002D5582, 0x0082B9EB};

    if (Falling) {
        Frame(Canvas, X - 26, Y - 56, X + 26, Y - 18, Fur, 2);
        Frame(Canvas, X - 16, Y - 18, X + 16, Y, Fur, 2);
        Stroke(Canvas, X - 26, Y - 50, X - 44, Y - 72, Fur, 2);
        Stroke(Canvas, X + 26, Y - 50, X + 44, Y - 72, Fur, 2);
        return;
    }

    const double S = 4 * std::sin(7 * GameTime); // the hands beat against each other
    // The legs come before the body, whose frame then covers their upper ends.
    Stroke(Canvas, X - 16, Y - 20, X - 24, Y, Fur, 3);
    Stroke(Canvas, X - 24, Y, X - 12, Y, Fur, 2);
    Stroke(Canvas, X + 16, Y - 20, X + 24, Y, Fur, 3);
    Stroke(Canvas, X + 24, Y, X + 12, Y, Fur, 2);
    Frame(Canvas, X - 28, Y - 56, X + 28, Y - 18, Fur, 2);
    Frame(Canvas, X - 16, Y - 48, X + 16, Y - 24, Skin, 1);
    Frame(Canvas, X - 16, Y - 74, X + 16, Y - 56, Fur, 2);
    Frame(Canvas, X - 11, Y - 66, X + 11, Y - 57, Skin, 1);
    Pixel(Canvas, X - 6, Y - 70, clWhite);
    Pixel(Canvas, X + 6, Y - 70, clWhite);
    Stroke(Canvas, X - 28, Y - 52, X - 42, Y - 36, Fur, 3);
    // Only the hand end of the forearm moves; the elbow is fixed. With S = 4 this hand is at Y -
    // 38 and the other at Y - 46.
    Stroke(Canvas, X - 42, Y - 36, X - 20, Y - 42 + S, Fur, 3);
    Stroke(Canvas, X + 28, Y - 52, X + 42, Y - 36, Fur, 3);
    Stroke(Canvas, X + 42, Y - 36, X + 20, Y - 42 - S, Fur, 3);
}

void DrawVelka(TCanvas& Canvas, double X, double Y, double GameTime) {
    constexpr TPair Dress = {0x006E1E96, 0x00D782FF};
    constexpr TPair Hair = {0x001478A0, 0x005AE6FF};
    constexpr TPair Arms = {0x006E1E96, 0x00E1AFFF};
    const double W = 5 * std::sin(9 * GameTime);

    Stroke(Canvas, X - 9, Y - 4, X + 9, Y - 4, Dress, 2);
    Stroke(Canvas, X - 9, Y - 4, X - 5, Y - 20, Dress, 2);
    Stroke(Canvas, X + 9, Y - 4, X + 5, Y - 20, Dress, 2);
    Stroke(Canvas, X - 5, Y - 20, X + 5, Y - 20, Dress, 2);
    Frame(Canvas, X - 5, Y - 30, X + 5, Y - 21, Hair, 2);
    // Shoulders stay fixed while the hands move up to 5 px in opposite directions, so one arm
    // rises as the other drops.
    Stroke(Canvas, X - 5, Y - 18, X - 14, Y - 26 + W, Arms, 1);
    Stroke(Canvas, X + 5, Y - 18, X + 14, Y - 26 - W, Arms, 1);
    // Hidden for the first 45 % of each 1/1.2 s blink period.
    if (Frac(1.2 * GameTime) > 0.45) DrawText(Canvas, u"HELP!", X + 18, Y - 36, 7.5, 0x00E6AAFF);
}

void DrawPlayer(TCanvas& Canvas, const TPlayerPose& Pose, double GameTime) {
    const double X = Pose.X, Y = Pose.Y;
    const int Facing = Pose.Facing;
    constexpr TPair Blue = {0x00AF5019, 0x00FFC35F};
    constexpr TPair Red = {0x001919A0, 0x005555FF};
    constexpr TPair Face = {0x003C6496, 0x0096C8FF};
    constexpr TPair Handle = {0x00146496, 0x005AE1FF};

    // Climbing is tested first, so a climber keeps the climbing swing whatever OnGround says. In
    // the air the legs hold a fixed spread; on the ground they move only above a speed of 10, in
    // either direction.
    double Swing; // how far the feet spread (negative: the legs cross)
    if (Pose.Climbing)
        Swing = 4 * std::sin(2 * Pose.WalkAnim);
    else if (!Pose.OnGround)
        Swing = 6;
    else if (std::fabs(Pose.PVX) > 10)
        Swing = 6 * std::sin(2 * Pose.WalkAnim);
    else
        Swing = 0;

    // The feet stand at 4 + Swing on either side of X: 10 px out at Swing 6, 4 px at rest, and 2
    // px past the centre at -6, where the legs cross.
    Stroke(Canvas, X - 3, Y - 11, X - 4 - Swing, Y, Blue, 2);
    Stroke(Canvas, X + 3, Y - 11, X + 4 + Swing, Y, Blue, 2);
    Frame(Canvas, X - 6, Y - 22, X + 6, Y - 11, Red, 2);
    Stroke(Canvas, X - 4, Y - 21, X - 4, Y - 12, Blue, 1);
    Stroke(Canvas, X + 4, Y - 21, X + 4, Y - 12, Blue, 1);
    Frame(Canvas, X - 5, Y - 31, X + 5, Y - 23, Face, 2);
    Stroke(Canvas, X - 6, Y - 31, X + 6 + 4 * Facing, Y - 31, Red, 2); // the cap's peak leads

    if (Pose.HammerTimer > 0) {
        // Struck down in front for half of each swing, raised overhead for the other.
        const bool Struck = std::sin(20 * GameTime) > 0;
        // The end of the handle. Struck, it is 24 px ahead on the side Facing gives; raised, it is
        // straight above X, so the direction does not matter.
        const double Hx = Struck ? X + 24 * Facing : X;
        const double Hy = Struck ? Y - 14 : Y - 44;
        Stroke(Canvas, X, Y - 18, Hx, Hy, Handle, 2);
        Frame(Canvas, Hx - 7, Hy - 7, Hx + 7, Hy + 7, Red, 2);
    } else {
        // The reach runs from 4 to 10 px as Swing goes from -6 to 6. It stays positive, so the
        // hand is always on the side he faces.
        Stroke(Canvas, X, Y - 20, X + (0.5 * Swing + 7) * Facing, Y - 14, Red, 2);
    }
}

void DrawLadder(TCanvas& Canvas, double X, double Top, double Bottom) {
    constexpr TPair Rail = {0x0082550F, 0x00FFD750};
    Stroke(Canvas, X - 10, Top, X - 10, Bottom, Rail, 1);
    Stroke(Canvas, X + 10, Top, X + 10, Bottom, Rail, 1);
    // Rungs are counted from Top and stop short of the lowest 4 px. From 100 to 160 they lie at
    // 110, 124, 138 and 152; a ladder of 14 px or less gets none.
    for (double Y = Top + 10; Y < Bottom - 4; Y += 14)
        Stroke(Canvas, X - 10, Y, X + 10, Y, Rail, 1);
}

void DrawHammer(TCanvas& Canvas, double X, double Y) {
    Stroke(Canvas, X, Y - 12, X, Y + 10, {0x00145A8C, 0x0050D7FF}, 2);
    Frame(Canvas, X - 8, Y - 16, X + 8, Y - 8, {0x001E1E96, 0x005A6EFF}, 2);
}

void DrawBarrel(TCanvas& Canvas, bool Blue, double X, double Y, double Spin, bool OnLadder) {
    const TPair P = Blue ? TPair{0x00AF5514, 0x00FFDC5F} : TPair{0x000F509B, 0x0041B4FF};
    const TPair White = {P.Edge, clWhite};

    if (OnLadder) {
        Frame(Canvas, X - 13, Y - 16, X + 13, Y - 2, P, 2);
        Stroke(Canvas, X - 6, Y - 16, X - 6, Y - 2, White, 1);
        Stroke(Canvas, X + 6, Y - 16, X + 6, Y - 2, White, 1);
        return;
    }

    // The box is rounded once and used for both passes, so the core ring lies exactly on the edge
    // ring.
    const int Left = Rnd(X - 11), Top = Rnd(Y - 22), Right = Rnd(X + 11), Bottom = Rnd(Y);
    // With a clear brush the ellipse is not filled, and what lies behind shows through the ring.
    Canvas.SetBrushStyle(bsClear);
    Canvas.SetPenColor(P.Edge);
    Canvas.SetPenWidth(4);
    Canvas.Ellipse(Left, Top, Right, Bottom);
    Canvas.SetPenColor(P.Core);
    Canvas.SetPenWidth(2);
    Canvas.Ellipse(Left, Top, Right, Bottom);
    // Half the spoke is 8 px, inside the ring's radius of 11. Spin 0 lays it level; as y grows
    // downwards, a rising Spin turns it clockwise.
    const double Cx = 8 * std::cos(Spin), Sy = 8 * std::sin(Spin);
    Stroke(Canvas, X - Cx, Y - 11 - Sy, X + Cx, Y - 11 + Sy, White, 1);
}

void DrawFireball(TCanvas& Canvas, double X, double Y, double Phase) {
    constexpr TColor Edge = 0x000A1EAF;
    const double F = 3 * std::sin(2 * Phase);

    // The six strokes close on their starting point. F moves the three upper left corners,
    // neighbours in opposite directions, while the base and right side stay still. The sine of
    // twice the phase repeats after every pi.
    Stroke(Canvas, X - 9, Y - 4, X - 11, Y - 14 + F, {Edge, 0x00286EFF}, 2);
    Stroke(Canvas, X - 11, Y - 14 + F, X - 3, Y - 21 - F, {Edge, 0x003CC8FF}, 2);
    Stroke(Canvas, X - 3, Y - 21 - F, X + 4, Y - 22 + F, {Edge, 0x0050DCFF}, 2);
    Stroke(Canvas, X + 4, Y - 22 + F, X + 11, Y - 13, {Edge, 0x00286EFF}, 2);
    Stroke(Canvas, X + 11, Y - 13, X + 8, Y - 3, {Edge, 0x001E5AFF}, 2);
    Stroke(Canvas, X + 8, Y - 3, X - 9, Y - 4, {Edge, 0x001E5AFF}, 2);
    Pixel(Canvas, X - 3, Y - 11, clWhite);
    Pixel(Canvas, X + 3, Y - 11, clWhite);
}

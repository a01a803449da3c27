/*
 * Draws small pictures on in-memory canvases and checks single pixels, mostly through ReadPixel
 * and in one test through the raw surface words as well. Each test makes its own canvases, so no
 * drawing state passes between tests, but within a test the pen, the brush and the pixels already
 * drawn carry over to later calls. Lines may be gathered before they reach the surface, and the
 * checks require that no later drawing or reading can tell. The last tests cover bad coordinates,
 * a PNG file and a canvas without a surface.
 */
#include "platform/CairoCanvas.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {
constexpr TColor Red = 0x000000FF, Blue = 0x00FF0000, Green = 0x0000FF00;

// The top byte of a surface pixel is unused: cairo writes FF, a fill may write 00.
std::uint32_t RawPixel(TCairoCanvas& Canvas, int X, int Y) {
    const std::uint32_t* Data = Canvas.Data();
    // The stride counts bytes and may exceed four times the width, so the row offset comes from it
    // and not from Width().
    return Data[Y * (Canvas.Stride() / 4) + X] & 0x00FFFFFF;
}

// The pen colour and width stay set on the canvas after the call.
void Line(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, TColor Color, int Width) {
    Canvas.SetPenColor(Color);
    Canvas.SetPenWidth(Width);
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

TEST(CairoCanvasTest, ColoursLandInTheSurfaceBytes) {
    TCairoCanvas Canvas(64, 32);
    ASSERT_EQ(Canvas.Width(), 64);
    ASSERT_EQ(Canvas.Height(), 32);
    ASSERT_GE(Canvas.Stride(), 64 * 4);
    // A TColor keeps red low; the surface (RGB888) keeps it in the third byte.
    Canvas.SetPixel(1, 1, Red);
    // Both ends are the same point, which must still leave a dot.
    Line(Canvas, 5, 5, 5, 5, Blue, 3);
    // Red is 11, green 22 and blue 33 here, so the surface word reads 00112233.
    Canvas.SetBrushColor(0x00332211);
    // The right and bottom edges are excluded: pixels 10 and 11 are filled, and (11, 11) is the
    // last.
    Canvas.FillRect(10, 10, 12, 12);
    EXPECT_EQ(RawPixel(Canvas, 1, 1), 0x00FF0000u);
    EXPECT_EQ(RawPixel(Canvas, 5, 5), 0x000000FFu);
    EXPECT_EQ(RawPixel(Canvas, 10, 10), 0x00112233u);
    EXPECT_EQ(Canvas.ReadPixel(1, 1), Red);
    EXPECT_EQ(Canvas.ReadPixel(5, 5), Blue);
    EXPECT_EQ(Canvas.ReadPixel(11, 11), 0x00332211u);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), clBlack); // a new surface is black
}

TEST(CairoCanvasTest, LinesCoverWholePixelsCentredOnTheCoordinates) {
    TCairoCanvas Canvas(64, 64);
    Line(Canvas, 10, 10, 20, 10, Green, 1); // one pixel high, ends included
    for (int X = 10; X <= 20; ++X)
        EXPECT_EQ(Canvas.ReadPixel(X, 10), Green) << X;
    EXPECT_EQ(Canvas.ReadPixel(9, 10), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(21, 10), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(15, 9), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(15, 11), clBlack);

    Line(Canvas, 40, 20, 40, 50, Red, 5); // odd widths centre on the pixel
    for (int X = 38; X <= 42; ++X)
        EXPECT_EQ(Canvas.ReadPixel(X, 35), Red) << X;
    EXPECT_EQ(Canvas.ReadPixel(37, 35), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(43, 35), clBlack);
    // With width 5 the end has radius 2.5 around (40, 50): (40, 52) is 2 away and inside, (38, 52)
    // is about 2.83 away and outside.
    EXPECT_EQ(Canvas.ReadPixel(40, 52), Red); // the round end reaches past the last point
    EXPECT_EQ(Canvas.ReadPixel(40, 54), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(38, 52), clBlack); // ... but round, not square
}

// The same drawing, gathered into paths by the canvas or flushed after every line.
void DrawMixed(TCairoCanvas& Canvas, bool FlushEachLine) {
    const TColor Pens[] = {Red, Green, Blue, 0x00808080};
    // The fixed seed gives both canvases the same sequence; drawing it from a shared or random
    // source would make the comparison meaningless.
    unsigned Seed = 12345;
    auto Next = [&Seed](int Range) {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((Seed >> 16) % static_cast<unsigned>(Range));
    };
    for (int I = 0; I < 400; ++I) {
        // Runs of lines with one pen, crossing and overlapping, some of them dots.
        if (I % 7 == 0) {
            Canvas.SetPenColor(Pens[Next(4)]);
            Canvas.SetPenWidth(1 + Next(6));
        }
        Canvas.MoveTo(Next(200), Next(150));
        Canvas.LineTo(Next(200), Next(150));
        if (I % 3 == 0) Canvas.LineTo(Next(200), Next(150)); // a joined polyline
        if (I % 50 == 0) Canvas.SetPixel(Next(200), Next(150), 0x00FFFFFF);
        if (I % 90 == 0) {
            Canvas.SetBrushColor(0x00400040);
            Canvas.FillRect(Next(200), Next(150), Next(200), Next(150));
        }
        // The flush comes once per step, so a joined pair of lines is flushed together.
        if (FlushEachLine) Canvas.Flush();
    }
}

TEST(CairoCanvasTest, GatheringLinesChangesNoPixel) {
    TCairoCanvas Batched(200, 150), Single(200, 150);
    DrawMixed(Batched, false);
    DrawMixed(Single, true);
    const std::size_t Bytes = static_cast<std::size_t>(Batched.Stride()) * Batched.Height();
    // Step 399 sets a pen and draws two lines with no pixel, rectangle or flush after them on the
    // batched canvas, so Data() itself must bring gathered lines to the surface. The comparison
    // takes in the top bytes and any row padding too.
    EXPECT_EQ(std::memcmp(Batched.Data(), Single.Data(), Bytes), 0);

    std::size_t Lit = 0;
    for (int Y = 0; Y < 150; ++Y)
        for (int X = 0; X < 200; ++X)
            Lit += Batched.ReadPixel(X, Y) != clBlack;
    EXPECT_GT(Lit, 5000u); // the comparison saw a real drawing
}

TEST(CairoCanvasTest, OperationsKeepTheirOrder) {
    TCairoCanvas Canvas(32, 32);
    Line(Canvas, 2, 10, 30, 10, Red, 3); // still gathered when the pixel comes
    // The gathered line has to be drawn before this pixel is written, or its red would later cover
    // the green.
    Canvas.SetPixel(16, 10, Green);
    EXPECT_EQ(Canvas.ReadPixel(16, 10), Green);
    EXPECT_EQ(Canvas.ReadPixel(15, 10), Red);

    Canvas.SetPixel(16, 20, Green);
    Line(Canvas, 2, 20, 30, 20, Blue, 1); // drawn after the pixel, so over it
    // No flush was asked for: reading must also see a line that is still gathered.
    EXPECT_EQ(Canvas.ReadPixel(16, 20), Blue);

    Canvas.SetBrushColor(clBlack);
    Canvas.FillRect(0, 0, 32, 32);
    EXPECT_EQ(Canvas.ReadPixel(16, 10), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(16, 20), clBlack);
    Line(Canvas, 2, 5, 30, 5, Green, 1);
    EXPECT_EQ(Canvas.ReadPixel(16, 5), Green);
}

TEST(CairoCanvasTest, EllipseIsAnOutlineUnlessTheBrushIsSolid) {
    TCairoCanvas Canvas(64, 64);
    Canvas.SetBrushColor(Green);
    Canvas.SetBrushStyle(bsClear);
    Canvas.SetPenColor(Red);
    Canvas.SetPenWidth(2);
    Canvas.Ellipse(10, 10, 32, 32); // centre (21, 21), radius 11
    EXPECT_EQ(Canvas.ReadPixel(21, 21), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(21, 10), Red);
    EXPECT_EQ(Canvas.ReadPixel(21, 32), Red);
    EXPECT_EQ(Canvas.ReadPixel(10, 21), Red);
    EXPECT_EQ(Canvas.ReadPixel(32, 21), Red);
    // (12, 12) is about 12.7 from the centre, beyond the radius of 11 plus half the pen.
    EXPECT_EQ(Canvas.ReadPixel(12, 12), clBlack); // a circle, not a box

    // The green set before bsClear is still the brush colour and now fills the inside.
    Canvas.SetBrushStyle(bsSolid);
    Canvas.Ellipse(40, 40, 60, 50);
    EXPECT_EQ(Canvas.ReadPixel(50, 45), Green);
    EXPECT_EQ(Canvas.ReadPixel(50, 40), Red);
}

TEST(CairoCanvasTest, OutOfRangeAndDegenerateInputIsHarmless) {
    TCairoCanvas Canvas(16, 16);
    // Valid coordinates run from 0 to 15, so these three lie just outside the left, right and
    // bottom edges.
    Canvas.SetPixel(-1, 0, Red);
    Canvas.SetPixel(16, 0, Red);
    Canvas.SetPixel(0, 16, Red);
    Canvas.SetBrushColor(Red);
    Canvas.FillRect(-100, -100, 1, 1); // clipped to the one pixel (0, 0)
    Canvas.FillRect(10, 10, 5, 5);     // empty
    Canvas.SetPenColor(Blue);
    // With no width this becomes an upright stroke from y 5 to 9. It is checked at y 7 because the
    // green line below crosses it at y 8.
    Canvas.Ellipse(5, 5, 5, 9); // a flat box
    Canvas.SetPenWidth(0);
    // A pen width of 0 still draws a line one pixel high: row 8 is green and row 9 stays black.
    Line(Canvas, -1000000, 8, 1000000, 8, Green, 0);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), Red);
    EXPECT_EQ(Canvas.ReadPixel(1, 1), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(5, 7), Blue);
    EXPECT_EQ(Canvas.ReadPixel(12, 8), Green); // still drawing afterwards
    EXPECT_EQ(Canvas.ReadPixel(12, 9), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(-5, 3), clBlack);
}

TEST(CairoCanvasTest, WritesAPng) {
    TCairoCanvas Canvas(8, 8);
    Canvas.SetPixel(3, 3, Red);
    const std::string Path = ::testing::TempDir() + "cairo_canvas_test.png";
    ASSERT_TRUE(Canvas.WritePng(Path.c_str()));
    std::ifstream File(Path, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read; a file that did
    // not open gives an empty vector, which the size check stops before memcmp.
    const std::vector<char> Head((std::istreambuf_iterator<char>(File)), {});
    ASSERT_GE(Head.size(), 8u);
    EXPECT_EQ(std::memcmp(Head.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::remove(Path.c_str());
    EXPECT_FALSE(Canvas.WritePng("/nonexistent-dir/x.png"));
}

TEST(CairoCanvasTest, ASurfaceThatCannotBeMadeDrawsNothing) {
    // A negative width leaves no surface, so Data() is null and every call below must cope without
    // one.
    TCairoCanvas Canvas(-5, 10);
    EXPECT_EQ(Canvas.Width(), 0);
    EXPECT_EQ(Canvas.Data(), nullptr);
    Line(Canvas, 0, 0, 5, 5, Red, 2);
    Canvas.SetPixel(0, 0, Red);
    Canvas.FillRect(0, 0, 5, 5);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), clBlack);
}
} // namespace

#include "presentation/PixelCanvas.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
constexpr TColor Red = 0x000000FF, Blue = 0x00FF0000, Green = 0x0000FF00;

// The top byte of a surface pixel is unused.
std::uint32_t RawPixel(TPixelCanvas& Canvas, int X, int Y) {
    const std::uint32_t* Data = Canvas.Data();
    return Data[Y * (Canvas.Stride() / 4) + X] & 0x00FFFFFF;
}

void Line(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, TColor Color, int Width) {
    Canvas.SetPenColor(Color);
    Canvas.SetPenWidth(Width);
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

bool Lit(TPixelCanvas& Canvas, int X, int Y) {
    return Canvas.ReadPixel(X, Y) != clBlack;
}

int CountLit(TPixelCanvas& Canvas) {
    int Count = 0;
    for (int Y = 0; Y < Canvas.Height(); ++Y)
        for (int X = 0; X < Canvas.Width(); ++X)
            Count += Lit(Canvas, X, Y);
    return Count;
}

// The lit run through (X, Y) along one axis, as its first and last cell.
struct TRun {
    int First, Last;
    friend bool operator==(const TRun&, const TRun&) = default;
};
TRun RunDown(TPixelCanvas& Canvas, int X, int Y) {
    TRun Run{Y, Y};
    while (Lit(Canvas, X, Run.First - 1))
        --Run.First;
    while (Lit(Canvas, X, Run.Last + 1))
        ++Run.Last;
    return Run;
}
TRun RunAcross(TPixelCanvas& Canvas, int X, int Y) {
    TRun Run{X, X};
    while (Lit(Canvas, Run.First - 1, Y))
        --Run.First;
    while (Lit(Canvas, Run.Last + 1, Y))
        ++Run.Last;
    return Run;
}

TEST(PixelCanvasTest, ColoursLandInTheSurfaceBytes) {
    TPixelCanvas Canvas(64, 32);
    ASSERT_EQ(Canvas.Width(), 64);
    ASSERT_EQ(Canvas.Height(), 32);
    ASSERT_GE(Canvas.Stride(), 64 * 4);
    // A TColor keeps red low; the surface (RGB888) keeps it in the third byte.
    Canvas.SetPixel(1, 1, Red);
    Line(Canvas, 5, 5, 5, 5, Blue, 3);
    Canvas.SetBrushColor(0x00332211);
    Canvas.FillRect(10, 10, 12, 12);
    EXPECT_EQ(RawPixel(Canvas, 1, 1), 0x00FF0000u);
    EXPECT_EQ(RawPixel(Canvas, 5, 5), 0x000000FFu);
    EXPECT_EQ(RawPixel(Canvas, 10, 10), 0x00112233u);
    EXPECT_EQ(Canvas.ReadPixel(1, 1), Red);
    EXPECT_EQ(Canvas.ReadPixel(5, 5), Blue);
    EXPECT_EQ(Canvas.ReadPixel(11, 11), 0x00332211u);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), clBlack); // a new surface is black
}

TEST(PixelCanvasTest, LinesCoverWholePixelsCentredOnTheCoordinates) {
    TPixelCanvas Canvas(64, 64);
    Line(Canvas, 10, 10, 20, 10, Green, 1); // one pixel high, ends included
    EXPECT_EQ(RunAcross(Canvas, 15, 10), (TRun{10, 20}));
    EXPECT_EQ(RunDown(Canvas, 15, 10), (TRun{10, 10}));

    Line(Canvas, 40, 20, 40, 50, Red, 5); // odd widths centre on the pixel
    EXPECT_EQ(RunAcross(Canvas, 40, 35), (TRun{38, 42}));
    EXPECT_EQ(Canvas.ReadPixel(40, 52), Red); // the round end reaches past the last point
    EXPECT_EQ(Canvas.ReadPixel(40, 53), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(38, 52), clBlack); // ... but round, not square
}

// Odd widths centre on the pixel, even ones on its top-left corner: either
// way a level or upright line is exactly as many pixels across as it is wide.
TEST(PixelCanvasTest, LevelAndUprightLinesAreExactlyTheirWidthAcross) {
    const struct {
        int Width;
        TRun Across; // around 30
    } Cases[] = {{1, {30, 30}}, {2, {29, 30}}, {3, {29, 31}},
                 {4, {28, 31}}, {5, {28, 32}}, {6, {27, 32}}};
    for (const auto& Case : Cases) {
        TPixelCanvas Canvas(64, 64);
        Line(Canvas, 10, 30, 50, 30, Red, Case.Width);
        Line(Canvas, 30, 5, 30, 20, Red, Case.Width);
        Line(Canvas, 45, 50, 15, 50, Red, Case.Width); // drawn right to left
        EXPECT_EQ(RunDown(Canvas, 20, 30), Case.Across) << "level, width " << Case.Width;
        EXPECT_EQ(RunAcross(Canvas, 30, 12), Case.Across) << "upright, width " << Case.Width;
        EXPECT_EQ(RunDown(Canvas, 30, 50), (TRun{Case.Across.First + 20, Case.Across.Last + 20}))
            << "leftwards, width " << Case.Width;
    }
}

// Each end is a half disc of the pen's diameter around the end point, so a
// line L long and W wide covers L + W columns, and its ends narrow.
TEST(PixelCanvasTest, EndsAreRound) {
    const struct {
        int Width;
        TRun Along; // on the row of a line from (20, 30) to (40, 30)
    } Lines[] = {{1, {20, 40}}, {2, {19, 40}}, {3, {19, 41}}, {4, {18, 41}}, {5, {18, 42}}};
    for (const auto& Case : Lines) {
        TPixelCanvas Level(64, 64), Upright(64, 64), Up(64, 64);
        Line(Level, 20, 30, 40, 30, Red, Case.Width);
        Line(Upright, 30, 20, 30, 40, Red, Case.Width);
        Line(Up, 30, 40, 30, 20, Red, Case.Width);
        EXPECT_EQ(RunAcross(Level, 30, 30), Case.Along) << "width " << Case.Width;
        EXPECT_EQ(RunDown(Upright, 30, 30), Case.Along) << "width " << Case.Width;
        EXPECT_EQ(RunDown(Up, 30, 30), Case.Along) << "width " << Case.Width;
    }
    const struct {
        int Width, X;
        TRun Down; // at column X of the same line
    } Columns[] = {{5, 40, {28, 32}}, {5, 41, {28, 32}}, {5, 42, {29, 31}}, {5, 18, {29, 31}},
                   {4, 40, {28, 31}}, {4, 41, {29, 30}}, {4, 18, {29, 30}}, {4, 19, {28, 31}}};
    for (const auto& Case : Columns) {
        TPixelCanvas Canvas(64, 64);
        Line(Canvas, 20, 30, 40, 30, Red, Case.Width);
        EXPECT_EQ(RunDown(Canvas, Case.X, 30), Case.Down)
            << "width " << Case.Width << " column " << Case.X;
    }
}

TEST(PixelCanvasTest, AZeroLengthLineIsADotOfThePensDiameter) {
    // A 1 px dot is its pixel; wider ones are discs: 3 x 3, 4 x 4 and 5 x 5
    // squares without the corners that lie outside the circle.
    const struct {
        int Width, Pixels;
        TRun Across;
    } Cases[] = {{1, 1, {8, 8}}, {2, 4, {7, 8}}, {3, 9, {7, 9}}, {4, 12, {6, 9}}, {5, 21, {6, 10}}};
    for (const auto& Case : Cases) {
        TPixelCanvas Canvas(16, 16);
        Line(Canvas, 8, 8, 8, 8, Green, Case.Width);
        EXPECT_EQ(CountLit(Canvas), Case.Pixels) << Case.Width;
        EXPECT_EQ(RunAcross(Canvas, 8, 8), Case.Across) << Case.Width;
        EXPECT_EQ(RunDown(Canvas, 8, 8), Case.Across) << Case.Width;
    }
}

// A thin line in any direction is one unbroken chain of pixels from end to
// end (neighbours by side or corner), never two pixels thick.
TEST(PixelCanvasTest, OnePixelLinesAreConnectedAndThin) {
    const int Size = 64, C = 32;
    for (int Step = 0; Step < 96; ++Step) {
        // End points all round a square 29 px out from the centre.
        const int Side = Step / 24, T = Step % 24 * 58 / 24 - 29;
        const int Ends[4][2] = {{T, -29}, {29, T}, {-T, 29}, {-29, -T}};
        const int X2 = C + Ends[Side][0], Y2 = C + Ends[Side][1];
        TPixelCanvas Canvas(Size, Size);
        Line(Canvas, C, C, X2, Y2, Red, 1);
        ASSERT_TRUE(Lit(Canvas, C, C) && Lit(Canvas, X2, Y2)) << X2 << "," << Y2;

        std::vector<bool> Seen(Size * Size);
        std::vector<int> Todo{C * Size + C};
        Seen[Todo[0]] = true;
        while (!Todo.empty()) {
            const int At = Todo.back();
            Todo.pop_back();
            for (int Dy = -1; Dy <= 1; ++Dy)
                for (int Dx = -1; Dx <= 1; ++Dx) {
                    const int X = At % Size + Dx, Y = At / Size + Dy;
                    if (Lit(Canvas, X, Y) && !Seen[Y * Size + X]) {
                        Seen[Y * Size + X] = true;
                        Todo.push_back(Y * Size + X);
                    }
                }
        }
        EXPECT_TRUE(Seen[Y2 * Size + X2]) << "towards " << X2 << "," << Y2;
        for (int Y = 0; Y + 1 < Size; ++Y)
            for (int X = 0; X + 1 < Size; ++X)
                ASSERT_FALSE(Lit(Canvas, X, Y) && Lit(Canvas, X + 1, Y) && Lit(Canvas, X, Y + 1) &&
                             Lit(Canvas, X + 1, Y + 1))
                    << "a 2 x 2 block at " << X << "," << Y << " towards " << X2 << "," << Y2;
    }
}

TEST(PixelCanvasTest, LinesAreClippedToThePicture) {
    TPixelCanvas Canvas(16, 16);
    Line(Canvas, -10, 5, 10, 5, Red, 3); // from outside on the left
    EXPECT_EQ(RunAcross(Canvas, 5, 5), (TRun{0, 11}));
    EXPECT_EQ(RunDown(Canvas, 0, 5), (TRun{4, 6}));
    Line(Canvas, 3, 15, 12, 15, Green, 4); // along the bottom edge: only what fits
    EXPECT_EQ(RunDown(Canvas, 8, 15), (TRun{13, 15}));
    Line(Canvas, 20, -5, 40, 30, Blue, 3);                       // wholly outside
    Line(Canvas, -1000000, -1000000, 1000000, 1000000, Blue, 1); // through, from far away
    for (int I = 0; I < 16; ++I)
        EXPECT_EQ(Canvas.ReadPixel(I, I), Blue) << I;
    EXPECT_EQ(Canvas.ReadPixel(15, 14), clBlack);

    TPixelCanvas Small(8, 8);
    Line(Small, 4, 4, 4, 4, Green, 1000); // a pen wider than the picture covers it
    EXPECT_EQ(CountLit(Small), 64);
}

TEST(PixelCanvasTest, OperationsKeepTheirOrder) {
    TPixelCanvas Canvas(32, 32);
    Line(Canvas, 2, 10, 30, 10, Red, 3);
    Canvas.SetPixel(16, 10, Green);
    EXPECT_EQ(Canvas.ReadPixel(16, 10), Green);
    EXPECT_EQ(Canvas.ReadPixel(15, 10), Red);

    Canvas.SetPixel(16, 20, Green);
    Line(Canvas, 2, 20, 30, 20, Blue, 1); // drawn after the pixel, so over it
    EXPECT_EQ(Canvas.ReadPixel(16, 20), Blue);

    Canvas.SetBrushColor(clBlack);
    Canvas.FillRect(0, 0, 32, 32);
    EXPECT_EQ(Canvas.ReadPixel(16, 10), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(16, 20), clBlack);
    Line(Canvas, 2, 5, 30, 5, Green, 1);
    EXPECT_EQ(Canvas.ReadPixel(16, 5), Green);
}

TEST(PixelCanvasTest, EllipseIsAnOutlineUnlessTheBrushIsSolid) {
    TPixelCanvas Canvas(64, 64);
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
    EXPECT_EQ(Canvas.ReadPixel(12, 12), clBlack); // a circle, not a box

    Canvas.SetBrushStyle(bsSolid);
    Canvas.Ellipse(40, 40, 60, 50);
    EXPECT_EQ(Canvas.ReadPixel(50, 45), Green);
    EXPECT_EQ(Canvas.ReadPixel(50, 40), Red);
}

// The ring around the curve is as wide as the pen wherever a row or column
// crosses it, and the circle keeps its radius of 11 for a 22 px box.
TEST(PixelCanvasTest, EllipseRingsAreThePensWidthAroundTheCurve) {
    const struct {
        int Width;
        TRun Across; // the ring on the centre row, left to right
    } Cases[] = {{1, {10, 32}}, {2, {9, 32}}, {3, {9, 33}}, {4, {8, 33}}};
    for (const auto& Case : Cases) {
        TPixelCanvas Canvas(64, 64);
        Canvas.SetBrushStyle(bsClear);
        Canvas.SetPenColor(Red);
        Canvas.SetPenWidth(Case.Width);
        Canvas.Ellipse(10, 10, 32, 32);
        const int W = Case.Width;
        EXPECT_EQ(RunAcross(Canvas, Case.Across.First, 21),
                  (TRun{Case.Across.First, Case.Across.First + W - 1}))
            << W;
        EXPECT_EQ(RunAcross(Canvas, Case.Across.Last, 21),
                  (TRun{Case.Across.Last - W + 1, Case.Across.Last}))
            << W;
        EXPECT_EQ(RunDown(Canvas, 21, Case.Across.First),
                  (TRun{Case.Across.First, Case.Across.First + W - 1}))
            << W;
        EXPECT_EQ(RunDown(Canvas, 21, Case.Across.Last),
                  (TRun{Case.Across.Last - W + 1, Case.Across.Last}))
            << W;
        // Round: the diagonal meets the ring about 11 / sqrt(2) = 7.8 px along.
        EXPECT_TRUE(Lit(Canvas, 28, 28) || Lit(Canvas, 29, 29)) << W;
        EXPECT_FALSE(Lit(Canvas, 26, 26)) << W;
        EXPECT_FALSE(Lit(Canvas, 31, 31)) << W;
    }

    // The barrel: pen 4 in the edge colour, then pen 2 in the core, on one ring.
    TPixelCanvas Canvas(64, 64);
    Canvas.SetBrushStyle(bsClear);
    Canvas.SetPenColor(Blue);
    Canvas.SetPenWidth(4);
    Canvas.Ellipse(10, 10, 32, 32);
    Canvas.SetPenColor(Red);
    Canvas.SetPenWidth(2);
    Canvas.Ellipse(10, 10, 32, 32);
    const TColor Row[] = {clBlack, Blue, Red, Red, Blue, clBlack};
    for (int I = 0; I < 6; ++I) {
        EXPECT_EQ(Canvas.ReadPixel(7 + I, 21), Row[I]) << "left " << I;
        EXPECT_EQ(Canvas.ReadPixel(29 + I, 21), Row[I]) << "right " << I;
    }
}

TEST(PixelCanvasTest, OutOfRangeAndDegenerateInputIsHarmless) {
    TPixelCanvas Canvas(16, 16);
    Canvas.SetPixel(-1, 0, Red);
    Canvas.SetPixel(16, 0, Red);
    Canvas.SetPixel(0, 16, Red);
    Canvas.SetBrushColor(Red);
    Canvas.FillRect(-100, -100, 1, 1); // clipped to the one pixel (0, 0)
    Canvas.FillRect(10, 10, 5, 5);     // empty
    Canvas.SetPenColor(Blue);
    Canvas.Ellipse(5, 5, 5, 9); // a flat box
    Canvas.SetBrushStyle(bsClear);
    Canvas.Ellipse(-2147483647, -2147483647, 2147483647, 2147483647); // a ring far outside
    Canvas.SetPenWidth(0);
    Line(Canvas, -1000000, 8, 1000000, 8, Green, 0);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), Red);
    EXPECT_EQ(Canvas.ReadPixel(1, 1), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(5, 7), Blue);
    EXPECT_EQ(Canvas.ReadPixel(12, 8), Green); // still drawing afterwards
    EXPECT_EQ(Canvas.ReadPixel(12, 9), clBlack);
    EXPECT_EQ(Canvas.ReadPixel(-5, 3), clBlack);

    TPixelCanvas Inside(8, 8); // ... and the picture inside it, filled
    Inside.SetBrushColor(Green);
    Inside.Ellipse(-2147483647, -2147483647, 2147483647, 2147483647);
    EXPECT_EQ(CountLit(Inside), 64);
    EXPECT_EQ(Inside.ReadPixel(4, 4), Green);
}

// One frame of moving and standing shapes on a background, as the game draws.
void DrawFrame(TCanvas& Canvas, int Width, int Height, int Frame, TColor Background) {
    Canvas.SetBrushColor(Background);
    Canvas.FillRect(0, 0, Width, Height);
    Line(Canvas, 0, Height / 2, Width - 1, Height / 2 - 3, Green, 2); // standing
    Line(Canvas, Frame * 7 % Width, 0, Frame * 7 % Width + 3, Height - 1, Red, 3);
    Canvas.SetBrushStyle(bsSolid);
    Canvas.SetBrushColor(Blue);
    Canvas.SetPenWidth(1);
    Canvas.Ellipse(Width - Frame * 5 % Width, 1, Width - Frame * 5 % Width + 6, 7);
    Canvas.SetBrushColor(Red);
    Canvas.FillRect(Frame * 3 % Width, Height - 4, Frame * 3 % Width + 9, Height);
    Canvas.SetPixel(Frame % Width, Frame % Height, Green);
}

TEST(PixelCanvasTest, ClearingOnlyWhatWasDrawnGivesAFreshPictureAndChangesHoldEveryDifference) {
    // Widths whose chunks are 2, 16 (the last one short) and 64 pixels.
    for (const auto& [Width, Height] : {std::pair{100, 10}, {1000, 20}, {4096, 8}}) {
        TPixelCanvas Canvas(Width, Height);
        std::vector<std::uint32_t> Last(Canvas.Data(), Canvas.Data() + Width * Height);
        const TPictureChanges Changes = Canvas.Changes();
        ASSERT_NE(Changes.Rows, nullptr);
        ASSERT_GE(64 * Changes.ChunkWidth, Width);
        for (int Frame = 0; Frame < 12; ++Frame) {
            // The background turns blue for two frames, then black again.
            const TColor Background = Frame == 5 || Frame == 6 ? Blue : clBlack;
            DrawFrame(Canvas, Width, Height, Frame, Background);
            TPixelCanvas Fresh(Width, Height);
            DrawFrame(Fresh, Width, Height, Frame, Background);
            const std::string Where =
                std::to_string(Width) + " wide, frame " + std::to_string(Frame);
            ASSERT_EQ(std::memcmp(Canvas.Data(), Fresh.Data(),
                                  static_cast<std::size_t>(Width * Height) * 4),
                      0)
                << Where;
            for (int Y = 0; Y < Height; ++Y)
                for (int X = 0; X < Width; ++X) {
                    const std::size_t At = static_cast<std::size_t>(Y * Width + X);
                    if (Canvas.Data()[At] == Last[At]) continue;
                    ASSERT_TRUE(Changes.Rows[Y] >> (X / Changes.ChunkWidth) & 1)
                        << "a change not said, at " << X << "," << Y << ", " << Where;
                }
            Last.assign(Canvas.Data(), Canvas.Data() + Width * Height);
            Canvas.ForgetChanges();
        }
        for (int Y = 0; Y < Height; ++Y)
            EXPECT_EQ(Changes.Rows[Y], 0u) << "forgotten";
    }
}

// A frame that moves one sprite over a cleared picture reports only the
// chunks the sprite covered then and covers now, 16 px chunks across 1024:
// what a display copies, where the whole picture would cost it 48 times more.
TEST(PixelCanvasTest, AOneSpriteMoveReportsOnlyTheChunksItTouched) {
    struct TCase {
        int FromX, ToX, Y;
        std::uint64_t Chunks; // bit I: pixels 16 I to 16 I + 15, in rows Y to Y + 9
    };
    const TCase Cases[] = {
        {100, 104, 300, 0xC0},            // 100..109 in chunk 6, then 104..113 in 6 and 7
        {100, 100, 300, 0x40},            // drawn again in place
        {0, 1014, 0, 0x8000000000000001}, // from the left edge to the right one
        {500, 480, 758, 0xC0000000},      // along the bottom: chunk 31, then chunk 30
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.FromX << " to " << C.ToX << " at y " << C.Y);
        TPixelCanvas Canvas(1024, 768);
        const auto Sprite = [&](int X) {
            Canvas.SetBrushStyle(bsSolid);
            Canvas.SetBrushColor(clBlack);
            Canvas.FillRect(0, 0, 1024, 768);
            Canvas.SetBrushColor(Red);
            Canvas.FillRect(X, C.Y, X + 10, C.Y + 10);
        };
        Sprite(C.FromX);
        Canvas.ForgetChanges();
        Sprite(C.ToX);
        const TPictureChanges Changes = Canvas.Changes();
        ASSERT_NE(Changes.Rows, nullptr);
        ASSERT_EQ(Changes.ChunkWidth, 16);
        for (int Y = 0; Y < 768; ++Y)
            ASSERT_EQ(Changes.Rows[Y], Y >= C.Y && Y < C.Y + 10 ? C.Chunks : 0) << "row " << Y;
        // Nothing drawn since: nothing to show.
        Canvas.ForgetChanges();
        for (int Y = 0; Y < 768; ++Y)
            ASSERT_EQ(Changes.Rows[Y], 0u) << "row " << Y;
    }
}

TEST(PixelCanvasTest, ASizeThatIsNoPictureDrawsNothing) {
    TPixelCanvas Canvas(-5, 10);
    EXPECT_EQ(Canvas.Width(), 0);
    EXPECT_EQ(Canvas.Data(), nullptr);
    Line(Canvas, 0, 0, 5, 5, Red, 2);
    Canvas.SetPixel(0, 0, Red);
    Canvas.FillRect(0, 0, 5, 5);
    Canvas.SetPenWidth(3);
    Canvas.Ellipse(0, 0, 4, 4);
    EXPECT_EQ(Canvas.ReadPixel(0, 0), clBlack);
    EXPECT_EQ(Canvas.Changes().Rows, nullptr);
}
} // namespace

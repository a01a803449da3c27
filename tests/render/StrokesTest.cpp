/*
 * Checks the exact list of lines that the stroke, frame and girder drawing functions put on a
 * recording canvas. Each test draws a shape and compares the recorded coordinates, colours, widths
 * and order with values worked out by hand. Order matters because later lines paint over earlier
 * ones, and a girder's bracing is found by its position after the four rail lines.
 */
#include "render/Strokes.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {
constexpr TColor Edge = 0x00112233;
constexpr TColor Core = 0x00445566;

// The edge pass is drawn first at Width + 3, so the narrower core pass leaves a rim showing on
// both sides. Drawn in reverse, the edge would cover the core.
TEST(StrokeTest, EdgePassThreeWiderThenCorePassOnTheSamePath) {
    struct TCase {
        int Width, EdgeWidth;
    };
    for (TCase C : {TCase{1, 4}, TCase{2, 5}, TCase{3, 6}}) {
        TRecordingCanvas Canvas;
        DrawStroke(Canvas, 10, 20, 30, 40, Edge, Core, C.Width);
        const std::vector<TLine> Expected = {{10, 20, 30, 40, Edge, C.EdgeWidth},
                                             {10, 20, 30, 40, Core, C.Width}};
        EXPECT_EQ(Canvas.Lines(), Expected) << "width " << C.Width;
        // The pen keeps the last pass.
        EXPECT_EQ(Canvas.PenColor, Core);
        EXPECT_EQ(Canvas.PenWidth, C.Width);
    }
}

TEST(StrokeTest, EndPointsRoundHalvesToEven) {
    TRecordingCanvas Canvas;
    DrawStroke(Canvas, 2.5, 3.5, -2.5, 10.49, Edge, Core, 1);
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 10.49
    // simply rounds down to 10.
    EXPECT_EQ(Canvas.Lines()[0], (TLine{2, 4, -2, 10, Edge, 4}));
}

TEST(FrameRectTest, EdgesTopRightBottomLeftEachFinishedBeforeTheNext) {
    TRecordingCanvas Canvas;
    DrawFrameRect(Canvas, 10, 20, 50, 60, Edge, Core, 2);
    // A later edge's rim paints over the earlier edge's core at the shared corner.
    const std::vector<TLine> Expected = {
        {10, 20, 50, 20, Edge, 5}, {10, 20, 50, 20, Core, 2}, // top
        {50, 20, 50, 60, Edge, 5}, {50, 20, 50, 60, Core, 2}, // right
        {50, 60, 10, 60, Edge, 5}, {50, 60, 10, 60, Core, 2}, // bottom
        {10, 60, 10, 20, Edge, 5}, {10, 60, 10, 20, Core, 2}, // left
    };
    EXPECT_EQ(Canvas.Lines(), Expected);
}

TEST(FrameRectTest, ReversedCornersStillStartWithTheEdgeAtY1) {
    TRecordingCanvas Canvas;
    DrawFrameRect(Canvas, 50, 60, 10, 20, Edge, Core, 1);
    ASSERT_EQ(Canvas.Lines().size(), 8u);
    // Each side takes two entries, edge then core, so index 1 is the core of the first side and
    // index 7 the core of the last.
    EXPECT_EQ(Canvas.Lines()[1], (TLine{50, 60, 10, 60, Core, 1}));
    EXPECT_EQ(Canvas.Lines()[7], (TLine{50, 20, 50, 60, Core, 1})); // back up the side at X1
}

TEST(GirderTest, RailsElevenApartWhateverTheSlope) {
    TRecordingCanvas Canvas;
    DrawGirder(Canvas, 120, 710, 904, 682, Edge, Core);
    const std::vector<TLine> L = Canvas.Lines();
    ASSERT_GE(L.size(), 4u);
    // The second rail is the first moved straight down by 11 at both ends (710 to 721, 682 to
    // 693), not at right angles to the slope. It is also one thinner in both passes.
    const std::vector<TLine> Rails = {{120, 710, 904, 682, Edge, 5},
                                      {120, 710, 904, 682, Core, 2},
                                      {120, 721, 904, 693, Edge, 4},
                                      {120, 721, 904, 693, Core, 1}};
    EXPECT_EQ(std::vector<TLine>(L.begin(), L.begin() + 4), Rails);
}

TEST(GirderTest, BracingCountsByLength) {
    struct TCase {
        double X1, Y1, X2, Y2;
        std::size_t Diagonals;
    };
    // The last row is about 784.5 long, and 784.5 / 18 = 43.6 rounds to 44.
    const TCase Cases[] = {
        {100, 50, 116, 50, 0}, // 16 long: too short to brace
        {116, 50, 100, 50, 0}, // given right to left
        {100, 50, 117, 50, 2}, // rnd(17/18) = 1, raised to 2
        {100, 50, 126, 50, 2}, // rnd(26/18) = 1
        {100, 50, 145, 50, 2}, // rnd(2.5) = 2: halves to even
        {100, 50, 163, 50, 4}, // rnd(3.5) = 4
        {120, 710, 904, 682, 44},
    };
    for (const TCase& C : Cases) {
        TRecordingCanvas Canvas;
        DrawGirder(Canvas, C.X1, C.Y1, C.X2, C.Y2, Edge, Core);
        const std::vector<TLine> L = Canvas.Lines();
        ASSERT_EQ(L.size(), 4 + C.Diagonals) << C.X1 << ".." << C.X2;
        for (std::size_t I = 4; I < L.size(); ++I) {
            EXPECT_EQ(L[I].Color, Core);
            EXPECT_EQ(L[I].Width, 1);
        }
    }
}

TEST(GirderTest, BracingIsOneZigZagBetweenTheRails) {
    TRecordingCanvas Canvas;
    // A length of 36 gives 36 / 18 = 2 diagonals, so they meet halfway at x 118 on the lower rail,
    // 50 + 11 = 61.
    DrawGirder(Canvas, 100, 50, 136, 50, Edge, Core);
    const std::vector<TLine> L = Canvas.Lines();
    ASSERT_EQ(L.size(), 6u);
    EXPECT_EQ(L[4], (TLine{100, 50, 118, 61, Core, 1})); // down from the top rail
    EXPECT_EQ(L[5], (TLine{118, 61, 136, 50, Core, 1})); // back up

    TRecordingCanvas Long;
    DrawGirder(Long, 120, 710, 904, 682, Edge, Core);
    const std::vector<TLine> All = Long.Lines();
    const std::vector<TLine> D(All.begin() + 4, All.end());
    ASSERT_EQ(D.size(), 44u);
    EXPECT_EQ(D.front().X1, 120);
    EXPECT_EQ(D.front().Y1, 710);
    EXPECT_EQ(D.back().X2, 904);
    EXPECT_EQ(D.back().Y2, 682);
    for (std::size_t I = 0; I + 1 < D.size(); ++I) {
        EXPECT_EQ(D[I].X2, D[I + 1].X1) << I;
        EXPECT_EQ(D[I].Y2, D[I + 1].Y1) << I;
        // Even diagonals run down to the bottom rail, odd ones up from it.
        EXPECT_EQ(D[I].Y2 - D[I].Y1 > 5, I % 2 == 0) << I;
    }
}
} // namespace

#include "render/Font.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {
constexpr TColor Ink = 0x00ABCDEF;

std::vector<TLine> Draw(std::u16string_view Text, double X, double Y, double Size) {
    TRecordingCanvas Canvas;
    DrawText(Canvas, Text, X, Y, Size, Ink);
    return Canvas.Lines();
}

// The thirteen segments of a cell at (0, 0) with Size 10, in pixels.
const TLine Segment10[13] = {
    {0, 0, 10, 0, Ink, 2},   {10, 0, 10, 10, Ink, 2}, {10, 10, 10, 20, Ink, 2},
    {0, 20, 10, 20, Ink, 2}, {0, 10, 0, 20, Ink, 2},  {0, 0, 0, 10, Ink, 2},
    {0, 10, 10, 10, Ink, 2}, {5, 0, 5, 20, Ink, 2},   {0, 0, 10, 20, Ink, 2},
    {10, 0, 0, 20, Ink, 2},  {5, 10, 10, 20, Ink, 2}, {0, 10, 10, 0, Ink, 2},
    {0, 10, 10, 20, Ink, 2},
};

TEST(FontTest, EveryGlyphDrawsItsSegmentsInOrder) {
    struct TCase {
        char16_t Char;
        std::initializer_list<int> Lit;
    };
    const TCase Cases[] = {
        {u'!', {7}},
        {u'-', {6}},
        {u'0', {0, 1, 2, 3, 4, 5}},
        {u'1', {1, 2}},
        {u'2', {0, 1, 3, 4, 6}},
        {u'3', {0, 1, 2, 3, 6}},
        {u'4', {1, 2, 5, 6}},
        {u'5', {0, 2, 3, 5, 6}},
        {u'6', {0, 2, 3, 4, 5, 6}},
        {u'7', {0, 1, 2}},
        {u'8', {0, 1, 2, 3, 4, 5, 6}},
        {u'9', {0, 1, 2, 3, 5, 6}},
        {u'A', {0, 1, 2, 4, 5, 6}},
        {u'B', {0, 1, 2, 3, 4, 5, 6}},
        {u'C', {0, 3, 4, 5}},
        {u'D', {0, 1, 2, 3, 4, 5}},
        {u'E', {0, 3, 4, 5, 6}},
        {u'F', {0, 4, 5, 6}},
        {u'G', {0, 2, 3, 4, 5, 6}},
        {u'H', {1, 2, 4, 5, 6}},
        {u'I', {7}},
        {u'J', {1, 2, 3, 4}},
        {u'K', {4, 5, 11, 12}},
        {u'L', {3, 4, 5}},
        {u'M', {0, 1, 2, 4, 5, 7}},
        {u'N', {1, 2, 4, 5, 8}},
        {u'O', {0, 1, 2, 3, 4, 5}},
        {u'P', {0, 1, 4, 5, 6}},
        {u'R', {0, 1, 4, 5, 6, 10}},
        {u'S', {0, 2, 3, 5, 6}},
        {u'T', {0, 7}},
        {u'U', {1, 2, 3, 4, 5}},
        {u'V', {1, 5, 9}},
        {u'W', {1, 2, 3, 4, 5, 7}},
        {u'Y', {1, 2, 3, 5, 6}},
        {u'Z', {0, 3, 9}},
    };
    for (const TCase& C : Cases) {
        std::vector<TLine> Expected;
        for (int S : C.Lit)
            Expected.push_back(Segment10[S]);
        EXPECT_EQ(Draw(std::u16string(1, C.Char), 0, 0, 10), Expected)
            << "char " << static_cast<char>(C.Char);
    }
}

TEST(FontTest, CharactersWithoutSegmentsDrawNothingButAdvance) {
    // Each of these, then a 1: the 1 must land one cell later, at 29 for Size 20.
    for (char16_t C : {u'Q', u'q', u'X', u'x', u' ', u'/', u'\u00E9', u'\u4E00', u'\0'}) {
        std::u16string Text(1, C);
        Text += u'1';
        const std::vector<TLine> Expected = {{49, 0, 49, 20, Ink, 2}, {49, 20, 49, 40, Ink, 2}};
        EXPECT_EQ(Draw(Text, 0, 0, 20), Expected) << "code " << static_cast<int>(C);
    }
}

TEST(FontTest, LowerCaseDrawsLikeUpperCase) {
    EXPECT_EQ(Draw(u"abcdefghijklmnopqrstuvwxyz", 3, 7, 11),
              Draw(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3, 7, 11));
}

TEST(FontTest, CellsScaleAndRoundHalvesToEven) {
    // The centre upright of I at gx 0.5: 2.5 goes to 2, 3.5 to 4.
    EXPECT_EQ(Draw(u"I", 0, 0, 5), (std::vector<TLine>{{2, 0, 2, 10, Ink, 2}}));
    EXPECT_EQ(Draw(u"I", 1, 0, 5), (std::vector<TLine>{{4, 0, 4, 10, Ink, 2}}));
    // Y is the top of the text; the cell is twice as high as wide.
    EXPECT_EQ(Draw(u"-", 100, 50, 20), (std::vector<TLine>{{100, 70, 120, 70, Ink, 2}}));
}

TEST(FontTest, FullStopIsOneShortLineLowInItsCell) {
    EXPECT_EQ(Draw(u".", 100, 0, 20), (std::vector<TLine>{{108, 36, 112, 36, Ink, 2}}));
    // And it advances a whole cell.
    EXPECT_EQ(Draw(u".-", 0, 0, 20).back(), (TLine{29, 20, 49, 20, Ink, 2}));
}

TEST(FontTest, CopyrightIsAnOctagonAndAnOpenC) {
    const std::vector<TLine> Expected = {
        // the octagon, one closed path reaching 0.1 cell beyond both sides
        {104, 0, 116, 0, Ink, 2},
        {116, 0, 122, 10, Ink, 2},
        {122, 10, 122, 30, Ink, 2},
        {122, 30, 116, 40, Ink, 2},
        {116, 40, 104, 40, Ink, 2},
        {104, 40, 98, 30, Ink, 2},
        {98, 30, 98, 10, Ink, 2},
        {98, 10, 104, 0, Ink, 2},
        // the C, open to the right
        {115, 11, 106, 11, Ink, 2},
        {106, 11, 106, 29, Ink, 2},
        {106, 29, 115, 29, Ink, 2},
    };
    TRecordingCanvas Canvas;
    DrawText(Canvas, u"\u00A9", 100, 0, 20, Ink);
    EXPECT_EQ(Canvas.Lines(), Expected);
    EXPECT_EQ(Canvas.Only(TCanvasOp::MoveTo).size(), 2u); // two paths
    // It advances 1.55 cells: a following 1 has its upright at 100 + 31 + 20.
    EXPECT_EQ(Draw(u"\u00A91", 100, 0, 20).back(), (TLine{151, 20, 151, 40, Ink, 2}));
}

TEST(FontTest, TextWidthIsTheSpanOfTheCells) {
    struct TCase {
        std::u16string_view Text;
        double Size, Width;
    };
    const TCase Cases[] = {
        {u"", 10, 0},
        {u"OIL", 5, 19.5},
        {u"oil", 5, 19.5},
        {u"GAME OVER", 24, 302.4},
        {u"\u00A9", 10, 11},     // 1.55 - 0.45
        {u"\u00A9 THE", 10, 69}, // 0.1 cell wider than "A THE"
        {u"A THE", 10, 68},
    };
    for (const TCase& C : Cases)
        EXPECT_NEAR(TextWidth(C.Text, C.Size), C.Width, 1e-9) << C.Width;
}

TEST(FontTest, CentredTextStartsAtHalfTheRestOfThePicture) {
    TRecordingCanvas Centred, Plain;
    DrawTextCentered(Centred, u"GAME OVER", 310, 24, Ink);
    DrawText(Plain, u"GAME OVER", 360.8, 310, 24, Ink);
    EXPECT_EQ(Centred.Lines(), Plain.Lines());
    EXPECT_EQ(Centred.Lines().front(), (TLine{361, 310, 385, 310, Ink, 2})); // G's top bar
}

TEST(FontTest, ShadowIsAFringeLeftAndRightUnderTheText) {
    constexpr TColor Shade = 0x00010203;
    // "I" is one upright in the middle of its cell: at 55 for the cell from 50.
    TRecordingCanvas Shadowed;
    DrawTextShadow(Shadowed, u"I", 50, 20, 10, Shade, Ink);
    EXPECT_EQ(Shadowed.Lines(), (std::vector<TLine>{{54, 20, 54, 40, Shade, 2},
                                                    {56, 20, 56, 40, Shade, 2},
                                                    {55, 20, 55, 40, Ink, 2}}));

    // "GAME OVER" at 24 is 302.4 wide, so centred its first cell starts at
    // 360.8: G's top bar, 24 long, once each a pixel left and right, then on top.
    TRecordingCanvas Centred;
    DrawTextShadowCentered(Centred, u"GAME OVER", 310, 24, Shade, Ink);
    const std::vector<TLine> Lines = Centred.Lines();
    ASSERT_EQ(Lines.size() % 3, 0u);
    const std::size_t Pass = Lines.size() / 3;
    EXPECT_EQ(Lines[0], (TLine{360, 310, 384, 310, Shade, 2}));    // 359.8 to 383.8
    EXPECT_EQ(Lines[Pass], (TLine{362, 310, 386, 310, Shade, 2})); // 361.8 to 385.8
    EXPECT_EQ(Lines[2 * Pass], (TLine{361, 310, 385, 310, Ink, 2}));
}

TEST(FontTest, EmptyTextDrawsNothing) {
    EXPECT_TRUE(Draw(u"", 10, 10, 10).empty());
}
} // namespace

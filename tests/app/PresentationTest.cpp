// Fitting the play picture into the window: the destination rectangle for
// client areas of many shapes, and what PresentFrame hands the display.
#include "app/Presentation.h"

#include "support/FormFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterboxRect, FitsCentresAndRoundsEachSideHalvesToEven) {
    struct TRow {
        int W, H;
        TRect Expected;
    };
    // Left and right, or top and bottom, are rounded each on its own. For 1027 x 768 the spare 3
    // pixels give 1.5 and 1025.5, which become 2 and 1026. For 1025 the sides 0.5 and 1024.5
    // become 0 and 1024. At 1001 x 801 the picture is 750.75 high, from 25.125 to 775.875, so it
    // covers 25 to 776.
    const TRow Rows[] = {
        {1024, 768, {0, 0, 1024, 768}},   {1920, 1080, {240, 0, 1680, 1080}},
        {1000, 768, {0, 9, 1000, 759}},   {1280, 1024, {0, 32, 1280, 992}},
        {1366, 768, {171, 0, 1195, 768}}, {1025, 768, {0, 0, 1024, 768}},
        {1027, 768, {2, 0, 1026, 768}},   {1023, 767, {0, 0, 1023, 767}},
        {1001, 800, {0, 25, 1001, 775}},  {1001, 801, {0, 25, 1001, 776}},
    };
    for (const TRow& Row : Rows) {
        const std::optional<TRect> Rect = LetterboxRect(Row.W, Row.H);
        ASSERT_TRUE(Rect) << Row.W << " x " << Row.H;
        EXPECT_EQ(*Rect, Row.Expected) << Row.W << " x " << Row.H;
    }
}

TEST(LetterboxRect, AnEmptyClientAreaGetsNothing) {
    for (const auto& [W, H] : {std::pair{0, 0}, {0, 768}, {1024, 0}, {-5, 768}, {1024, -1}})
        EXPECT_FALSE(LetterboxRect(W, H)) << W << " x " << H;
}

using PresentFrame = TFormFixture;

TEST_F(PresentFrame, HandsTheWholePictureAndItsRectangleToTheDisplay) {
    // At 1080 high the 4:3 picture is 1440 wide; the 480 pixels to spare leave 240 on each side.
    Display.Size = {1920, 1080};
    Form.PresentFrame();
    ASSERT_EQ(Display.Shown.size(), 1u);
    const TFakeDisplay::TShown& Shown = Display.Shown[0];
    EXPECT_EQ(Shown.Dest, (TRect{240, 0, 1680, 1080}));
    EXPECT_EQ(Shown.Width, 1024);
    EXPECT_EQ(Shown.Height, 768);
    // The stride is in bytes: 1024 pixels of 4 bytes each.
    EXPECT_EQ(Shown.Stride, 4096);
}

TEST_F(PresentFrame, AMinimisedWindowGetsNothing) {
    Display.Size = {0, 0};
    // Repaint, resize and frame each lead to a present, and each has to cope with the empty client
    // area.
    Form.FormPaint();
    Form.FormResize();
    Frame(0.01);
    EXPECT_TRUE(Display.Shown.empty());
}

TEST_F(PresentFrame, ARepaintBeforeTheFirstFrameShowsABlackPicture) {
    Form.FormPaint();
    ASSERT_EQ(Display.Shown.size(), 1u);
    EXPECT_TRUE(Display.Shown[0].AllBlack);
}

TEST_F(PresentFrame, AResizePresentsAtTheNewSizeWithoutAFrame) {
    Frame(0.01);
    Display.Size = {1280, 1024};
    Form.FormResize();
    // One picture comes from the frame and the second from the resize itself.
    ASSERT_EQ(Display.Shown.size(), 2u);
    EXPECT_EQ(Display.Shown[1].Dest, (TRect{0, 32, 1280, 992}));
    EXPECT_EQ(W.FGameTime, 0.01) << "a resize runs no frame";
}

TEST_F(PresentFrame, EachPictureCarriesWhatChangedSinceThePictureLastShown) {
    Frame(0.01);
    ASSERT_EQ(Display.Shown.size(), 1u);
    EXPECT_EQ(Display.Shown[0].ChangedRows, 768) << "the first picture is new throughout";
    Form.FormPaint();
    EXPECT_EQ(Display.Shown[1].ChangedRows, 0) << "a repaint with no frame between";
    Frame(0.01);
    EXPECT_GT(Display.Shown[2].ChangedRows, 0) << "the title is drawn again";

    // While minimised nothing is shown, so the changes wait for the next picture.
    Display.Size = {0, 0};
    Frame(0.01);
    ASSERT_EQ(Display.Shown.size(), 3u);
    Display.Size = {1024, 768};
    Form.FormPaint();
    // A repaint draws nothing new, so the changed rows can only come from the frame run while
    // minimised. They would be lost if the record of changes were reset by a present that showed
    // nothing.
    EXPECT_GT(Display.Shown[3].ChangedRows, 0);
}

} // namespace

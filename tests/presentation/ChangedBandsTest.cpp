// The rectangles a display sends of a picture: only what differs from the
// picture shown before, in bands of 16 rows, touching bands joined; the whole
// picture whenever what was shown cannot be trusted; and, followed through
// many frames, a copy that takes only those rectangles stays the picture.
#include "presentation/ChangedBands.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// A picture of 99 x 40 pixels in chunks of 4 (the last chunk 3 wide), its
// change words, and the rectangles of Find.
struct TFrames {
    static constexpr int Width = 99, Height = 40, Chunk = 4;
    std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(Width * Height, 0x102030);
    std::vector<std::uint64_t> Rows = std::vector<std::uint64_t>(Height, 0);
    TChangedBands Bands;

    TFrames() { Show(); }
    // Pixel (X, Y) set to Colour and its chunk marked.
    void Set(int X, int Y, std::uint32_t Colour) {
        Pixels[static_cast<std::size_t>(Y * Width + X)] = Colour;
        Mark(X, Y);
    }
    void Mark(int X, int Y) {
        Rows[static_cast<std::size_t>(Y)] |= std::uint64_t{1} << (X / Chunk);
    }
    std::vector<TRect> Show(bool WithRows = true, bool MarkedOnly = false) {
        const TPictureChanges Changes{WithRows ? Rows.data() : nullptr, Chunk, false};
        const std::span<const TRect> Found =
            MarkedOnly ? Bands.Marked(Pixels.data(), Width * 4, Width, Height, Changes)
                       : Bands.Find(Pixels.data(), Width * 4, Width, Height, Changes);
        std::fill(Rows.begin(), Rows.end(), 0);
        return {Found.begin(), Found.end()};
    }
};

struct TBandCase {
    const char* Name;
    std::vector<std::pair<int, int>> Changed, MarkedOnly;
    std::vector<TRect> Expected;
};

TEST(ChangedBands, OnlyWhatDiffersInBandsOf16RowsTouchingOnesJoined) {
    const TBandCase Cases[] = {
        {"nothing marked", {}, {}, {}},
        {"marked but drawn the same", {}, {{5, 3}, {90, 30}}, {}},
        {"one pixel: its chunk in its row", {{5, 3}}, {}, {{4, 3, 8, 4}}},
        {"the last chunk, narrower", {{98, 0}}, {}, {{96, 0, 99, 1}}},
        {"two in a band: one rectangle around both", {{0, 2}, {60, 9}}, {}, {{0, 2, 64, 10}}},
        {"a marked chunk beside a changed one stays out", {{9, 5}}, {{13, 5}}, {{8, 5, 12, 6}}},
        {"rows 15 and 16 touch across the bands' edge", {{1, 15}, {50, 16}}, {}, {{0, 15, 52, 17}}},
        {"bands 0 and 2 apart", {{1, 3}, {50, 35}}, {}, {{0, 3, 4, 4}, {48, 35, 52, 36}}},
        {"rows 14 and 17: not touching", {{1, 14}, {1, 17}}, {}, {{0, 14, 4, 15}, {0, 17, 4, 18}}},
    };
    std::uint32_t Colour = 1;
    for (const TBandCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFrames F;
        for (auto [X, Y] : Case.Changed)
            F.Set(X, Y, Colour++);
        for (auto [X, Y] : Case.MarkedOnly)
            F.Mark(X, Y);
        EXPECT_EQ(F.Show(), Case.Expected);
    }
}

// For a display that sends more cheaply than it compares: what is marked,
// drawn the same or not, one rectangle for each run of chunks in a band.
TEST(ChangedBands, MarkedTakesEveryRunOfMarkedChunksInEachBandComparingNothing) {
    const TBandCase Cases[] = {
        {"nothing marked", {}, {}, {}},
        {"marked but drawn the same", {}, {{5, 3}}, {{4, 0, 8, 16}}},
        {"the last chunk, narrower", {{98, 0}}, {}, {{96, 0, 99, 16}}},
        {"two runs in a band: two rectangles",
         {{0, 2}, {60, 9}},
         {},
         {{0, 0, 4, 16}, {60, 0, 64, 16}}},
        {"neighbouring chunks: one run", {{9, 5}, {13, 6}}, {}, {{8, 0, 16, 16}}},
        {"a run in each of two bands", {{9, 5}}, {{13, 20}}, {{8, 0, 12, 16}, {12, 16, 16, 32}}},
        {"the last band, shorter", {{1, 35}}, {}, {{0, 32, 4, 40}}},
    };
    for (const TBandCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFrames F;
        EXPECT_EQ(F.Show(true, true), (std::vector<TRect>{{0, 0, TFrames::Width, TFrames::Height}}))
            << "the first time whole";
        for (auto [X, Y] : Case.Changed)
            F.Set(X, Y, 7);
        for (auto [X, Y] : Case.MarkedOnly)
            F.Mark(X, Y);
        EXPECT_EQ(F.Show(true, true), Case.Expected);
    }
}

TEST(ChangedBands, WholeWhenWhatWasShownCannotBeTrusted) {
    const std::vector<TRect> Whole{{0, 0, TFrames::Width, TFrames::Height}};
    TFrames F;
    EXPECT_EQ(F.Show(), (std::vector<TRect>{})) << "the same picture again";
    F.Bands.Forget();
    EXPECT_EQ(F.Show(), Whole) << "after Forget";
    EXPECT_EQ(F.Show(false), Whole) << "changes without rows";

    const std::vector<std::uint32_t> Other = F.Pixels;
    EXPECT_EQ(F.Bands
                  .Find(Other.data(), TFrames::Width * 4, TFrames::Width, TFrames::Height,
                        {F.Rows.data(), TFrames::Chunk, false})
                  .size(),
              1u)
        << "another picture's pixels";
    EXPECT_EQ(F.Show(), Whole) << "then the first one's again";

    // 64 chunks of 1 cover 64 columns, not 99.
    EXPECT_EQ(F.Bands
                  .Find(F.Pixels.data(), TFrames::Width * 4, TFrames::Width, TFrames::Height,
                        {F.Rows.data(), 1, false})
                  .front(),
              Whole.front())
        << "chunks too narrow for the width";
    EXPECT_EQ(F.Bands
                  .Find(F.Pixels.data(), TFrames::Width * 4, TFrames::Width, 20,
                        {F.Rows.data(), TFrames::Chunk, false})
                  .front(),
              (TRect{0, 0, TFrames::Width, 20}))
        << "another size";
    EXPECT_TRUE(F.Bands.Find(nullptr, 0, 0, 0, {}).empty()) << "no picture";
}

TEST(ChangedBands, ACopyTakingOnlyTheRectanglesStaysThePictureFrameAfterFrame) {
    TFrames F;
    std::vector<std::uint32_t> Copy = F.Pixels;
    std::mt19937 Random(7);
    const auto Below = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    for (int Frame = 0; Frame < 300; ++Frame) {
        SCOPED_TRACE(Frame);
        // A few boxes drawn, some in a colour that is already there.
        for (int Box = Below(4); Box > 0; --Box) {
            const int X = Below(TFrames::Width), Y = Below(TFrames::Height);
            const int W = 1 + Below(20), H = 1 + Below(20);
            const std::uint32_t Colour = static_cast<std::uint32_t>(Below(3));
            for (int Row = Y; Row < std::min(Y + H, TFrames::Height); ++Row)
                for (int Column = X; Column < std::min(X + W, TFrames::Width); ++Column)
                    F.Set(Column, Row, Colour);
        }
        for (const TRect& R : F.Show()) {
            ASSERT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Left < R.Right && R.Top < R.Bottom &&
                        R.Right <= TFrames::Width && R.Bottom <= TFrames::Height);
            for (int Row = R.Top; Row < R.Bottom; ++Row)
                for (int Column = R.Left; Column < R.Right; ++Column)
                    Copy[static_cast<std::size_t>(Row * TFrames::Width + Column)] =
                        F.Pixels[static_cast<std::size_t>(Row * TFrames::Width + Column)];
        }
        ASSERT_EQ(Copy, F.Pixels);
    }
}

} // namespace

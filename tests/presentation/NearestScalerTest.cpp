// The processor's nearest scaling of the window-surface path: the picture in
// the letterbox rectangles of the presentation table, black around it, pixel
// for pixel at a scale of 1, and never a write outside the target; given the
// changes since the last picture, the same result from writing only those.
#include "presentation/NearestScaler.h"

#include "support/ScaledPicture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// A target surface of Pixel, each row with guard pixels past its width.
template <typename TPixel, TPixel AGuard>
struct TTargetOf {
    int Width, Height, Stride; // Stride in pixels, wider than Width
    std::vector<TPixel> Pixels;
    static constexpr TPixel Guard = AGuard;

    TTargetOf(int AWidth, int AHeight)
        : Width(AWidth), Height(AHeight), Stride(AWidth + 3),
          Pixels(static_cast<std::size_t>(Stride * AHeight), Guard) {}
    TPixel* Data() { return Pixels.data(); }
    int StrideBytes() const { return Stride * static_cast<int>(sizeof(TPixel)); }
    TPixel At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y * Stride + X)]; }
    bool GuardsIntact() const {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = Width; X < Stride; ++X)
                if (At(X, Y) != Guard) return false;
        return true;
    }
};
using TTarget = TTargetOf<std::uint32_t, 0xDEADBEEF>;

const std::vector<std::uint32_t> Picture = NamedPicture();

// The client areas of the presentation table and their rectangles.
struct TRow {
    int Width, Height;
    TRect Dest;
};
const TRow Table[] = {
    {1024, 768, {0, 0, 1024, 768}},   {1920, 1080, {240, 0, 1680, 1080}},
    {1000, 768, {0, 9, 1000, 759}},   {1280, 1024, {0, 32, 1280, 992}},
    {1366, 768, {171, 0, 1195, 768}}, {1025, 768, {0, 0, 1024, 768}},
    {1027, 768, {2, 0, 1026, 768}},   {1023, 767, {0, 0, 1023, 767}},
    {1001, 800, {0, 25, 1001, 775}},  {1001, 801, {0, 25, 1001, 776}}, // one more row, same width
};

TEST(NearestScaler, EachTableRectangleShowsTheSourcePixelUnderEachCentreAndBlackBars) {
    TNearestScaler Scaler; // one scaler through every size, as a window keeps one
    for (const TRow& Row : Table) {
        TTarget Target(Row.Width, Row.Height);
        Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), Target.Width, Target.Height, Row.Dest);
        EXPECT_EQ(ScaledPictureFault(Target.Data(), Target.StrideBytes(), Target.Width,
                                     Target.Height, Row.Dest),
                  "")
            << Row.Width << " x " << Row.Height;
        EXPECT_TRUE(Target.GuardsIntact()) << Row.Width << " x " << Row.Height;
    }
}

TEST(NearestScaler, AtScaleOneThePictureArrivesUnchanged) {
    TNearestScaler Scaler;
    TTarget Target(1366, 768);
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1366, 768, {171, 0, 1195, 768});
    for (const auto& [X, Y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 400}})
        EXPECT_EQ(Target.At(171 + X, Y), NamedPixel(X, Y)) << X << "," << Y;
    EXPECT_EQ(Target.At(170, 100), 0u);
    EXPECT_EQ(Target.At(1195, 100), 0u);
}

TEST(NearestScaler, EnlargedByOneAndAFractionEachColumnShowsOnceOrTwice) {
    // 1920 x 1080: 1440 columns from 1024, so 416 of them twice and none dropped.
    TNearestScaler Scaler;
    TTarget Target(1920, 1080);
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1920, 1080, {240, 0, 1680, 1080});
    std::vector<int> Shown(PictureW);
    for (int X = 240; X < 1680; ++X)
        ++Shown[Target.At(X, 500) & 0x3FF];
    int Twice = 0;
    for (int Count : Shown) {
        EXPECT_TRUE(Count == 1 || Count == 2);
        Twice += Count == 2;
    }
    EXPECT_EQ(Twice, 416);
}

TEST(NearestScaler, ARectangleOutsideTheTargetIsCutOffAndNothingIsWrittenBeyondIt) {
    // The window shrank between measuring and presenting.
    TNearestScaler Scaler;
    TTarget Target(800, 600);
    const TRect Dest{0, 32, 1280, 992};
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 800, 600, Dest);
    EXPECT_TRUE(Target.GuardsIntact());
    EXPECT_EQ(ScaledPictureFault(Target.Data(), Target.StrideBytes(), 800, 600, Dest), "");

    // Wholly outside, or no picture at all: all black.
    for (const TRect& Away : {TRect{900, 0, 1900, 600}, TRect{0, 0, 0, 0}}) {
        Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), 800, 600, Away);
        EXPECT_EQ(Target.At(0, 0), 0u);
        EXPECT_EQ(Target.At(799, 599), 0u);
        EXPECT_TRUE(Target.GuardsIntact());
    }
    Scaler.Scale(nullptr, 0, 0, 0, Target.Data(), Target.StrideBytes(), 800, 600, Dest);
    EXPECT_EQ(Target.At(400, 300), 0u);
}

TEST(NearestScaler, AnOpaqueMaskReachesBarsAndPictureAlike) {
    TNearestScaler Scaler;
    TTarget Target(1280, 1024);
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1280, 1024, {0, 32, 1280, 992}, 0xFF000000);
    EXPECT_EQ(Target.At(5, 5), 0xFF000000u);
    EXPECT_EQ(Target.At(0, 32), 0xFF000000u | NamedPixel(0, 0));
    EXPECT_EQ(Target.At(1279, 991), 0xFF000000u | NamedPixel(1023, 767));

    // At a scale of 1 too, where the pixels would otherwise be copied as they are.
    TTarget Same(1024, 768);
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Same.Data(), Same.StrideBytes(),
                 1024, 768, {0, 0, 1024, 768}, 0xFF000000);
    EXPECT_EQ(Same.At(0, 0), 0xFF000000u | NamedPixel(0, 0));
    EXPECT_EQ(Same.At(1023, 767), 0xFF000000u | NamedPixel(1023, 767));
}

// A second picture: the named one with a few chunks of 16 pixels changed,
// and the words saying which (one chunk said changed stays the same).
struct TChangedPicture {
    std::vector<std::uint32_t> Pixels = NamedPicture();
    std::vector<std::uint64_t> Rows = std::vector<std::uint64_t>(PictureH, 0);
    static constexpr int ChunkWidth = 16;

    TChangedPicture() {
        const struct {
            int Row, FirstChunk, LastChunk;
        } Changes[] = {{0, 0, 0},   {1, 63, 63},  {300, 5, 9},
                       {301, 5, 9}, {767, 0, 63}, {500, 40, 40}};
        for (const auto& C : Changes) {
            Rows[static_cast<std::size_t>(C.Row)] |= ChunkBits(C.FirstChunk, C.LastChunk);
            for (int X = C.FirstChunk * ChunkWidth; X < (C.LastChunk + 1) * ChunkWidth; ++X)
                Pixels[static_cast<std::size_t>(C.Row * PictureW + X)] ^= 0x00400000;
        }
        Rows[600] |= ChunkBits(20, 20); // drawn again, but the same
    }
    TPictureChanges Changes() const { return {Rows.data(), ChunkWidth}; }
};

TEST(NearestScaler, GivenTheChangesItWritesOnlyThemAndShowsTheSameAsAWholeScaling) {
    const TChangedPicture Next;
    TNearestScaler Scaler;
    for (const TRow& Row : Table) {
        TTarget Target(Row.Width, Row.Height), Whole(Row.Width, Row.Height);
        Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), Row.Width, Row.Height, Row.Dest);
        const std::vector<std::uint32_t> Before = Target.Pixels;
        Scaler.Scale(Next.Pixels.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), Row.Width, Row.Height, Row.Dest, 0, Next.Changes());
        const std::vector<TRect> Written(Scaler.Written().begin(), Scaler.Written().end());
        Scaler.Scale(Next.Pixels.data(), PictureW * 4, PictureW, PictureH, Whole.Data(),
                     Whole.StrideBytes(), Row.Width, Row.Height, Row.Dest);
        const auto Where = [&](int X, int Y) {
            return std::to_string(Row.Width) + " x " + std::to_string(Row.Height) + " at " +
                   std::to_string(X) + "," + std::to_string(Y);
        };
        // Every pixel as a whole scaling gives it, and every one that changed
        // inside a rectangle said written.
        for (int Y = 0; Y < Row.Height; ++Y)
            for (int X = 0; X < Row.Width; ++X) {
                ASSERT_EQ(Target.At(X, Y), Whole.At(X, Y)) << Where(X, Y);
                if (Target.At(X, Y) == Before[static_cast<std::size_t>(Y * Target.Stride + X)])
                    continue;
                bool Inside = false;
                for (const TRect& R : Written)
                    Inside |= X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
                ASSERT_TRUE(Inside) << "changed but not said written, " << Where(X, Y);
            }
        for (const TRect& R : Written) {
            EXPECT_GE(R.Left, std::max(Row.Dest.Left, 0)) << Where(R.Left, R.Top);
            EXPECT_LE(R.Right, std::min(Row.Dest.Right, Row.Width)) << Where(R.Right, R.Top);
        }
        EXPECT_TRUE(Target.GuardsIntact()) << Where(0, 0);
    }
}

TEST(NearestScaler, AtScaleOneOnlyPixelsThatDifferAreWrittenAndSaidSo) {
    // The target holds the very pixels: a chunk said changed but drawn the
    // same is neither written nor sent.
    TChangedPicture Next;
    TNearestScaler Scaler;
    TTarget Target(1024, 768);
    const TRect Dest{0, 0, 1024, 768};
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1024, 768, Dest);
    ASSERT_EQ(Scaler.Written().size(), 1u);
    EXPECT_EQ(Scaler.Written()[0], Dest) << "a whole scaling writes the whole target";

    std::fill(Next.Rows.begin(), Next.Rows.end(), 0);
    Next.Rows[600] = ChunkBits(20, 20);
    Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1024, 768, Dest, 0, Next.Changes());
    EXPECT_TRUE(Scaler.Written().empty());

    // Two changed rows in one band of rows: one rectangle around both.
    Next.Rows[300] = ChunkBits(5, 9);
    Next.Rows[301] = ChunkBits(5, 9);
    Scaler.Scale(Next.Pixels.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                 Target.StrideBytes(), 1024, 768, Dest, 0, Next.Changes());
    ASSERT_EQ(Scaler.Written().size(), 1u);
    EXPECT_EQ(Scaler.Written()[0], (TRect{80, 300, 160, 302}));
    EXPECT_EQ(Target.At(80, 300), Next.Pixels[300 * PictureW + 80]);
}

// An X display of depth 16: the same scaling into RGB 5-6-5, each channel's
// top bits kept (5 of red, 6 of green, 5 of blue).
using TTarget16 = TTargetOf<std::uint16_t, 0xBEEF>;

TEST(NearestScaler, IntoRgb565EachChannelKeepsItsTopBits) {
    const struct {
        std::uint32_t Xrgb;
        std::uint16_t Rgb565;
    } Colours[] = {
        {0x000000, 0x0000}, {0xFFFFFF, 0xFFFF}, {0xFF0000, 0xF800}, {0x00FF00, 0x07E0},
        {0x0000FF, 0x001F}, {0x808080, 0x8410}, {0x070307, 0x0000}, // below every first step
        {0x080408, 0x0821},                                         // each on its first step
        {0xFF5A46, 0xFAC8}, // the title's red, 255 90 70: 31, 22, 8
    };
    const int Count = static_cast<int>(std::size(Colours));
    std::vector<std::uint32_t> Source;
    for (const auto& C : Colours)
        Source.push_back(C.Xrgb);
    TNearestScaler Scaler;
    // Twice as wide and tall, in a target with a bar of two columns each side.
    TTarget16 Target(2 * Count + 4, 2);
    Scaler.Scale(Source.data(), Count * 4, Count, 1, Target.Data(), Target.StrideBytes(),
                 Target.Width, 2, {2, 0, 2 + 2 * Count, 2});
    for (int N = 0; N < Count; ++N)
        for (int Y = 0; Y < 2; ++Y)
            for (int X = 2 + 2 * N; X < 4 + 2 * N; ++X)
                EXPECT_EQ(Target.At(X, Y), Colours[N].Rgb565)
                    << std::hex << Colours[N].Xrgb << " at " << std::dec << X << "," << Y;
    for (int Y = 0; Y < 2; ++Y)
        for (int X : {0, 1, Target.Width - 2, Target.Width - 1})
            EXPECT_EQ(Target.At(X, Y), 0) << "the bars, at " << X << "," << Y;
    EXPECT_TRUE(Target.GuardsIntact());
}

// The 32-bit target's pixel, in 5-6-5, as the table above has it.
std::uint16_t InRgb565(std::uint32_t P) {
    const std::uint32_t R = P >> 16 & 0xFF, G = P >> 8 & 0xFF, B = P & 0xFF;
    return static_cast<std::uint16_t>((R >> 3) << 11 | (G >> 2) << 5 | B >> 3);
}

TEST(NearestScaler, IntoRgb565EachTableRectangleAndItsChangesShowAsIn32Bits) {
    const TChangedPicture Next;
    TNearestScaler Scaler, Scaler32;
    for (const TRow& Row : Table) {
        TTarget16 Target(Row.Width, Row.Height);
        TTarget Whole(Row.Width, Row.Height);
        Scaler.Scale(Picture.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), Row.Width, Row.Height, Row.Dest);
        // The next picture given its changes, against the whole of it in 32 bits.
        Scaler.Scale(Next.Pixels.data(), PictureW * 4, PictureW, PictureH, Target.Data(),
                     Target.StrideBytes(), Row.Width, Row.Height, Row.Dest, Next.Changes());
        Scaler32.Scale(Next.Pixels.data(), PictureW * 4, PictureW, PictureH, Whole.Data(),
                       Whole.StrideBytes(), Row.Width, Row.Height, Row.Dest);
        for (int Y = 0; Y < Row.Height; ++Y)
            for (int X = 0; X < Row.Width; ++X)
                ASSERT_EQ(Target.At(X, Y), InRgb565(Whole.At(X, Y)))
                    << Row.Width << " x " << Row.Height << " at " << X << "," << Y;
        EXPECT_TRUE(Target.GuardsIntact()) << Row.Width << " x " << Row.Height;
    }
}

// An X display of depth 30: 10 bits a channel, each 8-bit value v becoming
// v x 4 + v / 64, its top two bits repeated below it (0 stays 0, 255 becomes
// 1023).
TEST(NearestScaler, IntoTenBitsAChannelBlackStaysBlackAndFullBecomes1023) {
    const struct {
        std::uint32_t Xrgb, Bits;
    } Colours[] = {
        {0x000000, 0x00000000}, {0xFFFFFF, 0x3FFFFFFF}, {0xFF0000, 0x3FF00000},
        {0x00FF00, 0x000FFC00}, {0x0000FF, 0x000003FF}, {0x808080, 0x20280A02}, // 128: 514
        {0x010101, 0x00401004},                                                 // 1: 4
        {0xFF5A46, 0x3FF5A519}, // the title's red, 255 90 70: 1023, 361, 281
    };
    const int Count = static_cast<int>(std::size(Colours));
    std::vector<std::uint32_t> Source;
    for (const auto& C : Colours)
        Source.push_back(C.Xrgb);
    TNearestScaler Scaler;
    // Twice as wide, with a bar of one column each side, and a guard beyond.
    std::vector<TPixel30> Target(static_cast<std::size_t>(2 * Count + 3), TPixel30{0xDEADBEEF});
    Scaler.Scale(Source.data(), Count * 4, Count, 1, Target.data(), (2 * Count + 3) * 4,
                 2 * Count + 2, 1, {1, 0, 1 + 2 * Count, 1});
    for (int N = 0; N < Count; ++N)
        for (int X = 1 + 2 * N; X < 3 + 2 * N; ++X)
            EXPECT_EQ(Target[static_cast<std::size_t>(X)].Bits, Colours[N].Bits)
                << std::hex << Colours[N].Xrgb << " at " << std::dec << X;
    EXPECT_EQ(Target[0].Bits, 0u);
    EXPECT_EQ(Target[static_cast<std::size_t>(2 * Count + 1)].Bits, 0u);
    EXPECT_EQ(Target[static_cast<std::size_t>(2 * Count + 2)].Bits, 0xDEADBEEFu);
}

} // namespace

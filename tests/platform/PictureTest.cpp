#include "platform/Picture.h"

#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "presentation/PixelCanvas.h"
#include "support/PngBuilder.h"
#include "support/TextCaches.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using PngBuilder::TBytes;

// Every pixel of the picture lies inside Box or is black.
bool BlackOutside(const TPicture& Picture, TPictureRect Box) {
    for (int Y = 0; Y < Picture.Height(); ++Y)
        for (int X = 0; X < Picture.Width(); ++X) {
            // The right and bottom edges are exclusive: the box {10, 5, 20, 10} covers columns 10
            // to 29 and rows 5 to 14.
            const bool Inside = X >= Box.Left && X < Box.Left + Box.Width && Y >= Box.Top &&
                                Y < Box.Top + Box.Height;
            if (!Inside && Picture.ReadPixel(X, Y) != clBlack) return false;
        }
    return true;
}

// Adds each comparison as 0 or 1. Only exact matches count, so a pixel blended at the edge of a
// glyph or a scaled picture is left out.
int CountPixels(const TPicture& Picture, TColor Color) {
    int Count = 0;
    for (int Y = 0; Y < Picture.Height(); ++Y)
        for (int X = 0; X < Picture.Width(); ++X)
            Count += Picture.ReadPixel(X, Y) == Color;
    return Count;
}

// Within a step of rounding of Expected in each of the low three bytes (a
// colour's channels), the top byte (a straight pixel's alpha) exactly, as
// systems blend.
testing::AssertionResult NearPixel(std::uint32_t Actual, std::uint32_t Expected) {
    const auto Off = [&](int Shift) {
        return std::abs(static_cast<int>(Actual >> Shift & 0xFF) -
                        static_cast<int>(Expected >> Shift & 0xFF));
    };
    if (Off(16) <= 1 && Off(8) <= 1 && Off(0) <= 1 && Actual >> 24 == Expected >> 24)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << Actual << " is not about " << Expected;
}

// A 16 x 9 picture, every pixel a different colour: a small, whole PNG.
TBytes GradientPng() {
    TBytes Pixels;
    // The largest values are 16 * 15 = 240 and 28 * 8 = 224, so both fit a byte without wrapping
    // and no two pixels share a colour. The round-trip test below repeats these factors and must
    // change with them.
    for (int Y = 0; Y < 9; ++Y)
        for (int X = 0; X < 16; ++X)
            Pixels.insert(Pixels.end(), {static_cast<std::uint8_t>(16 * X),
                                         static_cast<std::uint8_t>(28 * Y), 200});
    return PngBuilder::EncodePng(16, 9, 3, Pixels);
}

TEST(PictureDecode, ReadsEveryPixelOfAnRgbPng) {
    // The arguments are width, height and bytes per pixel, then the rows from the top, each from
    // the left.
    const TBytes Png = PngBuilder::EncodePng(3, 2, 3,
                                             TBytes{255, 0, 0, 0, 255, 0, 0, 0, 255, //
                                                    10, 20, 30, 0, 0, 0, 255, 255, 255});
    const TPicture Picture = TPicture::DecodePng(Png);
    ASSERT_FALSE(Picture.Empty());
    EXPECT_EQ(Picture.Width(), 3);
    EXPECT_EQ(Picture.Height(), 2);
    EXPECT_FALSE(Picture.HasAlpha());
    EXPECT_EQ(Picture.ReadPixel(0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(Picture.ReadPixel(1, 0), MakeColor(0, 255, 0));
    EXPECT_EQ(Picture.ReadPixel(2, 0), MakeColor(0, 0, 255));
    EXPECT_EQ(Picture.ReadPixel(0, 1), MakeColor(10, 20, 30));
    EXPECT_EQ(Picture.ReadPixel(1, 1), clBlack);
    EXPECT_EQ(Picture.ReadPixel(2, 1), clWhite);
    // An opaque picture becomes an opaque icon.
    EXPECT_EQ(Picture.StraightArgb(),
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E,
                                          0xFF000000, 0xFFFFFFFF}));
}

TEST(PictureDecode, TranslucentPixelsShowOverBlackAndComeBackStraightForAnIcon) {
    const TBytes Png =
        PngBuilder::EncodePng(3, 1, 4, TBytes{255, 0, 0, 255, 200, 100, 50, 128, 9, 9, 9, 0});
    const TPicture Picture = TPicture::DecodePng(Png);
    ASSERT_FALSE(Picture.Empty());
    EXPECT_TRUE(Picture.HasAlpha());
    EXPECT_EQ(Picture.ReadPixel(0, 0), MakeColor(255, 0, 0));
    // Half covered: half the colour over black.
    EXPECT_EQ(Picture.ReadPixel(1, 0), MakeColor(100, 50, 25));
    EXPECT_EQ(Picture.ReadPixel(2, 0), clBlack);

    const std::vector<std::uint32_t> Argb = Picture.StraightArgb();
    ASSERT_EQ(Argb.size(), 3u);
    EXPECT_EQ(Argb[0], 0xFFFF0000u);
    EXPECT_TRUE(NearPixel(Argb[1], 0x80C86432u)); // 128: 200, 100, 50
    EXPECT_EQ(Argb[2] >> 24, 0u);
}

TEST(PictureDecode, SixteenBitSamplesComeDownToEightBits) {
    // Two pixels, 16 bits a sample, each sample its 8-bit value twice over.
    struct TCase {
        std::uint8_t ColourType;
        bool Alpha;
        TColor Second; // the second pixel as it shows over black
    };
    const TCase Cases[] = {{2, false, MakeColor(10, 20, 30)}, {6, true, MakeColor(5, 10, 15)}};
    for (const TCase& C : Cases) {
        TBytes Raw = {0};
        const auto Put = [&](std::initializer_list<std::uint8_t> Samples) {
            for (std::uint8_t Sample : Samples)
                Raw.insert(Raw.end(), {Sample, Sample});
        };
        Put({200, 100, 50});
        if (C.Alpha) Put({255});
        Put({10, 20, 30});
        if (C.Alpha) Put({128});
        const TPicture Picture = TPicture::DecodePng(
            PngBuilder::PngAroundZlib(2, 1, false, PngBuilder::ZlibStored(Raw), C.ColourType, 16));
        ASSERT_EQ(Picture.Width(), 2) << "colour type " << int{C.ColourType};
        EXPECT_EQ(Picture.HasAlpha(), C.Alpha);
        EXPECT_EQ(Picture.Stride(), 2 * 4);
        EXPECT_EQ(Picture.ReadPixel(0, 0), MakeColor(200, 100, 50));
        EXPECT_TRUE(NearPixel(Picture.ReadPixel(1, 0), C.Second));
        const std::vector<std::uint32_t> Argb = Picture.StraightArgb();
        ASSERT_EQ(Argb.size(), 2u);
        EXPECT_EQ(Argb[0], 0xFFC86432u);
        EXPECT_TRUE(NearPixel(Argb[1], C.Alpha ? 0x800A141Eu : 0xFF0A141Eu));
    }
}

TEST(PictureDecode, NoBytesOrOtherDataGiveTheEmptyPicture) {
    const std::string Text = "splash.png";
    const TBytes Cases[] = {
        {},
        TBytes(Text.begin(), Text.end()),
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00}, // another format's start
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},                  // the signature alone
    };
    for (const TBytes& Bytes : Cases) {
        const TPicture Picture = TPicture::DecodePng(Bytes);
        EXPECT_TRUE(Picture.Empty()) << Bytes.size() << " bytes";
        EXPECT_EQ(Picture.Width(), 0);
        EXPECT_EQ(Picture.Data(), nullptr);
    }
}

TEST(PictureDecode, TruncatedAtAnyLengthGivesTheEmptyPicture) {
    const TBytes Png = GradientPng();
    // Without this a decoder that refused everything would pass the loop below.
    ASSERT_FALSE(TPicture::DecodePng(Png).Empty());
    // Runs from no bytes at all to one byte short of the whole, so even losing the last byte of
    // the final checksum must be noticed.
    for (std::size_t Length = 0; Length < Png.size(); ++Length)
        EXPECT_TRUE(TPicture::DecodePng(std::span(Png).first(Length)).Empty())
            << "cut at " << Length << " of " << Png.size();
}

TEST(PictureDecode, AnyFlippedByteGivesTheEmptyPicture) {
    // Every byte is under a checksum or decides the structure.
    const TBytes Png = GradientPng();
    for (std::size_t At = 0; At < Png.size(); ++At) {
        // A fresh copy each time keeps the damage to a single byte; the XOR with 0xFF changes all
        // its bits, so the byte can't stay as it was.
        TBytes Broken = Png;
        Broken[At] ^= 0xFF;
        EXPECT_TRUE(TPicture::DecodePng(Broken).Empty()) << "byte " << At << " flipped";
    }
}

TEST(PictureDecode, AHeaderStatingAnotherSizeGivesTheEmptyPicture) {
    TBytes Pixels(16 * 9 * 3, 0x80);
    struct TCase {
        std::uint32_t Width, Height;
    };
    const TCase Cases[] = {
        {32, 9},       // wider than the data
        {16, 18},      // taller than the data
        {0, 0},        // no pixels stated: made 0 x 0 below
        {30000, 30000} // far beyond the data, and beyond any splash
    };
    for (const TCase& C : Cases) {
        // The pixel data stays that of a 16 x 9 picture; only the size stated in the header
        // differs.
        TBytes Png = PngBuilder::EncodePng(16, 9, 3, Pixels, C.Width, C.Height);
        if (C.Width == 0) {
            // Width and height fields zeroed, the header's CRC made right again.
            std::fill(Png.begin() + 16, Png.begin() + 24, 0);
            // The signature takes 8 bytes and the chunk length 4, so the type starts at 12 and the
            // 13 header bytes at 16. The CRC covers type and data, 4 + 13 = 17 bytes, and is
            // stored at 29. Left stale, it would get the file refused for its checksum, and the
            // zero size would go untested.
            const std::uint32_t Crc = PngBuilder::Crc32(std::span(Png).subspan(12, 17));
            // PNG numbers are big-endian: the shifts 24, 16, 8 and 0 put the highest byte first.
            for (int I = 0; I < 4; ++I)
                Png[29 + I] = static_cast<std::uint8_t>(Crc >> (24 - 8 * I));
        }
        EXPECT_TRUE(TPicture::DecodePng(Png).Empty()) << C.Width << " x " << C.Height;
    }
}

// A side of 32,767 pixels is the longest every system makes (cairo's largest
// surface); beyond it, every system refuses alike, decoding included.
TEST(PictureSize, ASideFarBeyondWhatEverySystemMakesGivesTheEmptyPicture) {
    struct TSizeCase {
        int Width, Height;
        bool Made;
    };
    const TSizeCase Cases[] = {
        {32767, 1, true},  {1, 32767, true}, {32768, 1, false}, {40000, 1, false},
        {1, 40000, false}, {0, 5, false},    {5, -1, false},
    };
    for (const TSizeCase& Case : Cases) {
        const TPicture Blank(Case.Width, Case.Height);
        EXPECT_EQ(!Blank.Empty(), Case.Made) << Case.Width << " x " << Case.Height;
        if (Case.Made) {
            EXPECT_FALSE(Blank.HasAlpha());
            EXPECT_EQ(Blank.ReadPixel(Case.Width - 1, Case.Height - 1), clBlack);
        }
        if (Case.Width <= 0 || Case.Height <= 0) continue;
        const TBytes Png = PngBuilder::EncodePng(
            Case.Width, Case.Height, 3,
            TBytes(static_cast<std::size_t>(Case.Width) * Case.Height * 3, 90));
        const TPicture Decoded = TPicture::DecodePng(Png);
        EXPECT_EQ(!Decoded.Empty(), Case.Made) << "decoded " << Case.Width << " x " << Case.Height;
        if (Case.Made) {
            EXPECT_EQ(Decoded.ReadPixel(0, 0), MakeColor(90, 90, 90));
        }
    }
}

TEST(PictureFit, KeepsTheProportionsFromTheTopLeftCorner) {
    struct TCase {
        int SourceWidth, SourceHeight, BoxWidth, BoxHeight;
        TPictureRect Expected;
    };
    // Sizes are expected rounded down: 1000 x 1 scales to 960 x 0.96, so the height is 0. A strict
    // fit of 1672 x 941 would be 540 * 1672 / 941 = 959.5 wide, yet the full 960 is wanted. A
    // source or box without width gives the default rectangle.
    const TCase Cases[] = {
        // The supplied splash is within a pixel of the splash's shape: it fills it.
        {1672, 941, 960, 540, {0, 0, 960, 540}},
        {960, 540, 960, 540, {0, 0, 960, 540}},
        {941, 1672, 960, 540, {0, 0, 303, 540}}, // upright: 540 * 941 / 1672 = 303.9
        {500, 500, 960, 540, {0, 0, 540, 540}},
        {100, 50, 960, 540, {0, 0, 960, 480}}, // small pictures are enlarged
        {2000, 100, 960, 540, {0, 0, 960, 48}},
        {1000, 1, 960, 540, {0, 0, 960, 0}},
        {0, 941, 960, 540, {}},
        {1672, 941, 0, 540, {}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FitProportional(C.SourceWidth, C.SourceHeight, C.BoxWidth, C.BoxHeight),
                  C.Expected)
            << C.SourceWidth << " x " << C.SourceHeight;
}

TEST(PictureDraw, ScalesTheSourceIntoTheDestinationAndNowhereElse) {
    const TPicture Source = TPicture::DecodePng(PngBuilder::SolidRgbPng(2, 2, {255, 255, 255}));
    TPicture Target(40, 30);
    Target.DrawPicture(Source, {10, 5, 20, 10});
    // The four corner pixels of the box and one inside: the last column is 10 + 20 - 1 = 29, the
    // last row 5 + 10 - 1 = 14.
    for (auto [X, Y] : {std::pair{10, 5}, {29, 5}, {10, 14}, {29, 14}, {20, 10}})
        EXPECT_EQ(Target.ReadPixel(X, Y), clWhite) << X << ", " << Y;
    // An exact count shows that enlarging 2 x 2 to 20 x 10 leaves no edge pixel faded towards the
    // black behind it.
    EXPECT_EQ(CountPixels(Target, clWhite), 20 * 10);
    EXPECT_TRUE(BlackOutside(Target, {10, 5, 20, 10}));
}

TEST(PictureDraw, NearestSamplingRepeatsPixelsExactly) {
    const TPicture Source =
        TPicture::DecodePng(PngBuilder::EncodePng(2, 1, 3, TBytes{255, 0, 0, 0, 0, 255}));
    TPicture Target(8, 2);
    Target.DrawPicture(Source, {0, 0, 8, 2}, sfNearest);
    // Two source pixels over 8 columns repeat 4 times each, so the colour changes sharply between
    // columns 3 and 4, where a smoothing filter would mix them. Row 1 shows the single source row
    // repeated downwards.
    for (int X = 0; X < 8; ++X)
        EXPECT_EQ(Target.ReadPixel(X, 1), X < 4 ? MakeColor(255, 0, 0) : MakeColor(0, 0, 255));
}

TEST(PictureDraw, ATranslucentSourceLiesOverWhatIsThereByItsAlpha) {
    // Half covered (128 of 255) where the source is drawn, nothing where it
    // is wholly transparent.
    const TPicture Source = TPicture::DecodePng(
        PngBuilder::EncodePng(2, 1, 4, TBytes{200, 100, 50, 128, 255, 255, 255, 0}));
    ASSERT_TRUE(Source.HasAlpha());
    TPicture Target(6, 2);
    Target.Fill(MakeColor(0, 0, 200));
    Target.DrawPicture(Source, {0, 0, 4, 2}, sfNearest);
    for (int Y = 0; Y < 2; ++Y) {
        // 200 * 128 / 255 of the source and 200 * 127 / 255 of the blue under it.
        for (int X = 0; X < 2; ++X)
            EXPECT_TRUE(NearPixel(Target.ReadPixel(X, Y), MakeColor(100, 50, 125))) << X;
        for (int X = 2; X < 6; ++X)
            EXPECT_EQ(Target.ReadPixel(X, Y), MakeColor(0, 0, 200)) << X;
    }
}

TEST(PictureDraw, IntoAPictureWithAlphaWhatIsDrawnCoversItAndTheRestStaysClear) {
    const TPicture Opaque = TPicture::DecodePng(PngBuilder::SolidRgbPng(1, 1, {255, 0, 0}));
    const TPicture Translucent =
        TPicture::DecodePng(PngBuilder::EncodePng(1, 1, 4, TBytes{200, 100, 50, 128}));
    TPicture Target(5, 1, true);
    ASSERT_TRUE(Target.HasAlpha());
    Target.DrawPicture(Opaque, {0, 0, 2, 1}, sfNearest);
    Target.DrawPicture(Translucent, {3, 0, 1, 1}, sfNearest);
    const std::vector<std::uint32_t> Argb = Target.StraightArgb();
    ASSERT_EQ(Argb.size(), 5u);
    EXPECT_EQ(Argb[0], 0xFFFF0000u);
    EXPECT_EQ(Argb[1], 0xFFFF0000u);
    EXPECT_EQ(Argb[2], 0u);
    EXPECT_TRUE(NearPixel(Argb[3], 0x80C86432u)); // over nothing, the source as it was
    EXPECT_EQ(Argb[4], 0u);
}

TEST(PictureDraw, AnEmptyPictureDrawsNothing) {
    TPicture Target(8, 8);
    Target.DrawPicture(TPicture(), {0, 0, 8, 8});
    EXPECT_EQ(CountPixels(Target, clBlack), 64);
    TPicture Empty;
    Empty.DrawPicture(Target, {0, 0, 8, 8}); // and nothing is drawn into one
    Empty.Fill(clWhite);
    EXPECT_TRUE(Empty.Empty());
}

TEST(PictureText, OneLineAtTheTopOfItsBoxCentredAcross) {
    constexpr TColor Cyan = 0x00FFF55A;
    const TFontSpec Font{"sans-serif", 20, true};
    TPicture Picture(300, 60);
    const TPictureRect Box{20, 10, 260, 36};
    // These capitals are mirror-symmetric and have no descenders, so the lit area can stand for
    // the line's position.
    Picture.DrawTextLine("HIH", Font, Cyan, Box);

    EXPECT_TRUE(BlackOutside(Picture, Box));
    // Stems of a bold face are wholly covered: the exact colour shows.
    EXPECT_GT(CountPixels(Picture, Cyan), 20);
    // The bounds start inside out, so the first lit pixel sets all four. If nothing is lit, Right
    // stays -1 and the assertion after the loop stops the test.
    int Left = Picture.Width(), Right = -1, Top = Picture.Height(), Bottom = -1;
    for (int Y = 0; Y < Picture.Height(); ++Y)
        for (int X = 0; X < Picture.Width(); ++X)
            if (Picture.ReadPixel(X, Y) != clBlack) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
    ASSERT_GE(Right, Left);
    // Centred: the margins either side differ by the side bearings at most.
    EXPECT_NEAR(Left - Box.Left, Box.Left + Box.Width - 1 - Right, 3);
    // At the top: capitals start a few pixels under the box's top (the
    // ascent above them) and end well before its foot.
    EXPECT_GE(Top, Box.Top);
    EXPECT_LE(Top, Box.Top + 8);
    EXPECT_LE(Bottom, Box.Top + 24);
}

TEST(PictureText, ALineWiderThanItsBoxIsCutAtTheBox) {
    TPicture Picture(200, 40);
    const TPictureRect Box{50, 5, 40, 30};
    Picture.DrawTextLine("A LINE FAR TOO WIDE FOR IT", {"sans-serif", 20, true}, clWhite, Box);
    EXPECT_TRUE(BlackOutside(Picture, Box));
    // An all-black picture would satisfy the check above, so part of the line must still show.
    EXPECT_GT(CountPixels(Picture, clWhite), 0);
}

TEST(PictureFiles, ReadsAWholeFileOrNothing) {
    const std::filesystem::path Directory = testing::TempDir();
    const std::filesystem::path Path = Directory / "picture-test.bin";
    const TBytes Bytes = GradientPng();
    {
        // The enclosing block closes the stream, which flushes the bytes to the file before they
        // are read back.
        std::ofstream File(Path, std::ios::binary);
        File.write(reinterpret_cast<const char*>(Bytes.data()),
                   static_cast<std::streamsize>(Bytes.size()));
    }
    EXPECT_EQ(ReadRegularFile(Path, MaxPictureFileBytes), Bytes);
    std::filesystem::remove(Path);
    EXPECT_EQ(ReadRegularFile(Path, MaxPictureFileBytes), std::nullopt);
}

TEST(PictureFiles, WritesAPngThatDecodesToTheSamePixels) {
    const TPicture Source = TPicture::DecodePng(GradientPng());
    const std::filesystem::path Path = std::filesystem::path(testing::TempDir()) / "round.png";
    ASSERT_TRUE(Source.WritePng(Path));
    const TPicture Back = TPicture::DecodePng(ReadRegularFile(Path, MaxPictureFileBytes).value());
    std::filesystem::remove(Path);
    ASSERT_EQ(Back.Width(), 16);
    ASSERT_EQ(Back.Height(), 9);
    // The expected colours come from the gradient's formula, not from Source, so a decoding error
    // shared by both pictures would still show.
    for (int Y = 0; Y < 9; ++Y)
        for (int X = 0; X < 16; ++X)
            EXPECT_EQ(Back.ReadPixel(X, Y), MakeColor(16 * X, 28 * Y, 200));
    EXPECT_FALSE(TPicture().WritePng(Path));
}

// Linux names the running program in /proc; the Windows backend's own tests
// check its directory there.
#ifdef __linux__
TEST(PictureFiles, TheProgramDirectoryIsTheProgramsNotTheWorkingOne) {
    const std::filesystem::path Expected =
        std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::filesystem::path Before = std::filesystem::current_path();
    // Moves away while ProgramDirectory runs, so that an answer taken from the working directory
    // would differ from the expected one. The working directory belongs to the whole process, so
    // it is put back before the check.
    std::filesystem::current_path(testing::TempDir());
    const std::filesystem::path Directory = ProgramDirectory();
    std::filesystem::current_path(Before);
    EXPECT_EQ(std::filesystem::canonical(Directory), Expected);
}
#endif

// Tools write the canvas as a PNG through a picture: the two must agree on
// the pixel layout, or the file would come out with its colours swapped.
TEST(PictureFile, ACanvasSnapshotWritesWhatWasDrawnToAPng) {
    TPixelCanvas Canvas(8, 8);
    Canvas.SetPixel(3, 3, 0x000000FF); // red, as $00BBGGRR
    for (int X = 0; X < 8; ++X)
        Canvas.SetPixel(X, 6, 0x0000FF00); // a green row
    const std::string Path = ::testing::TempDir() + "pixel_canvas_test.png";
    const TPicture Snapshot =
        TPicture::FromPixels(Canvas.Data(), Canvas.Stride(), Canvas.Width(), Canvas.Height());
    ASSERT_TRUE(Snapshot.WritePng(Path));
    const auto Bytes = ReadRegularFile(Path, MaxPictureFileBytes);
    std::remove(Path.c_str());
    ASSERT_TRUE(Bytes.has_value());
    const TPicture Png = TPicture::DecodePng(*Bytes);
    ASSERT_EQ(Png.Width(), 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            EXPECT_EQ(Png.ReadPixel(X, Y), Canvas.ReadPixel(X, Y)) << X << "," << Y;
}

} // namespace

// Files that lie about themselves must be refused before the decoder trusts
// them; true files of every shape must pass.
#include "platform/PngCheck.h"

#include "platform/Picture.h"
#include "support/PngBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using PngBuilder::TBytes;

TBytes Rgb(int Width, int Height) {
    TBytes Pixels(static_cast<std::size_t>(Width) * Height * 3);
    std::mt19937 Random(7);
    for (auto& Byte : Pixels)
        Byte = static_cast<std::uint8_t>(Random() % 7 * 37);
    return Pixels;
}

// The filtered rows of an 8-bit RGB picture: a filter byte and three per pixel.
TBytes RawRows(std::size_t Bytes) {
    return TBytes(Bytes, 0);
}

void SetBigEndian32(TBytes& Bytes, std::size_t At, std::uint32_t Value) {
    for (int I = 0; I < 4; ++I)
        Bytes[At + I] = static_cast<std::uint8_t>(Value >> (24 - 8 * I));
}

struct TCase {
    const char* Name;
    TBytes File;
    bool Plausible;
};

std::vector<TCase> Cases() {
    std::vector<TCase> Cases;
    const TBytes Small = PngBuilder::EncodePng(16, 9, 3, Rgb(16, 9));
    Cases.push_back({"a whole stored-block PNG", Small, true});
    Cases.push_back({"an RGBA one", PngBuilder::EncodePng(5, 7, 4, TBytes(5 * 7 * 4, 9)), true});

    // 53 bytes that claim a chunk of 2 GB after the header.
    TBytes Lying(Small.begin(), Small.begin() + 33);
    Lying.insert(Lying.end(), {0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T'});
    Lying.resize(53, 0);
    Cases.push_back({"a 53-byte file claiming a chunk of 2 GB", Lying, false});

    TBytes OnePast = Small;
    SetBigEndian32(OnePast, 33, static_cast<std::uint32_t>(Small.size() - 33 - 12 - 12 + 1));
    Cases.push_back({"an IDAT one byte longer than the file holds", OnePast, false});
    TBytes LengthOver31Bits = Small;
    SetBigEndian32(LengthOver31Bits, 33, 0x80000000u);
    Cases.push_back({"a chunk length over 2^31 - 1", LengthOver31Bits, false});
    Cases.push_back({"cut short before IEND", TBytes(Small.begin(), Small.end() - 12), false});
    Cases.push_back({"no IHDR first", TBytes(Small.begin(), Small.begin() + 8), false});
    Cases.push_back({"not a PNG", TBytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, false});
    Cases.push_back({"no bytes", TBytes{}, false});

    // 8192 x 8193 is one row past 64 million pixels; 8192 x 8192 is not, but
    // its data must still be there.
    Cases.push_back({"a stated size above 64 million pixels",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 8192, 8193), false});
    Cases.push_back({"a stated 8192 x 8192 with one pixel's data",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 8192, 8192), false});
    Cases.push_back({"a stated width over 2^31 - 1",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 0xFFFFFFFFu, 9), false});

    // 1000 x 1000 RGB rows are 1000 x 3001 bytes.
    constexpr std::uint64_t Raw = 1000 * 3001;
    Cases.push_back({"fixed codes inflating to exactly the rows",
                     PngBuilder::PngAroundZlib(1000, 1000, false, PngBuilder::ZlibZeros(Raw)),
                     true});
    Cases.push_back({"a bomb: ten times the rows from a fifth of the bound",
                     PngBuilder::PngAroundZlib(1000, 1000, false, PngBuilder::ZlibZeros(10 * Raw)),
                     false});
    Cases.push_back({"one byte too many",
                     PngBuilder::PngAroundZlib(1000, 1000, false, PngBuilder::ZlibZeros(Raw + 1)),
                     false});
    Cases.push_back({"one byte too few",
                     PngBuilder::PngAroundZlib(1000, 1000, false, PngBuilder::ZlibZeros(Raw - 1)),
                     false});
    // A 1 x 1 picture holds 4 bytes of rows; a megabyte of zeros compresses
    // to some 6 KB, more than deflate could ever need for 4 bytes.
    Cases.push_back({"a small bomb, more data than deflate needs for the rows",
                     PngBuilder::PngAroundZlib(1, 1, false, PngBuilder::ZlibZeros(1 << 20)),
                     false});

    // Adam7 on 3 x 3 RGB: passes 1, 4, 5, 6 and 7 hold 1 x 1, 1 x 1, 2 x 1,
    // 1 x 2 and 3 x 1 pixels, 4 + 4 + 7 + 8 + 10 = 33 bytes with their
    // filter bytes; passes 2 and 3 are empty.
    Cases.push_back({"an interlaced 3 x 3 of 33 bytes",
                     PngBuilder::PngAroundZlib(3, 3, true, PngBuilder::ZlibStored(RawRows(33))),
                     true});
    Cases.push_back({"an interlaced 3 x 3 of 34 bytes",
                     PngBuilder::PngAroundZlib(3, 3, true, PngBuilder::ZlibStored(RawRows(34))),
                     false});
    Cases.push_back({"a plain 3 x 3 of 30 bytes",
                     PngBuilder::PngAroundZlib(3, 3, false, PngBuilder::ZlibStored(RawRows(30))),
                     true});
    return Cases;
}

TEST(PngCheck, RefusesWhatCouldNotBeThePictureItStates) {
    for (const TCase& Case : Cases())
        EXPECT_EQ(PngIsPlausible(Case.File), Case.Plausible) << Case.Name;
}

// What the check lets through the decoder shows, what it refuses is no picture.
TEST(PngCheck, TheDecoderShowsOnlyWhatPasses) {
    for (const TCase& Case : Cases()) {
        const TPicture Picture = TPicture::DecodePng(Case.File);
        if (!Case.Plausible) {
            EXPECT_TRUE(Picture.Empty()) << Case.Name;
        }
    }
    EXPECT_EQ(TPicture::DecodePng(PngBuilder::EncodePng(16, 9, 3, Rgb(16, 9))).Width(), 16);
    const TPicture Interlaced = TPicture::DecodePng(
        PngBuilder::PngAroundZlib(3, 3, true, PngBuilder::ZlibStored(RawRows(33))));
    EXPECT_EQ(Interlaced.Width(), 3);
}

// The decoder's own encoder compresses with dynamic codes of every length:
// pictures it writes must pass, noisy or flat, small or large.
TEST(PngCheck, PassesWhatTheSystemsEncoderWrites) {
    const std::filesystem::path Path = std::filesystem::path(testing::TempDir()) / "check.png";
    for (const auto& [Width, Height] : {std::pair{1, 1}, {3, 200}, {640, 360}, {1672, 941}}) {
        TPicture Picture(Width, Height);
        std::mt19937 Random(static_cast<unsigned>(Width));
        for (int Band = 0; Band < 12; ++Band) {
            TPicture Patch(std::max(1, Width / 7), std::max(1, Height / 5));
            Patch.Fill(MakeColor(Random() % 256, Random() % 256, Random() % 256));
            Picture.DrawPicture(Patch, {static_cast<int>(Random() % Width),
                                        static_cast<int>(Random() % Height), Width / 3 + 1,
                                        Height / 4 + 1});
        }
        Picture.DrawTextLine("GORVALD 0123456789", {"sans-serif", 30, true}, clWhite,
                             {0, 0, Width, Height});
        ASSERT_TRUE(Picture.WritePng(Path));
        std::ifstream File(Path, std::ios::binary);
        const TBytes Bytes((std::istreambuf_iterator<char>(File)),
                           std::istreambuf_iterator<char>());
        EXPECT_TRUE(PngIsPlausible(Bytes)) << Width << " x " << Height;
        EXPECT_EQ(TPicture::DecodePng(Bytes).Width(), Width);
    }
    std::filesystem::remove(Path);
}

} // namespace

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
#include <string>

namespace {

using namespace std::literals;
using PngBuilder::Joined;
using PngBuilder::TBytes;
using PngBuilder::TChunk;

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

// The bounds the cases are held to: the program's own edges, tried on files
// of kilobytes, 64 KB and 64 x 64 pixels in place of 64 MB and 8192 x 8192.
constexpr TPngLimits SmallBounds{.FileBytes = std::size_t{64} << 10, .Pixels = 64 * 64};

// A decoder that only notes what it is handed.
std::vector<TBytes> Handed;
TPicture NoteWhatIsHanded(std::span<const std::uint8_t> Png) {
    Handed.emplace_back(Png.begin(), Png.end());
    return TPicture(1, 1);
}

void SetBigEndian32(TBytes& Bytes, std::size_t At, std::uint32_t Value) {
    for (int I = 0; I < 4; ++I)
        Bytes[At + I] = static_cast<std::uint8_t>(Value >> (24 - 8 * I));
}

struct TCase {
    std::string Name;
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

    // 64 x 65 is one row past the pixels allowed; 64 x 64 is not, but its
    // data must still be there.
    Cases.push_back({"a stated size above the pixels allowed",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 64, 65), false});
    Cases.push_back({"a stated 64 x 64 with one pixel's data",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 64, 64), false});
    Cases.push_back({"a stated width over 2^31 - 1",
                     PngBuilder::EncodePng(1, 1, 3, TBytes{1, 2, 3}, 0xFFFFFFFFu, 9), false});

    // 64 x 64 RGB rows are 64 x 193 bytes.
    constexpr std::uint64_t Raw = 64 * 193;
    Cases.push_back({"fixed codes inflating to exactly the rows",
                     PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(Raw)), true});
    Cases.push_back({"a bomb: ten times the rows from a fraction of the bound",
                     PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(10 * Raw)),
                     false});
    Cases.push_back({"one byte too many",
                     PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(Raw + 1)),
                     false});
    Cases.push_back({"one byte too few",
                     PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(Raw - 1)),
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
    // Adam7 on 9 x 9 RGB: every pass holds pixels, 14 + 8 + 10 + 21 + 32 + 65
    // + 112 bytes.
    Cases.push_back({"an interlaced 9 x 9 of 262 bytes",
                     PngBuilder::PngAroundZlib(9, 9, true, PngBuilder::ZlibStored(RawRows(262))),
                     true});

    // Every colour type at every depth it allows, 3 x 1, with the row bytes
    // it holds: a filter byte and 3 pixels' bits, rounded up to whole bytes.
    struct TFormat {
        std::uint8_t ColourType, BitDepth;
        std::size_t RowBytes;
    };
    for (const TFormat& F : {TFormat{0, 1, 2},
                             {0, 2, 2},
                             {0, 4, 3},
                             {0, 8, 4},
                             {0, 16, 7},
                             {2, 16, 19},
                             {3, 1, 2},
                             {3, 2, 2},
                             {3, 4, 3},
                             {3, 8, 4},
                             {4, 8, 7},
                             {4, 16, 13},
                             {6, 8, 13},
                             {6, 16, 25}})
        Cases.push_back(
            {"a 3 x 1 of colour type " + std::to_string(F.ColourType) + " at " +
                 std::to_string(F.BitDepth) + " bits",
             PngBuilder::PngAroundZlib(3, 1, false, PngBuilder::ZlibStored(RawRows(F.RowBytes)),
                                       F.ColourType, F.BitDepth),
             true});
    // The pixels allowed exactly, grey at 1 bit: 64 rows of 1 + 8 bytes.
    Cases.push_back({"a stated 64 x 64 with all its rows",
                     PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(64 * 9), 0, 1),
                     true});
    // No pixels need no rows: only the stated size is wrong.
    Cases.push_back({"a stated 0 x 9 with no rows",
                     PngBuilder::PngAroundZlib(0, 9, false, PngBuilder::ZlibStored({})), false});
    Cases.push_back({"a stated 16 x 0 with no rows",
                     PngBuilder::PngAroundZlib(16, 0, false, PngBuilder::ZlibStored({})), false});

    // Small's IHDR, IDAT and IEND taken apart and put together otherwise.
    const std::vector<TChunk> Parts = PngBuilder::ChunksOf(Small);
    const auto With = [&](std::vector<TChunk> Chunks) { return PngBuilder::PngOfChunks(Chunks); };
    const TChunk Text{"tEXt", Joined("Title\0Gorvald"sv)};
    const TChunk &Header = Parts[0], &Data = Parts[1], &End = Parts[2];
    const std::size_t Half = Data.Data.size() / 2;
    const TChunk FirstHalf{"IDAT", TBytes(Data.Data.begin(), Data.Data.begin() + Half)};
    const TChunk SecondHalf{"IDAT", TBytes(Data.Data.begin() + Half, Data.Data.end())};
    Cases.push_back({"the image data in two IDAT chunks in a row",
                     With({Header, FirstHalf, SecondHalf, End}), true});
    Cases.push_back({"the image data split by a text chunk",
                     With({Header, FirstHalf, Text, SecondHalf, End}), false});
    Cases.push_back({"the image data's second half in a text chunk",
                     With({Header, FirstHalf, {"tEXt", SecondHalf.Data}, End}), false});
    Cases.push_back({"more image data after a text chunk",
                     With({Header, Data, Text, {"IDAT", {0}}, End}), false});
    Cases.push_back(
        {"a text chunk before and after the data", With({Header, Text, Data, Text, End}), true});
    Cases.push_back({"a CRC wrong in IEND", With({Header, Data, {"IEND", {}, true}}), false});
    Cases.push_back({"a CRC wrong in a text chunk",
                     With({Header, {Text.Type, Text.Data, true}, Data, End}), false});
    Cases.push_back(
        {"a CRC wrong in the header", With({{"IHDR", Header.Data, true}, Data, End}), false});
    Cases.push_back({"a critical chunk no decoder knows",
                     With({Header, {"CRIT", {1, 2, 3}}, Data, End}), false});
    Cases.push_back({"an ancillary chunk no decoder knows",
                     With({Header, {"crIt", {1, 2, 3}}, Data, End}), true});
    Cases.push_back(
        {"a chunk named with a digit", With({Header, {"tEX1", {1}}, Data, End}), false});
    Cases.push_back({"the header's figures under another name first",
                     With({{"hDRi", Header.Data}, Header, Data, End}), false});
    TChunk LongHeader = Header;
    LongHeader.Data.push_back(0);
    Cases.push_back({"a header of 14 bytes", With({LongHeader, Data, End}), false});
    // The figures would lie past the end of the file, which is copied to a
    // buffer of its own size so that an address checker sees a read past it.
    const TBytes NoHeader = With({{"IHDR", {}}});
    Cases.push_back({"a header of no bytes that ends the file", TBytes(NoHeader), false});

    // The file's own bound: what follows IEND is not read, but counts.
    TBytes AtTheBound = Small;
    AtTheBound.resize(SmallBounds.FileBytes, 0);
    Cases.push_back({"a file of the bytes allowed", AtTheBound, true});
    AtTheBound.push_back(0);
    Cases.push_back({"a file one byte over", AtTheBound, false});
    return Cases;
}

TEST(PngCheck, RefusesWhatCouldNotBeThePictureItStates) {
    for (const TCase& Case : Cases())
        EXPECT_EQ(PngIsPlausible(Case.File, SmallBounds), Case.Plausible) << Case.Name;
}

// The program's bounds are 64 MB and 64 million pixels: 8192 x 8192, grey at
// 1 bit, 8192 rows of 1 + 1024 bytes, passes, one row more does not.
TEST(PngCheck, TheProgramsBoundsAre64MBAnd64MillionPixels) {
    EXPECT_EQ(MaxPictureFileBytes, std::size_t{64} << 20);
    EXPECT_EQ(MaxPicturePixels, std::uint64_t{64} << 20);
    EXPECT_EQ(TPngLimits{}.FileBytes, MaxPictureFileBytes);
    EXPECT_EQ(TPngLimits{}.Pixels, MaxPicturePixels);
    EXPECT_TRUE(PngIsPlausible(
        PngBuilder::PngAroundZlib(8192, 8192, false, PngBuilder::ZlibZeros(8192 * 1025), 0, 1)));
    EXPECT_FALSE(PngIsPlausible(
        PngBuilder::PngAroundZlib(8192, 8193, false, PngBuilder::ZlibZeros(8193 * 1025), 0, 1)));
}

// Every bit of a file is under a checksum or decides its structure: changed,
// the file is refused here, whatever a decoder of some version forgives.
TEST(PngCheck, RefusesAnyBitChanged) {
    const TBytes Png = PngBuilder::EncodePng(16, 9, 3, Rgb(16, 9));
    ASSERT_TRUE(PngIsPlausible(Png, SmallBounds));
    for (std::size_t At = 0; At < Png.size(); ++At)
        for (int Bit = 0; Bit < 8; ++Bit) {
            TBytes Broken = Png;
            Broken[At] ^= static_cast<std::uint8_t>(1 << Bit);
            EXPECT_FALSE(PngIsPlausible(Broken, SmallBounds)) << "byte " << At << ", bit " << Bit;
        }
}

// What the check lets through is handed to the decoder as its checked copy,
// what it refuses never reaches it and is no picture.
TEST(PngCheck, TheDecoderShowsOnlyWhatPasses) {
    for (const TCase& Case : Cases()) {
        Handed.clear();
        const TPicture Noted = TPicture::DecodePng(Case.File, SmallBounds, NoteWhatIsHanded);
        if (Case.Plausible) {
            ASSERT_EQ(Handed.size(), 1u) << Case.Name;
            EXPECT_EQ(Handed[0], PngForDecoder(Case.File, SmallBounds)) << Case.Name;
            EXPECT_FALSE(Noted.Empty()) << Case.Name;
        } else {
            EXPECT_TRUE(Handed.empty()) << Case.Name;
            EXPECT_TRUE(Noted.Empty()) << Case.Name;
            EXPECT_TRUE(TPicture::DecodePng(Case.File, SmallBounds).Empty()) << Case.Name;
        }
    }
    EXPECT_EQ(TPicture::DecodePng(PngBuilder::EncodePng(16, 9, 3, Rgb(16, 9))).Width(), 16);
    const TPicture Interlaced = TPicture::DecodePng(
        PngBuilder::PngAroundZlib(3, 3, true, PngBuilder::ZlibStored(RawRows(33))));
    EXPECT_EQ(Interlaced.Width(), 3);
}

// Whatever else a file holds, the decoder sees only the picture: a
// compressed text or colour profile that inflates to a gigabyte costs it
// nothing, and a damaged file never reaches it.
TEST(PngCheck, TheDecoderIsHandedOnlyThePicture) {
    const TBytes Bare = PngBuilder::EncodePng(16, 9, 3, Rgb(16, 9));
    // A gigabyte of zeros in some 6.7 MB.
    const TBytes GigabyteOfZeros = PngBuilder::ZlibZeros(std::uint64_t{1} << 30);
    const std::vector<TChunk> Extras = {
        {"zTXt", Joined("Comment\0\0"sv, GigabyteOfZeros)},
        {"iTXt", Joined("Comment\0\1\0\0\0"sv, GigabyteOfZeros)},
        {"iCCP", Joined("Profile\0\0"sv, GigabyteOfZeros)},
        {"tEXt", Joined("Title\0Gorvald"sv)},
        {"gAMA", {0, 0, 0xB1, 0x8F}},
        {"bKGD", {0, 0, 0, 0, 0, 0}},
    };
    std::vector<TChunk> All = PngBuilder::ChunksOf(Bare);
    for (const TChunk& Extra : Extras) {
        std::vector<TChunk> Chunks = PngBuilder::ChunksOf(Bare);
        Chunks.insert(Chunks.begin() + 1, Extra);
        EXPECT_EQ(PngForDecoder(PngBuilder::PngOfChunks(Chunks)), Bare) << Extra.Type;
        All.insert(All.end() - 1, Extra); // between the image data and IEND
    }
    const TBytes Bomb = PngBuilder::PngOfChunks(All);
    Handed.clear();
    TPicture::DecodePng(Bomb, {}, NoteWhatIsHanded);
    EXPECT_EQ(Handed, std::vector<TBytes>{Bare}) << "all of them";
    EXPECT_EQ(TPicture::DecodePng(Bomb).ReadPixel(5, 4), TPicture::DecodePng(Bare).ReadPixel(5, 4));

    // A palette picture keeps its palette and its transparency.
    std::vector<TChunk> Palette = PngBuilder::ChunksOf(
        PngBuilder::PngAroundZlib(3, 1, false, PngBuilder::ZlibStored(RawRows(4)), 3, 8));
    Palette.insert(Palette.begin() + 1, {{"PLTE", {255, 0, 0}}, {"tRNS", {128}}});
    const TBytes Kept = PngBuilder::PngOfChunks(Palette);
    Palette.insert(Palette.begin() + 1, Extras[0]);
    EXPECT_EQ(PngForDecoder(PngBuilder::PngOfChunks(Palette)), Kept);

    TBytes Damaged = Bare;
    Damaged[Damaged.size() - 20] ^= 0x01;
    EXPECT_TRUE(PngForDecoder(Damaged).empty());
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

// "splash.png" beside the program is whatever the user left there. Through
// the program's own reader, anything but a true picture is no picture (the
// splash is then black with its title), and nothing holds the start up: not
// a directory, a missing file, a file of gigabytes or one that lies about its
// contents. The pipes and devices of each system are in its own folder.
#include "support/SplashFiles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using PngBuilder::TBytes;

TEST(SplashFile, AnythingButATruePictureIsNone) {
    const TScratchFolder Folder;
    const auto& Directory = Folder.Path;

    WriteBytes(Directory / "true.png", PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    const TPicture True = LoadSplashFrom(Directory / "true.png");
    EXPECT_EQ(True.Width(), 8);
    EXPECT_EQ(True.ReadPixel(3, 3), MakeColor(255, 0, 0));

    std::filesystem::create_directory(Directory / "directory.png");
    EXPECT_TRUE(LoadSplashFrom(Directory / "directory.png").Empty()) << "a directory";
    EXPECT_TRUE(LoadSplashFrom(Directory / "missing.png").Empty()) << "no file";

    // A true picture at its head, then gigabytes of nothing (sparse on disk).
    const auto Huge = Directory / "huge.png";
    WriteBytes(Huge, PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    std::filesystem::resize_file(Huge, std::uintmax_t{5} << 30);
    EXPECT_TRUE(LoadSplashFrom(Huge).Empty()) << "a file of 5 GB";
    std::filesystem::remove(Huge);

    // 53 bytes whose second chunk claims 2 GB.
    TBytes Lying = PngBuilder::SolidRgbPng(8, 6, {255, 0, 0});
    Lying.resize(53);
    Lying[33] = 0x7F;
    Lying[34] = Lying[35] = Lying[36] = 0xFF;
    WriteBytes(Directory / "lying.png", Lying);
    EXPECT_TRUE(LoadSplashFrom(Directory / "lying.png").Empty()) << "lying chunk lengths";

    // A decoder that shows what it can read would show this one: a pixel
    // changed under its chunk's checksum.
    TBytes Damaged = PngBuilder::SolidRgbPng(8, 6, {255, 0, 0});
    Damaged[Damaged.size() - 20] ^= 0x01;
    WriteBytes(Directory / "damaged.png", Damaged);
    EXPECT_TRUE(LoadSplashFrom(Directory / "damaged.png").Empty())
        << "a checksum that does not match";

    // A compressed text chunk of a gigabyte beside a true picture: the
    // picture shows, and the text is never inflated.
    std::vector<PngBuilder::TChunk> Chunks =
        PngBuilder::ChunksOf(PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    using namespace std::literals;
    Chunks.insert(Chunks.begin() + 1,
                  {"zTXt", PngBuilder::Joined("Comment\0\0"sv,
                                              PngBuilder::ZlibZeros(std::uint64_t{1} << 30))});
    WriteBytes(Directory / "text-bomb.png", PngBuilder::PngOfChunks(Chunks));
    EXPECT_EQ(LoadSplashFrom(Directory / "text-bomb.png").ReadPixel(3, 3), MakeColor(255, 0, 0))
        << "a text that inflates to 1 GB";

    // 64 x 64 RGB holds 64 x 193 bytes of rows; this inflates to 100 MB.
    WriteBytes(Directory / "bomb.png",
               PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(100 << 20)));
    EXPECT_TRUE(LoadSplashFrom(Directory / "bomb.png").Empty()) << "a zlib bomb";
}

} // namespace

// "splash.png" beside the program is whatever the user left there. Through
// the program's own reader, anything but a true picture is no picture (the
// splash is then black with its title), and nothing holds the start up.
#include "app/Splash.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "support/PngBuilder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using PngBuilder::TBytes;

TPicture LoadFrom(const fs::path& Path) {
    const TSplashSources Sources{{}, [Path] { return ReadRegularFile(Path, MaxPictureFileBytes); }};
    return LoadSplashPicture(Sources);
}

void WriteBytes(const fs::path& Path, const TBytes& Bytes) {
    std::ofstream File(Path, std::ios::binary);
    File.write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
}

TEST(SplashFile, AnythingButATruePictureIsNone) {
    const fs::path Directory =
        fs::path(testing::TempDir()) / ("splash-file-" + std::to_string(getpid()));
    fs::remove_all(Directory);
    fs::create_directories(Directory);

    WriteBytes(Directory / "true.png", PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    const TPicture True = LoadFrom(Directory / "true.png");
    EXPECT_EQ(True.Width(), 8);
    EXPECT_EQ(True.ReadPixel(3, 3), MakeColor(255, 0, 0));

    fs::create_directory(Directory / "directory.png");
    EXPECT_TRUE(LoadFrom(Directory / "directory.png").Empty()) << "a directory";

    ASSERT_EQ(mkfifo((Directory / "fifo.png").c_str(), 0600), 0);
    EXPECT_TRUE(LoadFrom(Directory / "fifo.png").Empty()) << "a FIFO";

    fs::create_symlink("/dev/zero", Directory / "zero.png");
    EXPECT_TRUE(LoadFrom(Directory / "zero.png").Empty()) << "a link to /dev/zero";
    fs::create_symlink("/dev/urandom", Directory / "urandom.png");
    EXPECT_TRUE(LoadFrom(Directory / "urandom.png").Empty()) << "a link to /dev/urandom";

    // A true picture at its head, then gigabytes of nothing (sparse on disk).
    const fs::path Huge = Directory / "huge.png";
    WriteBytes(Huge, PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    ASSERT_EQ(truncate(Huge.c_str(), off_t{5} << 30), 0);
    EXPECT_TRUE(LoadFrom(Huge).Empty()) << "a file of 5 GB";

    // 53 bytes whose second chunk claims 2 GB.
    TBytes Lying = PngBuilder::SolidRgbPng(8, 6, {255, 0, 0});
    Lying.resize(53);
    Lying[33] = 0x7F;
    Lying[34] = Lying[35] = Lying[36] = 0xFF;
    WriteBytes(Directory / "lying.png", Lying);
    EXPECT_TRUE(LoadFrom(Directory / "lying.png").Empty()) << "lying chunk lengths";

    // 64 x 64 RGB holds 64 x 193 bytes of rows; this inflates to 100 MB.
    WriteBytes(Directory / "bomb.png",
               PngBuilder::PngAroundZlib(64, 64, false, PngBuilder::ZlibZeros(100 << 20)));
    EXPECT_TRUE(LoadFrom(Directory / "bomb.png").Empty()) << "a zlib bomb";

    fs::remove_all(Directory);
}

} // namespace

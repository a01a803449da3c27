// "splash.png" beside the Windows program is whatever the user left there.
// Through the program's own reader, anything but a true picture is no
// picture (the splash is then black with its title), and nothing holds the
// start up: not a directory, a pipe, a device, a file of gigabytes or one
// that lies about its contents.
#include "app/Splash.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "platform/win32/Win32.h"
#include "support/PngBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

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

TEST(Win32SplashFile, AnythingButATruePictureIsNone) {
    const fs::path Directory =
        fs::path(testing::TempDir()) / ("splash-file-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(Directory);
    fs::create_directories(Directory);

    WriteBytes(Directory / "true.png", PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    const TPicture True = LoadFrom(Directory / "true.png");
    EXPECT_EQ(True.Width(), 8);
    EXPECT_EQ(True.ReadPixel(3, 3), MakeColor(255, 0, 0));

    fs::create_directory(Directory / "directory.png");
    EXPECT_TRUE(LoadFrom(Directory / "directory.png").Empty()) << "a directory";
    EXPECT_TRUE(LoadFrom(Directory / "missing.png").Empty()) << "no file";
    EXPECT_TRUE(LoadFrom("NUL").Empty()) << "the null device";

    // A pipe with a server that never writes: refused without waiting.
    const std::wstring PipeName =
        L"\\\\.\\pipe\\gorvald-splash-" + std::to_wstring(GetCurrentProcessId());
    HANDLE Pipe = CreateNamedPipeW(PipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr);
    ASSERT_NE(Pipe, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(LoadFrom(PipeName).Empty()) << "a named pipe";
    CloseHandle(Pipe);

    // A true picture at its head, then gigabytes of nothing.
    const fs::path Huge = Directory / "huge.png";
    WriteBytes(Huge, PngBuilder::SolidRgbPng(8, 6, {255, 0, 0}));
    fs::resize_file(Huge, std::uintmax_t{5} << 30);
    EXPECT_TRUE(LoadFrom(Huge).Empty()) << "a file of 5 GB";
    fs::remove(Huge);

    // 53 bytes whose second chunk claims 2 GB.
    TBytes Lying = PngBuilder::SolidRgbPng(8, 6, {255, 0, 0});
    Lying.resize(53);
    Lying[33] = 0x7F;
    Lying[34] = Lying[35] = Lying[36] = 0xFF;
    WriteBytes(Directory / "lying.png", Lying);
    EXPECT_TRUE(LoadFrom(Directory / "lying.png").Empty()) << "lying chunk lengths";

    // The system's decoder would show this one: a pixel changed under its
    // chunk's checksum.
    TBytes Damaged = PngBuilder::SolidRgbPng(8, 6, {255, 0, 0});
    Damaged[Damaged.size() - 20] ^= 0x01;
    WriteBytes(Directory / "damaged.png", Damaged);
    EXPECT_TRUE(LoadFrom(Directory / "damaged.png").Empty()) << "a checksum that does not match";

    fs::remove_all(Directory);
}

TEST(Win32SplashFile, ReadsAWholeRegularFileWithinItsBoundOnly) {
    const fs::path File = fs::path(testing::TempDir()) /
                          ("bounded-" + std::to_string(GetCurrentProcessId()) + ".bin");
    WriteBytes(File, TBytes(1000, 0x5A));
    const auto Whole = ReadRegularFile(File, 1000);
    ASSERT_TRUE(Whole.has_value());
    EXPECT_EQ(Whole->size(), 1000u);
    EXPECT_EQ((*Whole)[999], 0x5A);
    EXPECT_FALSE(ReadRegularFile(File, 999).has_value()) << "one byte over the bound";
    WriteBytes(File, {});
    const auto Empty = ReadRegularFile(File, 10);
    ASSERT_TRUE(Empty.has_value());
    EXPECT_TRUE(Empty->empty());
    fs::remove(File);
}

} // namespace

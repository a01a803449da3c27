// Reading a file the user may have put anything in place of: only a regular
// file, only up to the bound, and never waiting on it.
#include "platform/ProgramFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ProgramFilesTest : public testing::Test {
protected:
    void SetUp() override {
        FDirectory = fs::path(testing::TempDir()) / ("program-files-" + std::to_string(getpid()));
        fs::remove_all(FDirectory);
        fs::create_directories(FDirectory);
    }
    void TearDown() override { fs::remove_all(FDirectory); }

    fs::path Write(const char* Name, std::size_t Bytes) {
        const fs::path Path = FDirectory / Name;
        std::ofstream File(Path, std::ios::binary);
        for (std::size_t I = 0; I < Bytes; ++I)
            File.put(static_cast<char>(I));
        return Path;
    }

    fs::path FDirectory;
};

TEST_F(ProgramFilesTest, ReadsARegularFileUpToTheBound) {
    const auto Ten = ReadRegularFile(Write("ten", 10), 10);
    ASSERT_TRUE(Ten.has_value());
    EXPECT_EQ(*Ten, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ReadRegularFile(Write("eleven", 11), 10), std::nullopt);
    EXPECT_EQ(ReadRegularFile(Write("empty", 0), 10), std::vector<std::uint8_t>{});
    EXPECT_EQ(ReadRegularFile(FDirectory / "missing", 10), std::nullopt);
    EXPECT_EQ(ReadRegularFile(FDirectory / "no-such-dir" / "splash.png", 10), std::nullopt);

    // A file that holds more than its stated size (0 here), as one still
    // being written does: read to its end, but never past the bound.
    std::ifstream Version("/proc/version", std::ios::binary);
    const std::vector<std::uint8_t> Text((std::istreambuf_iterator<char>(Version)),
                                         std::istreambuf_iterator<char>());
    ASSERT_GT(Text.size(), 10u);
    EXPECT_EQ(ReadRegularFile("/proc/version", Text.size()), Text);
    EXPECT_EQ(ReadRegularFile("/proc/version", Text.size() - 1), std::nullopt);
}

// Each of these once threw, blocked for ever or read without end.
TEST_F(ProgramFilesTest, RefusesWhatIsNoRegularFileOrTooBig) {
    constexpr std::size_t Bound = std::size_t{64} << 20;
    const fs::path Directory = FDirectory / "a-directory";
    fs::create_directory(Directory);
    EXPECT_EQ(ReadRegularFile(Directory, Bound), std::nullopt) << "a directory";

    // No writer ever comes: an open that waited for one would never return.
    const fs::path Fifo = FDirectory / "a-fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadRegularFile(Fifo, Bound), std::nullopt) << "a FIFO";

    for (const char* Device : {"/dev/zero", "/dev/urandom"}) {
        const fs::path Link = FDirectory / (fs::path(Device).filename().string() + "-link");
        fs::create_symlink(Device, Link);
        EXPECT_EQ(ReadRegularFile(Link, Bound), std::nullopt) << Device;
    }

    // A sparse file of 4 GB takes no room on the disk.
    const fs::path Huge = FDirectory / "huge";
    {
        const int Fd = open(Huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(Fd, 0);
        ASSERT_EQ(ftruncate(Fd, off_t{4} << 30), 0);
        close(Fd);
    }
    EXPECT_EQ(ReadRegularFile(Huge, Bound), std::nullopt) << "a sparse 4 GB file";
    // A link to a regular file is that file.
    const fs::path Ten = Write("ten", 10);
    fs::create_symlink(Ten, FDirectory / "ten-link");
    EXPECT_EQ(ReadRegularFile(FDirectory / "ten-link", Bound)->size(), 10u);
}

} // namespace

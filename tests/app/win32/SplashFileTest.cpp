// "splash.png" beside the Windows program as the null device or a named
// pipe: no picture, and no wait; and the bounded reader behind it.
#include "platform/win32/Win32.h"
#include "support/SplashFiles.h"

#include <string>

namespace {

namespace fs = std::filesystem;
using PngBuilder::TBytes;

TEST(Win32SplashFile, TheNullDeviceOrANamedPipeIsNone) {
    EXPECT_TRUE(LoadSplashFrom("NUL").Empty()) << "the null device";

    // A pipe with a server that never writes: refused without waiting.
    const std::wstring PipeName =
        L"\\\\.\\pipe\\gorvald-splash-" + std::to_wstring(GetCurrentProcessId());
    HANDLE Pipe = CreateNamedPipeW(PipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                   4096, 0, nullptr);
    ASSERT_NE(Pipe, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(LoadSplashFrom(PipeName).Empty()) << "a named pipe";
    CloseHandle(Pipe);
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

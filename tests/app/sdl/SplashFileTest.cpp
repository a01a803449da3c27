// "splash.png" as a FIFO or a link to a device that never ends: no picture,
// and no wait.
#include "support/SplashFiles.h"

#include <sys/stat.h>

namespace {

TEST(SplashFile, AFifoOrADeviceIsNone) {
    const TScratchFolder Folder;
    const auto& Directory = Folder.Path;

    ASSERT_EQ(mkfifo((Directory / "fifo.png").c_str(), 0600), 0);
    EXPECT_TRUE(LoadSplashFrom(Directory / "fifo.png").Empty()) << "a FIFO";

    std::filesystem::create_symlink("/dev/zero", Directory / "zero.png");
    EXPECT_TRUE(LoadSplashFrom(Directory / "zero.png").Empty()) << "a link to /dev/zero";
    std::filesystem::create_symlink("/dev/urandom", Directory / "urandom.png");
    EXPECT_TRUE(LoadSplashFrom(Directory / "urandom.png").Empty()) << "a link to /dev/urandom";
}

} // namespace

// Where the Windows program finds its own files: its directory, from the
// module's path, and the resources the build put into it.
#include "platform/ProgramFiles.h"

#include "platform/Picture.h"
#include "platform/Resources.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Win32ProgramFiles, TheProgramDirectoryHoldsTheProgramWhateverTheWorkingDirectory) {
    const std::filesystem::path Before = std::filesystem::current_path();
    std::filesystem::current_path(testing::TempDir());
    const std::filesystem::path Directory = ProgramDirectory();
    std::filesystem::current_path(Before);
    ASSERT_FALSE(Directory.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(Directory / "platform_tests.exe")) << Directory;
    EXPECT_NE(std::filesystem::weakly_canonical(Directory),
              std::filesystem::weakly_canonical(testing::TempDir()));
}

TEST(Win32ProgramFiles, ResourcesAreFoundByTheirExactNameOnly) {
    // The test programs carry the program's resource script.
    const auto Splash = FindProgramResource("SPLASH_IMG");
    ASSERT_FALSE(Splash.empty());
    const TPicture Picture = TPicture::DecodePng(Splash);
    EXPECT_EQ(Picture.Width(), 1672);
    EXPECT_EQ(Picture.Height(), 941);
    EXPECT_FALSE(TPicture::DecodePng(FindProgramResource("MAINICON")).Empty());

    // The system's lookup would ignore case; ours does not.
    const std::string Names[] = {"splash_img", "Splash_Img", "SPLASH",
                                 "NOSUCHNAME", "",           std::string(80, 'A')};
    for (const std::string& Name : Names)
        EXPECT_TRUE(FindProgramResource(Name).empty()) << '"' << Name << '"';
}

} // namespace

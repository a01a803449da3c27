// For tests of "splash.png" as the user may leave it beside the program: a
// scratch folder of the test's own, files written byte for byte, and the
// splash picture loaded from a path through the program's own reader.
#pragma once

#include "app/Splash.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"
#include "support/PngBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

inline TPicture LoadSplashFrom(const std::filesystem::path& Path) {
    const TSplashSources Sources{{}, [Path] { return ReadRegularFile(Path, MaxPictureFileBytes); }};
    return LoadSplashPicture(Sources);
}

inline void WriteBytes(const std::filesystem::path& Path, const PngBuilder::TBytes& Bytes) {
    std::ofstream File(Path, std::ios::binary);
    File.write(reinterpret_cast<const char*>(Bytes.data()),
               static_cast<std::streamsize>(Bytes.size()));
}

// A fresh folder under the test's temporary directory, named so that test
// runs side by side do not meet, and gone with everything in it at the end.
struct TScratchFolder {
    const std::filesystem::path Path = std::filesystem::path(testing::TempDir()) /
                                       ("splash-file-" + std::to_string(std::random_device{}()));

    TScratchFolder() {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
};

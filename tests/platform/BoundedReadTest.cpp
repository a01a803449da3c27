// What reading a file within its bound makes of a file that is not what its
// size says: one that grows or shrinks while it is read, comes in pieces, or
// fails half way. Every backend's file reading ends here.
#include "platform/BoundedRead.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// A file whose stated size, contents, pieces and failures a case chooses.
class TFakeFile final : public TOpenedFile {
public:
    bool Regular = true;
    std::uint64_t StatedSize = 0;
    std::vector<std::uint8_t> Contents;
    std::size_t Piece = 1u << 30;  // the most one read hands back
    std::size_t FailAt = SIZE_MAX; // a read from here on fails
    std::size_t Asked = 0;         // the furthest byte any read asked for
    int Reads = 0;

    std::optional<std::uint64_t> RegularFileSize() override {
        if (!Regular) return std::nullopt;
        return StatedSize;
    }

    std::optional<std::size_t> Read(std::uint8_t* Dest, std::size_t Length) override {
        ++Reads;
        Asked = std::max(Asked, FPosition + Length);
        if (FPosition >= FailAt) return std::nullopt;
        const std::size_t Got = std::min({Length, Piece, Contents.size() - FPosition});
        std::copy_n(Contents.begin() + static_cast<std::ptrdiff_t>(FPosition), Got, Dest);
        FPosition += Got;
        return Got;
    }

private:
    std::size_t FPosition = 0;
};

std::vector<std::uint8_t> Counting(std::size_t Length) {
    std::vector<std::uint8_t> Bytes(Length);
    for (std::size_t I = 0; I < Length; ++I)
        Bytes[I] = static_cast<std::uint8_t>(I * 7 + 1);
    return Bytes;
}

struct TReadCase {
    const char* Name;
    bool Regular;
    std::uint64_t StatedSize;
    std::size_t Holds;
    std::size_t Piece;
    std::size_t FailAt;
    std::size_t Bound;
    bool Read; // the whole file comes back; otherwise nothing does
};

TEST(BoundedRead, AFileComesWholeOnlyWhenItStaysWithinTheBound) {
    constexpr std::size_t Any = 1u << 30, Never = SIZE_MAX;
    const TReadCase Cases[] = {
        {"exactly the bound", true, 10, 10, Any, Never, 10, true},
        {"empty", true, 0, 0, Any, Never, 10, true},
        {"empty, bound 0", true, 0, 0, Any, Never, 0, true},
        {"one byte over the bound", true, 11, 11, Any, Never, 10, false},
        {"no regular file", false, 10, 10, Any, Never, 10, false},
        {"states 0, holds the bound (still being written)", true, 0, 10, Any, Never, 10, true},
        {"states 0, holds one byte more", true, 0, 11, Any, Never, 10, false},
        {"grows past 4096 bytes beyond its size", true, 100, 5000, Any, Never, 6000, true},
        {"grows past the bound by far", true, 100, 100000, Any, Never, 6000, false},
        {"shrank since its size was asked", true, 10, 4, Any, Never, 10, true},
        {"comes three bytes at a time", true, 50, 50, 3, Never, 50, true},
        {"fails half way", true, 10, 10, 5, 5, 10, false},
        {"fails at once", true, 10, 10, Any, 0, 10, false},
    };
    for (const TReadCase& Case : Cases) {
        TFakeFile File;
        File.Regular = Case.Regular;
        File.StatedSize = Case.StatedSize;
        File.Contents = Counting(Case.Holds);
        File.Piece = Case.Piece;
        File.FailAt = Case.FailAt;
        const auto Bytes = ReadWithinBound(File, Case.Bound);
        if (Case.Read) {
            EXPECT_EQ(Bytes, File.Contents) << Case.Name;
        } else {
            EXPECT_EQ(Bytes, std::nullopt) << Case.Name;
        }
        // A file that grows without end is never read past the byte that
        // shows it is too long.
        EXPECT_LE(File.Asked, Case.Bound + 1) << Case.Name;
    }
}

TEST(BoundedRead, AFileTooBigForTheBoundIsNeverRead) {
    TFakeFile File;
    File.StatedSize = std::uint64_t{4} << 30;
    File.Contents = Counting(16);
    EXPECT_EQ(ReadWithinBound(File, 1000), std::nullopt);
    EXPECT_EQ(File.Reads, 0);
}

} // namespace

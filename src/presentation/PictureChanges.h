// Which parts of a picture may differ from the last one shown of it, so that
// a display can copy only those: for each row a 64-bit word, bit I for the
// pixels [I x ChunkWidth, (I + 1) x ChunkWidth) of the row. No rows means
// the whole picture.
#pragma once

#include <bit>
#include <cstdint>

struct TPictureChanges {
    const std::uint64_t* Rows = nullptr; // one word for each row of the picture
    int ChunkWidth = 0;
    // The pixels are R, G, B, A bytes, the order of the page's canvas (the
    // web build's TPixelCanvas draws in it), in place of xRGB words.
    bool Rgba = false;
};

// The bits First to Last of a row's word, both included (0 <= First <= Last < 64).
constexpr std::uint64_t ChunkBits(int First, int Last) {
    return (~std::uint64_t{0} >> (63 - Last)) & (~std::uint64_t{0} << First);
}

// Calls Run(First, End) for each run of set bits of Word, lowest first: the
// chunks First to End - 1.
template <typename TRun>
void ForEachRun(std::uint64_t Word, TRun&& Run) {
    while (Word) {
        const int First = std::countr_zero(Word);
        const int End = First + std::countr_one(Word >> First);
        Run(First, End);
        Word = End == 64 ? 0 : Word & (~std::uint64_t{0} << End);
    }
}

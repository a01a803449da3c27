// What a picture file must be before any decoder sees it. Decoders trust a
// PNG's header: they allocate the stated picture at once and inflate its image
// data for as long as it lasts. So a file is first walked here, in portable
// code every backend calls, and refused unless it could be one whole PNG of
// the size it states, and the decoder is handed only the chunks that make the
// picture. Decoding what passes then costs about the stated picture's memory
// and time, whatever the file holds, and every backend refuses the same
// damaged files whatever its decoder forgives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The bounds a file is held to. No picture of ours comes near the program's:
// a file of 64 MB, 64 million pixels (256 MB decoded). The same edges can be
// tried on small files against small bounds.
struct TPngLimits {
    std::size_t FileBytes = std::size_t{64} << 20;
    std::uint64_t Pixels = std::uint64_t{1} << 26;
};
constexpr std::size_t MaxPictureFileBytes = TPngLimits{}.FileBytes;
constexpr std::uint64_t MaxPicturePixels = TPngLimits{}.Pixels;

// True when Bytes hold the PNG signature, then chunks whose lengths all stay
// inside the file and whose CRCs all match, from a valid IHDR to IEND, no
// critical chunk but IHDR, PLTE, IDAT and IEND, and image data (one run of
// IDAT chunks) that inflates to exactly the bytes a picture of the stated
// size, depth and interlacing holds, from no more compressed bytes than
// deflate could ever need for them. The file must be at most
// Limits.FileBytes long and state at most Limits.Pixels pixels. Pixel values
// and the zlib checksum are left to the decoder.
bool PngIsPlausible(std::span<const std::uint8_t> Bytes, const TPngLimits& Limits = {});

// What a decoder is handed of Bytes: nothing when they are not plausible,
// otherwise a copy with the signature and only the chunks that make the
// picture (IHDR, PLTE, tRNS, IDAT, IEND) in their order. The rest (text,
// compressed or not, colour profiles, gamma, animation) goes: a compressed
// one can inflate to gigabytes in a decoder that reads it.
std::vector<std::uint8_t> PngForDecoder(std::span<const std::uint8_t> Bytes,
                                        const TPngLimits& Limits = {});

// PNG files made by hand, byte by byte, for tests of decoding: valid ones of
// any size in RGB or RGBA, and ones whose header states another size than
// the data holds, with every checksum right so that only the lie is wrong.
// The image data is stored uncompressed (deflate's stored blocks), which keeps
// the file's layout plain and independent of any encoder under test.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PngBuilder {

using TBytes = std::vector<std::uint8_t>;

// A byte at a time through a table of what its eight bits do, since the
// tests checksum chunks of megabytes.
inline std::uint32_t Crc32(std::span<const std::uint8_t> Bytes) {
    static constexpr std::array<std::uint32_t, 256> ByteSteps = [] {
        std::array<std::uint32_t, 256> Steps{};
        for (std::uint32_t Byte = 0; Byte < 256; ++Byte) {
            std::uint32_t Crc = Byte;
            for (int Bit = 0; Bit < 8; ++Bit)
                Crc = Crc & 1 ? 0xEDB88320u ^ (Crc >> 1) : Crc >> 1;
            Steps[Byte] = Crc;
        }
        return Steps;
    }();
    std::uint32_t Crc = 0xFFFFFFFFu;
    for (std::uint8_t Byte : Bytes)
        Crc = ByteSteps[(Crc ^ Byte) & 0xFF] ^ (Crc >> 8);
    return ~Crc;
}

inline std::uint32_t Adler32(std::span<const std::uint8_t> Bytes) {
    std::uint32_t A = 1, B = 0;
    for (std::uint8_t Byte : Bytes) {
        A = (A + Byte) % 65521;
        B = (B + A) % 65521;
    }
    return B << 16 | A;
}

inline void Put32(TBytes& Out, std::uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<std::uint8_t>(Value >> Shift));
}

// Length, type, data and the CRC over type and data.
inline void PutChunk(TBytes& Out, std::string_view Type, std::span<const std::uint8_t> Data) {
    Put32(Out, static_cast<std::uint32_t>(Data.size()));
    const std::size_t Start = Out.size();
    Out.insert(Out.end(), Type.begin(), Type.end());
    Out.insert(Out.end(), Data.begin(), Data.end());
    Put32(Out, Crc32(std::span(Out).subspan(Start)));
}

// A zlib stream of stored deflate blocks.
inline TBytes ZlibStored(std::span<const std::uint8_t> Raw) {
    TBytes Out = {0x78, 0x01};
    std::size_t Offset = 0;
    do {
        const std::size_t Length = std::min<std::size_t>(Raw.size() - Offset, 65535);
        const bool Final = Offset + Length == Raw.size();
        Out.push_back(Final ? 1 : 0);
        Out.push_back(static_cast<std::uint8_t>(Length));
        Out.push_back(static_cast<std::uint8_t>(Length >> 8));
        Out.push_back(static_cast<std::uint8_t>(~Length));
        Out.push_back(static_cast<std::uint8_t>(~Length >> 8));
        Out.insert(Out.end(), Raw.begin() + Offset, Raw.begin() + Offset + Length);
        Offset += Length;
    } while (Offset < Raw.size());
    Put32(Out, Adler32(Raw));
    return Out;
}

// Pixels: Height rows of Width pixels of Channels bytes (3: RGB, 4: RGBA).
// The header states DeclaredWidth x DeclaredHeight (0: the true size).
inline TBytes EncodePng(std::uint32_t Width, std::uint32_t Height, int Channels,
                        std::span<const std::uint8_t> Pixels, std::uint32_t DeclaredWidth = 0,
                        std::uint32_t DeclaredHeight = 0) {
    TBytes Out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TBytes Header;
    Put32(Header, DeclaredWidth ? DeclaredWidth : Width);
    Put32(Header, DeclaredHeight ? DeclaredHeight : Height);
    // Bit depth 8; colour type 2 (RGB) or 6 (RGBA); deflate, no filter set, no interlace.
    Header.insert(Header.end(), {8, static_cast<std::uint8_t>(Channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(Out, "IHDR", Header);

    // Each row starts with its filter type, 0: none.
    const std::size_t RowBytes = static_cast<std::size_t>(Width) * Channels;
    TBytes Raw((RowBytes + 1) * Height, 0);
    for (std::uint32_t Y = 0; Y < Height; ++Y) {
        const auto Row = Pixels.subspan(Y * RowBytes, RowBytes);
        std::copy(Row.begin(), Row.end(), Raw.begin() + Y * (RowBytes + 1) + 1);
    }
    PutChunk(Out, "IDAT", ZlibStored(Raw));
    PutChunk(Out, "IEND", {});
    return Out;
}

// A PNG around the zlib stream Zlib as its one IDAT chunk, with the header
// stating Width x Height, Adam7-interlaced or not, of the colour type and
// bit depth given (8-bit RGB unless told).
inline TBytes PngAroundZlib(std::uint32_t Width, std::uint32_t Height, bool Interlaced,
                            std::span<const std::uint8_t> Zlib, std::uint8_t ColourType = 2,
                            std::uint8_t BitDepth = 8) {
    TBytes Out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TBytes Header;
    Put32(Header, Width);
    Put32(Header, Height);
    Header.insert(Header.end(),
                  {BitDepth, ColourType, 0, 0, static_cast<std::uint8_t>(Interlaced ? 1 : 0)});
    PutChunk(Out, "IHDR", Header);
    PutChunk(Out, "IDAT", Zlib);
    PutChunk(Out, "IEND", {});
    return Out;
}

// A zlib stream of fixed-code deflate that inflates to Bytes zero bytes (at
// least one) from about a 160th of that: one literal, then matches of 258
// bytes a byte back. The checksum is left at zero; only the length matters
// to what reads it here.
inline TBytes ZlibZeros(std::uint64_t Bytes) {
    TBytes Out = {0x78, 0x01};
    std::uint32_t Buffer = 0;
    int Count = 0;
    const auto PutBits = [&](std::uint32_t Value, int Bits) { // least significant first
        Buffer |= Value << Count;
        Count += Bits;
        while (Count >= 8) {
            Out.push_back(static_cast<std::uint8_t>(Buffer));
            Buffer >>= 8;
            Count -= 8;
        }
    };
    // Huffman codes go out from their top bit.
    const auto PutCode = [&](std::uint32_t Code, int Bits) {
        for (int B = Bits - 1; B >= 0; --B)
            PutBits((Code >> B) & 1, 1);
    };
    PutBits(1, 1);    // the last block
    PutBits(1, 2);    // fixed codes
    PutCode(0x30, 8); // literal 0
    std::uint64_t Left = Bytes - 1;
    // Eight matches are 104 bits, 13 whole bytes: once sixteen have gone out
    // bit by bit, the last 13 bytes are the pattern of every eight after them
    // (with the bits still pending the same), so a gigabyte takes a moment.
    for (int Matches = 0; Left >= 258; ++Matches) {
        if (Matches == 16) {
            const TBytes Period(Out.end() - 13, Out.end());
            for (; Left >= 8 * 258; Left -= 8 * 258)
                Out.insert(Out.end(), Period.begin(), Period.end());
        }
        if (Left < 258) break;
        PutCode(0xC5, 8); // length 258
        PutCode(0, 5);    // distance 1
        Left -= 258;
    }
    for (; Left > 0; --Left)
        PutCode(0x30, 8);
    PutCode(0, 7); // end of block
    if (Count > 0) PutBits(0, 8 - Count);
    Put32(Out, 0);
    return Out;
}

// A file taken apart into its chunks and put together again, for files
// whose chunks are added, split, reordered or damaged: each one's length and
// CRC made right unless told.
struct TChunk {
    std::string Type;
    TBytes Data;
    bool BadCrc = false;
};

inline std::vector<TChunk> ChunksOf(std::span<const std::uint8_t> Png) {
    std::vector<TChunk> Chunks;
    for (std::size_t At = 8; At + 12 <= Png.size();) {
        const std::size_t Length = std::size_t{Png[At]} << 24 | std::size_t{Png[At + 1]} << 16 |
                                   std::size_t{Png[At + 2]} << 8 | Png[At + 3];
        Chunks.push_back({std::string(Png.begin() + At + 4, Png.begin() + At + 8),
                          TBytes(Png.begin() + At + 8, Png.begin() + At + 8 + Length)});
        At += 12 + Length;
    }
    return Chunks;
}

inline TBytes PngOfChunks(std::span<const TChunk> Chunks) {
    TBytes Out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const TChunk& Chunk : Chunks) {
        PutChunk(Out, Chunk.Type, Chunk.Data);
        if (Chunk.BadCrc) Out.back() ^= 0x01;
    }
    return Out;
}

// Bytes of text, and Bytes appended to them.
inline TBytes Joined(std::string_view Text, std::span<const std::uint8_t> Bytes = {}) {
    TBytes Out;
    Out.reserve(Text.size() + Bytes.size());
    Out.insert(Out.end(), Text.begin(), Text.end());
    Out.insert(Out.end(), Bytes.begin(), Bytes.end());
    return Out;
}

// Width x Height of one RGB colour.
inline TBytes SolidRgbPng(std::uint32_t Width, std::uint32_t Height,
                          std::array<std::uint8_t, 3> Rgb) {
    TBytes Pixels(static_cast<std::size_t>(Width) * Height * 3);
    for (std::size_t I = 0; I < Pixels.size(); ++I)
        Pixels[I] = Rgb[I % 3];
    return EncodePng(Width, Height, 3, Pixels);
}

} // namespace PngBuilder

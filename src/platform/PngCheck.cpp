#include "platform/PngCheck.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

std::uint32_t BigEndian32(const std::uint8_t* Bytes) {
    return std::uint32_t{Bytes[0]} << 24 | std::uint32_t{Bytes[1]} << 16 |
           std::uint32_t{Bytes[2]} << 8 | Bytes[3];
}

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t MaxChunkLength = 0x7FFFFFFF;

constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> Table{};
    for (std::uint32_t N = 0; N < 256; ++N) {
        std::uint32_t C = N;
        for (int Bit = 0; Bit < 8; ++Bit)
            C = C & 1 ? 0xEDB88320u ^ (C >> 1) : C >> 1;
        Table[N] = C;
    }
    return Table;
}();

std::uint32_t Crc32(const std::uint8_t* Bytes, std::size_t Size) {
    std::uint32_t Crc = 0xFFFFFFFFu;
    for (std::size_t I = 0; I < Size; ++I)
        Crc = CrcTable[(Crc ^ Bytes[I]) & 0xFF] ^ (Crc >> 8);
    return ~Crc;
}

bool IsType(const std::uint8_t* Type, const char (&Name)[5]) {
    return std::memcmp(Type, Name, 4) == 0;
}

// A critical chunk (its first letter upper case) that no decoder may skip.
bool IsKnownCritical(const std::uint8_t* Type) {
    return IsType(Type, "IHDR") || IsType(Type, "PLTE") || IsType(Type, "IDAT") ||
           IsType(Type, "IEND");
}

// What a decoder needs to draw the picture: the critical chunks and the
// transparency. Every other chunk only describes it, and some a decoder
// inflates or parses at a cost unrelated to the picture's (compressed text,
// colour profiles).
bool MakesThePicture(const std::uint8_t* Type) {
    return IsKnownCritical(Type) || IsType(Type, "tRNS");
}

// Calls Visit(Chunk) for every whole chunk, length to CRC, of a file that
// passed PngIsPlausible, up to and with IEND.
template <class TVisit>
void ForEachChunk(std::span<const std::uint8_t> Bytes, TVisit Visit) {
    for (std::size_t At = sizeof Signature;;) {
        const std::span<const std::uint8_t> Chunk =
            Bytes.subspan(At, std::size_t{12} + BigEndian32(Bytes.data() + At));
        Visit(Chunk);
        if (IsType(Chunk.data() + 4, "IEND")) return;
        At += Chunk.size();
    }
}

struct THeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t BitDepth = 0;
    std::uint8_t ColourType = 0;
    bool Interlaced = false;
};

int ChannelsOf(std::uint8_t ColourType) {
    switch (ColourType) {
    case 0:
        return 1; // grey
    case 2:
        return 3; // RGB
    case 3:
        return 1; // palette index
    case 4:
        return 2; // grey and alpha
    case 6:
        return 4; // RGBA
    default:
        return 0;
    }
}

bool DepthFits(std::uint8_t ColourType, std::uint8_t Depth) {
    switch (ColourType) {
    case 0:
        return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16;
    case 3:
        return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8;
    case 2:
    case 4:
    case 6:
        return Depth == 8 || Depth == 16;
    default:
        return false;
    }
}

// The filtered rows the image data inflates to: a filter byte and the packed
// pixels per row, per interlace pass.
std::uint64_t RawBytes(const THeader& H) {
    const std::uint64_t BitsPerPixel =
        static_cast<std::uint64_t>(ChannelsOf(H.ColourType)) * H.BitDepth;
    const auto PassBytes = [&](std::uint64_t Width, std::uint64_t Height) -> std::uint64_t {
        if (Width == 0 || Height == 0) return 0;
        return Height * (1 + (Width * BitsPerPixel + 7) / 8);
    };
    if (!H.Interlaced) return PassBytes(H.Width, H.Height);
    // Adam7: each pass's first column and row, and its steps across and down.
    constexpr int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t Total = 0;
    for (const auto& P : Passes) {
        const std::uint64_t W =
            H.Width > std::uint32_t(P[0]) ? (H.Width - P[0] + P[2] - 1) / P[2] : 0;
        const std::uint64_t R =
            H.Height > std::uint32_t(P[1]) ? (H.Height - P[1] + P[3] - 1) / P[3] : 0;
        Total += PassBytes(W, R);
    }
    return Total;
}

// The most a zlib stream of Raw bytes can take: stored blocks of at most
// 16 KB each cost 5 bytes, with the stream's header and checksum around them,
// and room to spare for encoders that cut their blocks oddly.
std::uint64_t DeflateBound(std::uint64_t Raw) {
    return Raw + (Raw >> 12) + (Raw >> 14) + (Raw >> 25) + 13 + 1024;
}

// The image data as one stream of bits, across the consecutive IDAT chunks
// where it lies, least significant bit first as deflate reads it.
class TIdatBits {
public:
    TIdatBits(std::span<const std::uint8_t> AFile, std::size_t AFirstChunk)
        : FFile(AFile), FNextChunk(AFirstChunk) {}

    // False once the data has run out.
    bool Bits(int Count, std::uint32_t& Value) {
        while (FBitCount < Count) {
            std::uint8_t Byte;
            if (!NextByte(Byte)) return false;
            FBuffer |= std::uint32_t{Byte} << FBitCount;
            FBitCount += 8;
        }
        Value = FBuffer & ((std::uint32_t{1} << Count) - 1);
        FBuffer >>= Count;
        FBitCount -= Count;
        return true;
    }
    // Up to 9 bits ahead without using them, fewer at the very end.
    std::uint32_t Peek(int& Available) {
        while (FBitCount < 9) {
            std::uint8_t Byte;
            if (!NextByte(Byte)) break;
            FBuffer |= std::uint32_t{Byte} << FBitCount;
            FBitCount += 8;
        }
        Available = FBitCount;
        return FBuffer;
    }
    void Drop(int Count) {
        FBuffer >>= Count;
        FBitCount -= Count;
    }
    // Stored blocks start on a byte.
    void AlignToByte() { Drop(FBitCount % 8); }
    bool Skip(std::uint32_t Bytes) {
        for (; Bytes > 0 && FBitCount >= 8; --Bytes)
            Drop(8);
        while (Bytes > 0) {
            if (FPosition == FEnd && !NextChunk()) return false;
            const std::size_t Step = std::min<std::size_t>(Bytes, FEnd - FPosition);
            FPosition += Step;
            Bytes -= static_cast<std::uint32_t>(Step);
        }
        return true;
    }

private:
    bool NextByte(std::uint8_t& Byte) {
        while (FPosition == FEnd)
            if (!NextChunk()) return false;
        Byte = FFile[FPosition++];
        return true;
    }
    // The chunks were walked before: every length fits the file.
    bool NextChunk() {
        if (FNextChunk + 12 > FFile.size()) return false;
        if (!IsType(FFile.data() + FNextChunk + 4, "IDAT")) return false;
        const std::uint32_t Length = BigEndian32(FFile.data() + FNextChunk);
        FPosition = FNextChunk + 8;
        FEnd = FPosition + Length;
        FNextChunk = FEnd + 4;
        return true;
    }

    std::span<const std::uint8_t> FFile;
    std::size_t FNextChunk;
    std::size_t FPosition = 0, FEnd = 0;
    std::uint32_t FBuffer = 0;
    int FBitCount = 0;
};

// A canonical Huffman code: symbols by code length, and a table of the codes
// of up to 9 bits for the common case.
struct THuffman {
    static constexpr int FastBits = 9;
    std::array<std::uint16_t, 16> Count{};
    std::array<std::uint16_t, 320> Symbol{};
    std::array<std::uint16_t, 1 << FastBits> Fast{}; // symbol << 4 | length; 0: look further

    // False for lengths that over-subscribe the code.
    bool Build(const std::uint8_t* Lengths, int Symbols) {
        Count.fill(0);
        Fast.fill(0);
        for (int S = 0; S < Symbols; ++S)
            ++Count[Lengths[S]];
        int Left = 1;
        for (int Length = 1; Length < 16; ++Length) {
            Left = Left * 2 - Count[Length];
            if (Left < 0) return false;
        }
        std::array<std::uint16_t, 16> Offset{};
        for (int Length = 1; Length < 15; ++Length)
            Offset[Length + 1] = Offset[Length] + Count[Length];
        for (int S = 0; S < Symbols; ++S)
            if (Lengths[S] != 0) Symbol[Offset[Lengths[S]]++] = static_cast<std::uint16_t>(S);
        // Codes are assigned in order of length, then symbol; deflate sends
        // them from their top bit, so the table is indexed by reversed codes.
        std::uint32_t Code = 0;
        int Index = 0;
        for (int Length = 1; Length <= FastBits; ++Length) {
            for (int I = 0; I < Count[Length]; ++I, ++Code, ++Index) {
                std::uint32_t Reversed = 0;
                for (int B = 0; B < Length; ++B)
                    Reversed |= ((Code >> B) & 1) << (Length - 1 - B);
                for (std::uint32_t Fill = Reversed; Fill < (1u << FastBits); Fill += 1u << Length)
                    Fast[Fill] = static_cast<std::uint16_t>(Symbol[Index] << 4 | Length);
            }
            Code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 for a code that is not in the table or data that
    // ran out.
    int Decode(TIdatBits& In) const {
        int Available = 0;
        const std::uint32_t Ahead = In.Peek(Available);
        const std::uint16_t Entry = Fast[Ahead & ((1u << FastBits) - 1)];
        if (Entry != 0 && (Entry & 15) <= Available) {
            In.Drop(Entry & 15);
            return Entry >> 4;
        }
        int Code = 0, First = 0, Index = 0;
        for (int Length = 1; Length < 16; ++Length) {
            std::uint32_t Bit;
            if (!In.Bits(1, Bit)) return -1;
            Code |= static_cast<int>(Bit);
            const int N = Count[Length];
            if (Code - N < First) return Symbol[Index + (Code - First)];
            Index += N;
            First = (First + N) << 1;
            Code <<= 1;
        }
        return -1;
    }
};

constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Inflates without keeping the output, only counting it; false for a broken
// stream or one that would give other than Expected bytes. It stops as soon
// as the count passes Expected, so no stream can make it work for long.
class TInflateCounter {
public:
    TInflateCounter(TIdatBits& AIn, std::uint64_t AExpected) : FIn(AIn), FExpected(AExpected) {}

    bool Run() {
        std::uint32_t Cmf, Flg;
        if (!FIn.Bits(8, Cmf) || !FIn.Bits(8, Flg)) return false;
        // Deflate with a window of at most 32 KB, no preset dictionary.
        if ((Cmf & 15) != 8 || (Cmf >> 4) > 7 || (Cmf << 8 | Flg) % 31 != 0 || (Flg & 0x20))
            return false;
        std::uint32_t Last = 0;
        do {
            std::uint32_t Type;
            if (!FIn.Bits(1, Last) || !FIn.Bits(2, Type)) return false;
            bool Ok = false;
            if (Type == 0)
                Ok = Stored();
            else if (Type == 1)
                Ok = Fixed();
            else if (Type == 2)
                Ok = Dynamic();
            if (!Ok) return false;
        } while (!Last);
        return FCount == FExpected;
    }

private:
    bool Add(std::uint64_t Bytes) {
        FCount += Bytes;
        return FCount <= FExpected;
    }

    bool Stored() {
        FIn.AlignToByte();
        std::uint32_t Length, Complement;
        if (!FIn.Bits(16, Length) || !FIn.Bits(16, Complement)) return false;
        if ((Length ^ 0xFFFF) != Complement) return false;
        return Add(Length) && FIn.Skip(Length);
    }

    bool Fixed() {
        std::array<std::uint8_t, 320> Lengths{};
        for (int S = 0; S < 288; ++S)
            Lengths[S] = S < 144 ? 8 : S < 256 ? 9 : S < 280 ? 7 : 8;
        for (int S = 0; S < 30; ++S)
            Lengths[288 + S] = 5;
        if (!FLiterals.Build(Lengths.data(), 288) || !FDistances.Build(Lengths.data() + 288, 30))
            return false;
        return Codes();
    }

    bool Dynamic() {
        std::uint32_t NLit, NDist, NCode;
        if (!FIn.Bits(5, NLit) || !FIn.Bits(5, NDist) || !FIn.Bits(4, NCode)) return false;
        NLit += 257;
        NDist += 1;
        NCode += 4;
        if (NLit > 286 || NDist > 30) return false;
        constexpr std::uint8_t Order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> Lengths{};
        for (std::uint32_t I = 0; I < NCode; ++I) {
            std::uint32_t L;
            if (!FIn.Bits(3, L)) return false;
            Lengths[Order[I]] = static_cast<std::uint8_t>(L);
        }
        THuffman& LengthCode = FLiterals; // free until the lengths are read
        if (!LengthCode.Build(Lengths.data(), 19)) return false;
        Lengths.fill(0);
        std::uint32_t Index = 0;
        while (Index < NLit + NDist) {
            const int Symbol = LengthCode.Decode(FIn);
            if (Symbol < 0) return false;
            if (Symbol < 16) {
                Lengths[Index++] = static_cast<std::uint8_t>(Symbol);
                continue;
            }
            std::uint8_t Value = 0;
            std::uint32_t Repeat;
            if (Symbol == 16) {
                if (Index == 0 || !FIn.Bits(2, Repeat)) return false;
                Value = Lengths[Index - 1];
                Repeat += 3;
            } else if (Symbol == 17) {
                if (!FIn.Bits(3, Repeat)) return false;
                Repeat += 3;
            } else {
                if (!FIn.Bits(7, Repeat)) return false;
                Repeat += 11;
            }
            if (Index + Repeat > NLit + NDist) return false;
            while (Repeat-- > 0)
                Lengths[Index++] = Value;
        }
        if (Lengths[256] == 0) return false; // no end of block
        std::array<std::uint8_t, 30> DistanceLengths{};
        std::memcpy(DistanceLengths.data(), Lengths.data() + NLit, NDist);
        if (!FLiterals.Build(Lengths.data(), static_cast<int>(NLit)) ||
            !FDistances.Build(DistanceLengths.data(), 30))
            return false;
        return Codes();
    }

    bool Codes() {
        for (;;) {
            const int Symbol = FLiterals.Decode(FIn);
            if (Symbol < 0) return false;
            if (Symbol < 256) {
                if (!Add(1)) return false;
                continue;
            }
            if (Symbol == 256) return true;
            const int L = Symbol - 257;
            if (L >= 29) return false;
            std::uint32_t Extra;
            if (!FIn.Bits(LengthExtra[L], Extra)) return false;
            const std::uint32_t Length = LengthBase[L] + Extra;
            const int D = FDistances.Decode(FIn);
            if (D < 0 || D >= 30 || !FIn.Bits(DistanceExtra[D], Extra)) return false;
            // A match reaches back only into what came before it.
            if (DistanceBase[D] + Extra > FCount) return false;
            if (!Add(Length)) return false;
        }
    }

    TIdatBits& FIn;
    std::uint64_t FExpected;
    std::uint64_t FCount = 0;
    THuffman FLiterals, FDistances;
};

} // namespace

bool PngIsPlausible(std::span<const std::uint8_t> Bytes, const TPngLimits& Limits) {
    if (Bytes.size() < sizeof Signature || Bytes.size() > Limits.FileBytes ||
        std::memcmp(Bytes.data(), Signature, sizeof Signature) != 0)
        return false;

    THeader Header;
    bool SeenHeader = false, SeenEnd = false;
    std::size_t FirstIdat = 0;
    std::uint64_t IdatBytes = 0;
    bool IdatOpen = false, IdatClosed = false;
    for (std::size_t At = sizeof Signature; !SeenEnd;) {
        // Length, type, data, CRC: the length must leave room for the CRC.
        if (Bytes.size() - At < 12) return false;
        const std::uint32_t Length = BigEndian32(Bytes.data() + At);
        if (Length > MaxChunkLength || Length > Bytes.size() - At - 12) return false;
        const std::uint8_t* Type = Bytes.data() + At + 4;
        const std::uint8_t* Data = Type + 4;
        for (int I = 0; I < 4; ++I) {
            const std::uint8_t C = Type[I] & ~0x20;
            if (C < 'A' || C > 'Z') return false;
        }
        // Decoders differ in what damage they forgive; checked here, none is.
        if (Crc32(Type, std::size_t{4} + Length) != BigEndian32(Data + Length)) return false;
        // Decoders must refuse a critical chunk they do not know.
        if ((Type[0] & 0x20) == 0 && !IsKnownCritical(Type)) return false;
        const bool IsIdat = IsType(Type, "IDAT");
        if (!SeenHeader) {
            if (!IsType(Type, "IHDR") || Length != 13) return false;
            Header.Width = BigEndian32(Data);
            Header.Height = BigEndian32(Data + 4);
            Header.BitDepth = Data[8];
            Header.ColourType = Data[9];
            if (Header.Width == 0 || Header.Height == 0 || Header.Width > MaxChunkLength ||
                Header.Height > MaxChunkLength ||
                std::uint64_t{Header.Width} * Header.Height > Limits.Pixels ||
                !DepthFits(Header.ColourType, Header.BitDepth) || Data[10] != 0 || Data[11] != 0 ||
                Data[12] > 1)
                return false;
            Header.Interlaced = Data[12] == 1;
            SeenHeader = true;
        } else if (IsIdat) {
            // The image data is one run of IDAT chunks.
            if (IdatClosed) return false;
            if (!IdatOpen) FirstIdat = At;
            IdatOpen = true;
            IdatBytes += Length;
        } else {
            if (IdatOpen) IdatClosed = true;
            SeenEnd = IsType(Type, "IEND");
        }
        At += std::size_t{12} + Length;
    }
    if (!IdatOpen) return false;

    const std::uint64_t Raw = RawBytes(Header);
    if (IdatBytes > DeflateBound(Raw)) return false;
    TIdatBits Bits(Bytes, FirstIdat);
    return TInflateCounter(Bits, Raw).Run();
}

std::vector<std::uint8_t> PngForDecoder(std::span<const std::uint8_t> Bytes,
                                        const TPngLimits& Limits) {
    std::vector<std::uint8_t> Kept;
    if (!PngIsPlausible(Bytes, Limits)) return Kept;
    std::size_t Size = sizeof Signature;
    ForEachChunk(Bytes, [&](std::span<const std::uint8_t> Chunk) {
        if (MakesThePicture(Chunk.data() + 4)) Size += Chunk.size();
    });
    Kept.reserve(Size);
    Kept.assign(Signature, Signature + sizeof Signature);
    ForEachChunk(Bytes, [&](std::span<const std::uint8_t> Chunk) {
        if (MakesThePicture(Chunk.data() + 4)) Kept.insert(Kept.end(), Chunk.begin(), Chunk.end());
    });
    return Kept;
}

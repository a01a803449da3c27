// Records a few seconds of play as an animated GIF, with no window: a seeded
// game on 25 M driven by a small scripted player through the real rules and
// the real renderer. It walks to the first ladder, jumping the barrels that
// come at it, climbs, walks back for the hammer, jumps for it and smashes a
// barrel with it. The same build gives the same file, byte for byte.
//
//   record_gif OUT.gif
//
// The GIF is the game's picture at half size (each 2 x 2 block shows its
// brightest pixel, so that one-pixel lines survive), 12.5 frames a second,
// each frame only the rectangle that changed, in a palette of the colours the
// game drew. Encoded here: a palette and LZW, nothing more.
#include "presentation/PixelCanvas.h"
#include "render/Scene.h"
#include "rules/Game.h"
#include "sound/Synth.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace {

constexpr double Step = 0.02;    // seconds of game per update
constexpr int StepsPerFrame = 4; // a GIF frame every 0.08 s
constexpr int DelayCs = 8;       // ...shown for 8 hundredths
constexpr int Width = PictureWidth / 2, Height = PictureHeight / 2;
constexpr std::uint64_t Seed = 7;
constexpr double MaxSeconds = 40; // a script that goes wrong still ends
constexpr int JumpPoints = 100;

using TFrame = std::vector<std::uint32_t>; // 0x00RRGGBB, Width x Height

// The brightest pixel of each 2 x 2 block.
TFrame HalfSize(const TPixelCanvas& Canvas) {
    TFrame Frame(static_cast<std::size_t>(Width) * Height);
    const auto* Base = reinterpret_cast<const unsigned char*>(Canvas.Data());
    const auto Luma = [](std::uint32_t P) {
        return 2 * ((P >> 16) & 0xFF) + 5 * ((P >> 8) & 0xFF) + (P & 0xFF);
    };
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            std::uint32_t Best = 0;
            for (int DY = 0; DY < 2; ++DY) {
                const auto* Row = reinterpret_cast<const std::uint32_t*>(
                    Base + static_cast<std::ptrdiff_t>(2 * Y + DY) * Canvas.Stride());
                for (int DX = 0; DX < 2; ++DX) {
                    const std::uint32_t P = Row[2 * X + DX] & 0xFFFFFF;
                    if (Luma(P) > Luma(Best)) Best = P;
                }
            }
            Frame[static_cast<std::size_t>(Y) * Width + X] = Best;
        }
    return Frame;
}

// The scripted player: a list of steps, each done when the world shows it
// done, and a jump over any barrel close on the player's girder while no
// hammer is held.
class TScript {
public:
    enum TKind : std::uint8_t { skWalkTo, skClimb, skJumpFor, skFaceLeft, skStand };
    struct TStep {
        TKind Kind;
        double X;
    };

    TControls Controls(const TWorld& W) {
        TControls C;
        if (W.FState == gsAttract) {
            C.Start = (++FAttractFrames % 40) == 0; // a press now and then
            return C;
        }
        if (W.FState != gsPlaying || FNext >= std::size(Steps)) return C;
        const bool HasHammer = W.FHammerTimer > 0;
        const TStep& S = Steps[FNext];
        bool Done = false;
        switch (S.Kind) {
        case skWalkTo:
            C.Left = W.FPX > S.X;
            C.Right = W.FPX < S.X;
            Done = std::abs(W.FPX - S.X) < 3;
            break;
        case skClimb:
            C.Up = true;
            Done = FClimbed && !W.FPClimbing && W.FPOnGround;
            FClimbed = FClimbed || W.FPClimbing;
            if (Done) FClimbed = false;
            break;
        case skJumpFor: // the hammer hangs above the girder
            C.Jump = W.FPOnGround && !HasHammer;
            Done = HasHammer;
            break;
        case skFaceLeft:
            C.Left = true;
            Done = W.FPFacing < 0;
            break;
        case skStand:
            Done = false;
            break;
        }
        if (Done) ++FNext;
        if (!HasHammer && !W.FPClimbing && W.FPOnGround && BarrelComing(W)) C.Jump = true;
        return C;
    }

private:
    // Up the first ladder, along and up two more, the hammer on the fourth
    // girder, and waiting there, facing the barrels that roll down at it.
    static constexpr TStep Steps[] = {
        {skWalkTo, 790}, {skClimb, 0},    {skWalkTo, 510}, {skClimb, 0},
        {skWalkTo, 790}, {skClimb, 0},    {skWalkTo, 820}, {skJumpFor, 0},
        {skWalkTo, 600}, {skFaceLeft, 0}, {skStand, 0},
    };

    // A barrel on the player's girder, rolling at the player, close enough
    // that a jump on the spot clears it before the landing.
    static bool BarrelComing(const TWorld& W) {
        for (const THazard& H : W.FHazards) {
            if (!H.Active || H.OnLadder || std::abs(H.Y - W.FPY) > 16) continue;
            const double Ahead = W.FPX - H.X;
            if ((Ahead > 0) == (H.VX > 0) && std::abs(Ahead) < 40 && std::abs(Ahead) > 8)
                return true;
        }
        return false;
    }

    std::size_t FNext = 0;
    bool FClimbed = false;
    int FAttractFrames = 0;
};

// An animated GIF of frames in one palette: each frame only its rectangle of
// changes, kept in place for the next (disposal "leave"), LZW-compressed.
class TGifWriter {
public:
    explicit TGifWriter(const std::vector<std::uint32_t>& APalette) : FPalette(APalette) {
        FBits = 1;
        while ((1u << FBits) < FPalette.size())
            ++FBits;
        FMinCodeSize = std::max(2, FBits);
    }

    std::vector<std::uint8_t> Write(const std::vector<TFrame>& Frames, int Delay) {
        std::vector<std::uint8_t>& O = FOut;
        for (char C : std::string_view("GIF89a"))
            O.push_back(static_cast<std::uint8_t>(C));
        Put16(Width);
        Put16(Height);
        O.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | (FBits - 1))); // global table
        O.push_back(0);                                                    // background colour
        O.push_back(0);                                                    // square pixels
        for (std::size_t I = 0; I < (std::size_t{1} << FBits); ++I) {
            const std::uint32_t C = I < FPalette.size() ? FPalette[I] : 0;
            O.insert(O.end(), {static_cast<std::uint8_t>(C >> 16),
                               static_cast<std::uint8_t>(C >> 8), static_cast<std::uint8_t>(C)});
        }
        // Loop for ever.
        O.insert(O.end(), {0x21, 0xFF, 0x0B});
        for (char C : std::string_view("NETSCAPE2.0"))
            O.push_back(static_cast<std::uint8_t>(C));
        O.insert(O.end(), {0x03, 0x01, 0x00, 0x00, 0x00});

        // A frame like the one before it only lengthens that one.
        std::vector<std::pair<std::size_t, int>> Shown; // frame, delay
        for (std::size_t I = 0; I < Frames.size(); ++I) {
            if (I > 0 && Frames[I] == Frames[Shown.back().first])
                Shown.back().second += Delay;
            else
                Shown.emplace_back(I, Delay);
        }
        const TFrame* Before = nullptr;
        for (const auto& [Index, Time] : Shown) {
            WriteFrame(Frames[Index], Before, Time);
            Before = &Frames[Index];
        }
        O.push_back(0x3B);
        return O;
    }

private:
    void Put16(int V) {
        FOut.push_back(static_cast<std::uint8_t>(V));
        FOut.push_back(static_cast<std::uint8_t>(V >> 8));
    }

    std::uint8_t IndexOf(std::uint32_t Colour) const {
        return static_cast<std::uint8_t>(
            std::lower_bound(FPalette.begin(), FPalette.end(), Colour) - FPalette.begin());
    }

    void WriteFrame(const TFrame& Frame, const TFrame* Before, int Delay) {
        // The rectangle of pixels that differ from the frame before.
        int X0 = 0, Y0 = 0, X1 = Width - 1, Y1 = Height - 1;
        if (Before) {
            X0 = Width, Y0 = Height, X1 = -1, Y1 = -1;
            for (int Y = 0; Y < Height; ++Y)
                for (int X = 0; X < Width; ++X) {
                    const std::size_t I = static_cast<std::size_t>(Y) * Width + X;
                    if (Frame[I] == (*Before)[I]) continue;
                    X0 = std::min(X0, X), X1 = std::max(X1, X);
                    Y0 = std::min(Y0, Y), Y1 = std::max(Y1, Y);
                }
        }
        std::vector<std::uint8_t>& O = FOut;
        O.insert(O.end(), {0x21, 0xF9, 0x04, 0x04}); // leave the frame in place
        Put16(Delay);
        O.insert(O.end(), {0x00, 0x00});
        O.push_back(0x2C);
        Put16(X0);
        Put16(Y0);
        Put16(X1 - X0 + 1);
        Put16(Y1 - Y0 + 1);
        O.push_back(0x00); // no table of its own, not interlaced
        std::vector<std::uint8_t> Indices;
        for (int Y = Y0; Y <= Y1; ++Y)
            for (int X = X0; X <= X1; ++X)
                Indices.push_back(IndexOf(Frame[static_cast<std::size_t>(Y) * Width + X]));
        Lzw(Indices);
    }

    // Codes of growing width, least significant bit first, in sub-blocks of
    // at most 255 bytes; the table starts afresh when it holds 4096 codes.
    void Lzw(const std::vector<std::uint8_t>& Indices) {
        const int Clear = 1 << FMinCodeSize, End = Clear + 1;
        std::vector<std::uint8_t> Bytes;
        std::uint32_t Buffer = 0;
        int Count = 0;
        int Size = FMinCodeSize + 1;
        const auto Emit = [&](int Code) {
            Buffer |= static_cast<std::uint32_t>(Code) << Count;
            Count += Size;
            while (Count >= 8) {
                Bytes.push_back(static_cast<std::uint8_t>(Buffer));
                Buffer >>= 8;
                Count -= 8;
            }
        };
        // Child[code * 256 + index]: the code of that string and one index more.
        std::vector<std::int16_t> Child(4096 * 256, -1);
        int Next = End + 1;
        Emit(Clear);
        int Prefix = Indices[0];
        for (std::size_t I = 1; I < Indices.size(); ++I) {
            const int K = Indices[I];
            const std::int16_t Found = Child[static_cast<std::size_t>(Prefix) * 256 + K];
            if (Found >= 0) {
                Prefix = Found;
                continue;
            }
            Emit(Prefix);
            if (Next < 4096) {
                if (Next == (1 << Size)) ++Size;
                Child[static_cast<std::size_t>(Prefix) * 256 + K] =
                    static_cast<std::int16_t>(Next++);
            } else {
                Emit(Clear);
                std::fill(Child.begin(), Child.end(), -1);
                Next = End + 1;
                Size = FMinCodeSize + 1;
            }
            Prefix = K;
        }
        Emit(Prefix);
        Emit(End);
        if (Count > 0) Bytes.push_back(static_cast<std::uint8_t>(Buffer));

        FOut.push_back(static_cast<std::uint8_t>(FMinCodeSize));
        for (std::size_t At = 0; At < Bytes.size(); At += 255) {
            const std::size_t N = std::min<std::size_t>(255, Bytes.size() - At);
            FOut.push_back(static_cast<std::uint8_t>(N));
            FOut.insert(FOut.end(), Bytes.begin() + At, Bytes.begin() + At + N);
        }
        FOut.push_back(0x00);
    }

    const std::vector<std::uint32_t>& FPalette; // sorted
    int FBits = 1, FMinCodeSize = 2;
    std::vector<std::uint8_t> FOut;
};

int CountHazards(const TWorld& W) {
    return static_cast<int>(std::count_if(W.FHazards.begin(), W.FHazards.end(),
                                          [](const THazard& H) { return H.Active; }));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: record_gif OUT.gif\n", stderr);
        return 2;
    }
    TWorld World;
    TSynth Synth;
    TGame Game(World, Synth);
    World.FRandom.Seed(Seed);
    TPixelCanvas Canvas(PictureWidth, PictureHeight);
    TScript Script;

    std::vector<TFrame> Frames;
    int SmashedAt = -1, JumpedAt = -1;
    int Update = 0;
    int Lives = -1;
    for (; Update * Step < MaxSeconds; ++Update) { // one update of the game
        World.FGameTime += Step;
        Game.TakeControls(Script.Controls(World));
        const int HazardsBefore = CountHazards(World);
        const int ScoreBefore = World.FScore;
        Game.UpdateGame(Step);
        if (World.FState == gsPlaying && Lives < 0) Lives = World.FLives;
        if (Lives >= 0 && World.FLives != Lives) {
            std::fprintf(stderr, "record_gif: the player died at %.2f s\n", Update * Step);
            return 1;
        }
        // A barrel jumped over once the hammer has done its work.
        if (SmashedAt >= 0 && JumpedAt < 0 && World.FScore - ScoreBefore == JumpPoints)
            JumpedAt = Update;
        if (World.FHammerTimer > 0 && CountHazards(World) < HazardsBefore && SmashedAt < 0)
            SmashedAt = Update;
        if (World.FState == gsPlaying && Update % StepsPerFrame == 0) {
            RenderFrame(Canvas, World);
            Frames.push_back(HalfSize(Canvas));
        }
        if (JumpedAt >= 0 && Update - JumpedAt > 50) break;
    }
    if (JumpedAt < 0) {
        std::fputs("record_gif: the script did not get through\n", stderr);
        return 1;
    }

    std::vector<std::uint32_t> Palette;
    {
        std::map<std::uint32_t, int> Seen;
        for (const TFrame& F : Frames)
            for (std::uint32_t C : F)
                Seen.emplace(C, 0);
        for (const auto& [C, _] : Seen)
            Palette.push_back(C);
    }
    if (Palette.size() > 256) {
        std::fprintf(stderr, "record_gif: %zu colours, more than a GIF holds\n", Palette.size());
        return 1;
    }
    const std::vector<std::uint8_t> Gif = TGifWriter(Palette).Write(Frames, DelayCs);
    std::FILE* File = std::fopen(argv[1], "wb");
    if (!File || std::fwrite(Gif.data(), 1, Gif.size(), File) != Gif.size() ||
        std::fclose(File) != 0) {
        std::fprintf(stderr, "record_gif: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "%s: %zu frames, %zu colours, %zu bytes\n", argv[1], Frames.size(),
                 Palette.size(), Gif.size());
    return 0;
}

// The Wayland path's buffers without a compositor: a sprite moves across the
// picture, frame after frame, while a model compositor holds and releases
// the buffers in the ways real ones do. Each buffer committed is read back
// from its memory and must be the whole current picture scaled, however
// long ago it was written before; none the compositor holds is ever written.
#include "platform/sdl/wayland/BufferRing.h"

#include "support/ScaledPicture.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sprite of Size x Size pixels at the frame's place: NamedPicture with
// the three free bits of each of its pixels set to the frame's own mark, so
// a pixel left over from an earlier frame, or from the picture under the
// sprite, reads wrong.
constexpr int SpriteSize = 40;
TRect SpriteAt(int Frame) {
    const int Left = 30 + 37 * Frame % 900, Top = 20 + 23 * Frame % 700;
    return {Left, Top, Left + SpriteSize, Top + SpriteSize};
}
void Draw(std::vector<std::uint32_t>& Picture, int Frame) {
    const TRect S = SpriteAt(Frame);
    const std::uint32_t Mark = static_cast<std::uint32_t>(Frame % 7 + 1) << 20;
    for (int Y = S.Top; Y < S.Bottom; ++Y)
        for (int X = S.Left; X < S.Right; ++X)
            Picture[static_cast<std::size_t>(Y * PictureW + X)] = NamedPixel(X, Y) | Mark;
}
void Erase(std::vector<std::uint32_t>& Picture, int Frame) {
    const TRect S = SpriteAt(Frame);
    for (int Y = S.Top; Y < S.Bottom; ++Y)
        for (int X = S.Left; X < S.Right; ++X)
            Picture[static_cast<std::size_t>(Y * PictureW + X)] = NamedPixel(X, Y);
}
// The chunks of 16 pixels the sprite's place covers, added to Rows.
void MarkChanged(std::vector<std::uint64_t>& Rows, int Frame) {
    const TRect S = SpriteAt(Frame);
    for (int Y = S.Top; Y < S.Bottom; ++Y)
        Rows[static_cast<std::size_t>(Y)] |= ChunkBits(S.Left / 16, (S.Right - 1) / 16);
}

// Empty when the buffer shows Picture scaled into Dest: each pixel inside is
// the picture's pixel under that pixel's centre, black outside; else the
// first wrong pixel.
std::string BufferFault(const std::uint32_t* Buffer, int Width, int Height, const TRect& Dest,
                        const std::vector<std::uint32_t>& Picture) {
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t P = Buffer[static_cast<std::size_t>(Y * Width + X)] & 0xFFFFFF;
            const auto Where = [&] { return " at " + std::to_string(X) + "," + std::to_string(Y); };
            if (X < Dest.Left || X >= Dest.Right || Y < Dest.Top || Y >= Dest.Bottom) {
                if (P != 0) return "not black outside the picture" + Where();
                continue;
            }
            const int SourceX = static_cast<int>(P & 0x3FF),
                      SourceY = static_cast<int>(P >> 10 & 0x3FF);
            if (!(P & 0x800000) || SourceX >= PictureW || SourceY >= PictureH ||
                !UnderCentre(SourceX, PictureW, X - Dest.Left, Dest.Width()) ||
                !UnderCentre(SourceY, PictureH, Y - Dest.Top, Dest.Height()))
                return "not the pixel under its centre" + Where();
            if (P != (Picture[static_cast<std::size_t>(SourceY * PictureW + SourceX)] & 0xFFFFFF))
                return "a stale pixel" + Where();
        }
    return "";
}

// How the compositor treats the buffers: before each frame it releases the
// oldest it holds until it holds no more than Keep[Frame % size]; Keep 3
// releases nothing.
struct TCompositor {
    const char* What;
    std::vector<int> Keep;
};
struct TLayout {
    int Width, Height;
    TRect Dest;
};

TEST(BufferRing, EveryBufferCommittedIsTheWholePictureAndNoneTheCompositorHoldsIsWritten) {
    const TCompositor Compositors[] = {
        {"releases each at once", {0}},
        {"releases each once the next is shown", {1}},
        {"holds the two shown last", {2}},
        {"stalls now and then", {1, 2, 3, 3, 3, 3, 0, 2, 3, 3, 1, 1, 3}},
    };
    const TLayout Layouts[] = {
        {1280, 1024, {0, 32, 1280, 992}}, // enlarged, bars above and below
        {1024, 768, {0, 0, 1024, 768}},   // a straight copy
        {800, 700, {0, 50, 800, 650}},    // reduced
    };
    constexpr int Frames = 26;
    for (const TLayout& L : Layouts) {
        for (const TCompositor& C : Compositors) {
            SCOPED_TRACE(std::string(C.What) + ", " + std::to_string(L.Width) + " x " +
                         std::to_string(L.Height));
            TBufferRing Ring;
            Ring.Resize(L.Width, L.Height);
            std::vector<std::vector<std::uint32_t>> Memory;
            // Garbage in a new buffer, as memory the compositor once had may hold.
            const auto NewBuffer = [&] {
                Memory.emplace_back(static_cast<std::size_t>(L.Width * L.Height), 0x00ABCDEF);
                return Memory.back().data();
            };
            std::deque<int> Held; // by the compositor, oldest first
            std::vector<std::vector<std::uint32_t>> AsCommitted(TBufferRing::MostBuffers);
            std::vector<std::uint32_t> Picture = NamedPicture();
            std::vector<std::uint64_t> Rows(PictureH, 0);
            int Shown = 0, Skipped = 0, Partial = 0;
            for (int Frame = 0; Frame < Frames; ++Frame) {
                const int Keep = C.Keep[static_cast<std::size_t>(Frame) % C.Keep.size()];
                while (static_cast<int>(Held.size()) > Keep) {
                    Ring.Release(Held.front());
                    Held.pop_front();
                }
                // The frame: the sprite leaves its last place for this one.
                std::fill(Rows.begin(), Rows.end(), 0);
                if (Frame > 0) {
                    Erase(Picture, Frame - 1);
                    MarkChanged(Rows, Frame - 1);
                }
                Draw(Picture, Frame);
                MarkChanged(Rows, Frame);
                // The first goes out whole, as every first picture does.
                Ring.Note(PictureW, PictureH, L.Dest, {Rows.data(), 16});

                const int N = Ring.Next();
                if (N == TBufferRing::AllBusy) {
                    EXPECT_EQ(Held.size(), static_cast<std::size_t>(TBufferRing::MostBuffers))
                        << "frame " << Frame << " skipped with a buffer free";
                    ++Skipped;
                } else {
                    ASSERT_TRUE(std::find(Held.begin(), Held.end(), N) == Held.end())
                        << "frame " << Frame << " written into buffer " << N
                        << ", which the compositor still reads";
                    if (N == Ring.Count()) Ring.Add(NewBuffer());
                    ASSERT_LE(Ring.Count(), TBufferRing::MostBuffers);
                    const std::span<const TRect> Written =
                        Ring.Write(N, Picture.data(), PictureW * 4);
                    ASSERT_FALSE(Written.empty()) << "frame " << Frame << ": the sprite moved";
                    long Area = 0;
                    for (const TRect& R : Written)
                        Area += static_cast<long>(R.Width()) * R.Height();
                    if (Area < static_cast<long>(L.Width) * L.Height / 4) ++Partial;
                    EXPECT_TRUE(Ring.Busy(N));
                    Held.push_back(N);
                    AsCommitted[static_cast<std::size_t>(N)] = Memory[static_cast<std::size_t>(N)];
                    ASSERT_EQ(BufferFault(Ring.Pixels(N), L.Width, L.Height, L.Dest, Picture), "")
                        << "frame " << Frame << ", buffer " << N;
                    ++Shown;
                }
                // What the compositor reads stays as it was committed.
                for (const int H : Held)
                    ASSERT_TRUE(Memory[static_cast<std::size_t>(H)] ==
                                AsCommitted[static_cast<std::size_t>(H)])
                        << "frame " << Frame << ": buffer " << H << " changed while shown";
            }
            EXPECT_GT(Partial, Frames / 2) << "most frames send only the sprite's places";
            if (C.Keep.size() > 1) {
                EXPECT_GT(Skipped, 0) << "the stalls leave no buffer free";
            }
            EXPECT_GT(Shown, Frames / 2);
        }
    }
}

TEST(BufferRing, AfterANewSizeOrAForgottenPictureTheNextGoesOutWhole) {
    TBufferRing Ring;
    Ring.Resize(1024, 768);
    std::vector<std::vector<std::uint32_t>> Memory(4, std::vector<std::uint32_t>(1024 * 768));
    const std::vector<std::uint32_t> Picture = NamedPicture();
    const std::vector<std::uint64_t> NoChange(PictureH, 0);
    const TRect Dest{0, 0, 1024, 768};
    Ring.Note(PictureW, PictureH, Dest, {NoChange.data(), 16}); // the first: whole
    ASSERT_EQ(Ring.Next(), 0);
    Ring.Add(Memory[0].data());
    ASSERT_FALSE(Ring.Write(0, Picture.data(), PictureW * 4).empty());
    Ring.Release(0);

    // Nothing changed: nothing to write, nothing committed.
    Ring.Note(PictureW, PictureH, Dest, {NoChange.data(), 16});
    ASSERT_EQ(Ring.Next(), 0);
    EXPECT_TRUE(Ring.Write(0, Picture.data(), PictureW * 4).empty());
    EXPECT_FALSE(Ring.Busy(0));

    // Forgotten (an exposure): all of it, though nothing changed.
    std::fill(Memory[0].begin(), Memory[0].end(), 0);
    Ring.SendWholeNext();
    Ring.Note(PictureW, PictureH, Dest, {NoChange.data(), 16});
    ASSERT_EQ(Ring.Next(), 0);
    EXPECT_FALSE(Ring.Write(0, Picture.data(), PictureW * 4).empty());
    EXPECT_EQ(ScaledPictureFault(Memory[0].data(), 1024 * 4, 1024, 768, Dest), "");

    // A new size: every buffer is new, written whole.
    Ring.Resize(1280, 1024);
    EXPECT_EQ(Ring.Count(), 0);
    std::vector<std::uint32_t> Larger(1280 * 1024, 0x00ABCDEF);
    Ring.Note(PictureW, PictureH, {0, 32, 1280, 992}, {NoChange.data(), 16});
    ASSERT_EQ(Ring.Next(), 0);
    Ring.Add(Larger.data());
    EXPECT_FALSE(Ring.Write(0, Picture.data(), PictureW * 4).empty());
    EXPECT_EQ(ScaledPictureFault(Larger.data(), 1280 * 4, 1280, 1024, {0, 32, 1280, 992}), "");
}

// A window of so many points shown in a buffer of so many pixels across: the
// compositor is told the whole number of pixels to a point.
TEST(BufferRing, TheBufferScaleIsTheWholeNumberOfPixelsToAPoint) {
    struct TCase {
        int Pixels, Points, Scale;
    };
    const TCase Cases[] = {
        {1280, 1280, 1}, {2560, 1280, 2}, {3840, 1280, 3},
        {2048, 1024, 2}, {1920, 1280, 1}, // 1.5: no whole number, drawn at 1
        {1280, 0, 1},                     // no size known
        {0, 640, 1},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(BufferScale(C.Pixels, C.Points), C.Scale) << C.Pixels << " on " << C.Points;
}

} // namespace

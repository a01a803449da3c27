// The bookkeeping of the Wayland path's buffers (wayland/OwnSurface.h), apart
// from the compositor: plain memory in, plain memory out, so that what each
// buffer holds can be read back and checked without a compositor.
//
// Up to MostBuffers buffers of one size take turns. A buffer the compositor
// still reads (busy: committed and not yet released) is never written. The
// one shown last is written again when it is free; another is first brought
// up to the picture shown last, copying from the buffer that holds it the
// bands written since it was itself written (its stale areas), and then
// takes the picture's changes since. Frames with no free buffer are not
// shown: their changes wait for the next.
#pragma once

#include "presentation/NearestScaler.h"
#include "presentation/PictureChanges.h"
#include "presentation/Rect.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The buffer scale of a window Points wide shown in a buffer PixelWidth wide:
// the whole number of pixels to a point, 1 when it is none (or unknown).
int BufferScale(int PixelWidth, int Points);

class TBufferRing {
public:
    static constexpr int MostBuffers = 3;
    static constexpr int AllBusy = -1;

    // Every buffer is to be PixelWidth x PixelHeight: those made so far are
    // forgotten (their owner drops them), and the next picture goes out whole.
    void Resize(int PixelWidth, int PixelHeight);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // A picture drawn: its size, where it goes in the buffer, and its changes
    // since the last one noted (no rows: all of it).
    void Note(int PictureWidth, int PictureHeight, const TRect& Dest,
              const TPictureChanges& Changes);
    // The buffer to write the picture noted into: an index below Count();
    // Count() itself when a new buffer is wanted (give it with Add); AllBusy
    // when every buffer is the compositor's and no more may be made.
    int Next() const;
    int Count() const { return FCount; }
    // A new buffer of Width() x Height() pixels, 4 bytes each, rows packed.
    void Add(std::uint32_t* Pixels);
    // Writes the picture (of the size last noted) into buffer N, which Next
    // gave. The rectangles returned are where it was written; unless there
    // are none (it already showed this picture), the buffer now counts as
    // committed: busy, and the picture shown last.
    std::span<const TRect> Write(int N, const std::uint32_t* Pixels, int Stride);
    // The compositor is done with buffer N.
    void Release(int N);
    bool Busy(int N) const { return FBuffers[static_cast<std::size_t>(N)].Busy; }
    const std::uint32_t* Pixels(int N) const {
        return FBuffers[static_cast<std::size_t>(N)].Pixels;
    }
    // The next picture goes out whole.
    void SendWholeNext() { FPendingWhole = true; }

private:
    // Columns [Left, Right) of one band of rows; empty when Left >= Right.
    struct TSpan {
        int Left = 0, Right = 0;
        bool Empty() const { return Left >= Right; }
        void Add(int ALeft, int ARight);
    };
    struct TBuffer {
        std::uint32_t* Pixels = nullptr;
        bool Busy = false;        // the compositor's until it releases it
        bool Whole = true;        // what it holds is no picture: write it whole
        std::vector<TSpan> Stale; // each band: where it differs from the picture shown last
    };
    void CatchUp(TBuffer& B);

    std::array<TBuffer, MostBuffers> FBuffers;
    int FCount = 0;
    int FLastShown = -1;
    int FWidth = 0, FHeight = 0;
    TNearestScaler FScaler;
    // Where the picture may differ from the one shown last: the frames not
    // shown add theirs.
    std::vector<std::uint64_t> FPending;
    int FChunkWidth = 0;
    bool FPendingWhole = true;
    int FPictureWidth = 0, FPictureHeight = 0;
    TRect FDest;
};

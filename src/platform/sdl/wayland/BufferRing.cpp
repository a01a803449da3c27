#include "platform/sdl/wayland/BufferRing.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int BandRows = TNearestScaler::BandRows;

} // namespace

int BufferScale(int PixelWidth, int Points) {
    return Points > 0 && PixelWidth % Points == 0 ? std::max(PixelWidth / Points, 1) : 1;
}

void TBufferRing::TSpan::Add(int ALeft, int ARight) {
    if (Empty()) {
        Left = ALeft;
        Right = ARight;
        return;
    }
    Left = std::min(Left, ALeft);
    Right = std::max(Right, ARight);
}

void TBufferRing::Resize(int PixelWidth, int PixelHeight) {
    for (TBuffer& B : FBuffers)
        B = TBuffer{};
    FCount = 0;
    FLastShown = -1;
    FWidth = PixelWidth;
    FHeight = PixelHeight;
    FPendingWhole = true;
}

void TBufferRing::Note(int PictureWidth, int PictureHeight, const TRect& Dest,
                       const TPictureChanges& Changes) {
    if (PictureWidth != FPictureWidth || PictureHeight != FPictureHeight || !(Dest == FDest)) {
        FPictureWidth = PictureWidth;
        FPictureHeight = PictureHeight;
        FDest = Dest;
        FPendingWhole = true;
    }
    if (!Changes.Rows || Changes.ChunkWidth <= 0 || Changes.ChunkWidth != FChunkWidth ||
        FPending.size() != static_cast<std::size_t>(PictureHeight)) {
        FChunkWidth = Changes.ChunkWidth;
        FPending.assign(static_cast<std::size_t>(PictureHeight), 0); // only when a size changes
        FPendingWhole = true;
        return;
    }
    for (std::size_t Y = 0; Y < FPending.size(); ++Y)
        FPending[Y] |= Changes.Rows[Y];
}

// The one shown last when the compositor is done with it (nothing to catch
// up), else another it is done with, else a new one.
int TBufferRing::Next() const {
    if (FLastShown >= 0 && !FBuffers[static_cast<std::size_t>(FLastShown)].Busy) return FLastShown;
    for (int N = 0; N < FCount; ++N)
        if (!FBuffers[static_cast<std::size_t>(N)].Busy) return N;
    return FCount < MostBuffers ? FCount : AllBusy;
}

void TBufferRing::Add(std::uint32_t* Pixels) {
    TBuffer& B = FBuffers[static_cast<std::size_t>(FCount++)];
    B.Pixels = Pixels;
    B.Busy = false;
    B.Whole = true;
    B.Stale.assign(TNearestScaler::MostWritten(FHeight), TSpan{});
}

void TBufferRing::Release(int N) {
    FBuffers[static_cast<std::size_t>(N)].Busy = false;
}

// Brings a buffer up to the picture shown last, from the buffer holding it.
void TBufferRing::CatchUp(TBuffer& B) {
    const TBuffer& Shown = FBuffers[static_cast<std::size_t>(FLastShown)];
    if (&B == &Shown) return;
    for (std::size_t Band = 0; Band < B.Stale.size(); ++Band) {
        const TSpan Span = B.Stale[Band];
        if (Span.Empty()) continue;
        const int Bottom = std::min(FHeight, static_cast<int>(Band + 1) * BandRows);
        for (int Y = static_cast<int>(Band) * BandRows; Y < Bottom; ++Y) {
            const std::size_t At = static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth) +
                                   static_cast<std::size_t>(Span.Left);
            std::memcpy(B.Pixels + At, Shown.Pixels + At,
                        static_cast<std::size_t>(Span.Right - Span.Left) * sizeof(std::uint32_t));
        }
    }
}

std::span<const TRect> TBufferRing::Write(int N, const std::uint32_t* Pixels, int Stride) {
    TBuffer& B = FBuffers[static_cast<std::size_t>(N)];
    const bool Whole = FPendingWhole || B.Whole || FLastShown < 0;
    if (!Whole) CatchUp(B);
    FScaler.Scale(Pixels, Stride, FPictureWidth, FPictureHeight, B.Pixels, FWidth * 4, FWidth,
                  FHeight, FDest, 0,
                  Whole ? TPictureChanges{} : TPictureChanges{FPending.data(), FChunkWidth});
    std::fill(B.Stale.begin(), B.Stale.end(), TSpan{});
    B.Whole = false;
    std::fill(FPending.begin(), FPending.end(), 0);
    FPendingWhole = false;
    const std::span<const TRect> Written = FScaler.Written();
    if (Written.empty()) return Written; // it already shows this picture
    // Every other buffer now lags behind where this one was written.
    for (int Other = 0; Other < FCount; ++Other) {
        if (Other == N) continue;
        std::vector<TSpan>& Stale = FBuffers[static_cast<std::size_t>(Other)].Stale;
        for (const TRect& R : Written)
            for (int Band = R.Top / BandRows; Band <= (R.Bottom - 1) / BandRows; ++Band)
                Stale[static_cast<std::size_t>(Band)].Add(R.Left, R.Right);
    }
    B.Busy = true;
    FLastShown = N;
    return Written;
}

#include "platform/Window.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <wasm_simd128.h>

// The page's side lives in Gorvald.js: each window is a <canvas> of the page,
// its events queued there by the page's listeners.
extern "C" {
int gorvald_window_open(int Resizable, int Width, int Height, const char* Title);
void gorvald_window_close(int Id);
int gorvald_window_poll(int Id);
void gorvald_window_output_size(int Id, int* Size);
void gorvald_window_present(int Id, const std::uint32_t* Rgba, int Width, int Height, int Left,
                            int Top, int Right, int Bottom, const int* Rects, int RectCount);
void gorvald_window_set_icon(const std::uint32_t* Argb, int Width, int Height, int Stride);
void gorvald_window_set_fullscreen(int Id, int On);
int gorvald_window_is_fullscreen(int Id);
int gorvald_has_focus();
int gorvald_key_down(int VirtualKey);
int gorvald_pad_state();
void gorvald_wait(int ForEvent, int Ms);
}

namespace {
// The events' numbers in the page's queue.
constexpr int PageExpose = 1, PageResize = 2, PageKeyPress = 3, PageClick = 4;
// The rows of the bands a changed picture goes to the page in: one
// rectangle for each run of changed chunks in a band.
constexpr int BandRows = 16;
} // namespace

struct TWindow::TImpl {
    int Id = 0; // 0 when the page has no room for a window
    // A picture in another order than the canvas's, as the page's canvas
    // takes it: R, G, B, A bytes. Made again only when its size changes.
    std::vector<std::uint32_t> Rgba;
    // The picture shown last, to tell a new one from it.
    const std::uint32_t* Shown = nullptr;
    int ShownWidth = 0, ShownHeight = 0;
    // The rectangles to put, [left, top, width, height] each.
    std::vector<int> Rects;
};

TWindow::TWindow(const TWindowOptions& AOptions) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Id = gorvald_window_open(AOptions.Resizable, AOptions.Width, AOptions.Height,
                                    AOptions.Title ? AOptions.Title : "");
}

TWindow::~TWindow() {
    if (FImpl->Id) gorvald_window_close(FImpl->Id);
}

bool TWindow::IsOpen() const {
    return FImpl->Id != 0;
}

bool TWindow::ConnectionLost() const {
    return false; // the system ends the program first
}

const char* TWindow::LastError() {
    return "the page has no document to draw in";
}

void TWindow::SetIcon(const std::uint32_t* Argb, int Width, int Height, int Stride) {
    if (FImpl->Id && Argb && Width > 0 && Height > 0)
        gorvald_window_set_icon(Argb, Width, Height, Stride);
}

bool TWindow::PollEvent(TWindowEvent& Event) {
    if (!FImpl->Id) { // nothing will ever come: ask whoever loops on us to stop
        Event = {weClose};
        return true;
    }
    const int Packed = gorvald_window_poll(FImpl->Id);
    if (Packed < 0) return false;
    // The page names its events by numbers of its own (Gorvald.js), so the
    // order of TWindowEventKind is free to change.
    switch (Packed & 0xFF) {
    case PageExpose:
        Event = {weExpose};
        return true;
    case PageResize:
        Event = {weResize};
        return true;
    case PageKeyPress:
        Event = {weKeyPress, Packed >> 8};
        return true;
    case PageClick:
        Event = {weClick};
        return true;
    default: // nothing of ours
        return PollEvent(Event);
    }
}

void TWindow::WaitForEvent() {
    // Gives the page back to the browser until an event or the next frame.
    if (FImpl->Id) gorvald_wait(1, 0);
}

TSize TWindow::OutputSize() const {
    if (!FImpl->Id) return {};
    int Size[2] = {0, 0};
    gorvald_window_output_size(FImpl->Id, Size);
    return {Size[0], Size[1]};
}

bool TWindow::Visible() const {
    // The page reads no size while it is hidden (another tab, a minimised
    // browser), as visibilitychange tells it.
    return OutputSize() != TSize{};
}

void TWindow::Present(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                      const TRect& Dest, const TPictureChanges& Changes) {
    TImpl& I = *FImpl;
    if (!I.Id || !Pixels || Width <= 0 || Height <= 0) return;
    const int Bands = (Height + BandRows - 1) / BandRows;
    // At most one rectangle for each run of chunks in each band.
    if (I.Rects.size() != static_cast<std::size_t>(Bands) * 32 * 4)
        I.Rects.assign(static_cast<std::size_t>(Bands) * 32 * 4, 0);
    const std::uint32_t* Shown = Pixels;
    int Count = 0;
    const auto Add = [&](int Left, int Top, int Right, int Bottom) {
        if (Left >= Right) return;
        int* R = I.Rects.data() + Count++ * 4;
        R[0] = Left;
        R[1] = Top;
        R[2] = Right - Left;
        R[3] = Bottom - Top;
    };
    if (Changes.Rgba && Stride == Width * 4) {
        // Already in the canvas's order: the page takes the pixels as they
        // are, and only the bands that changed, where it shows this picture.
        const bool Whole = !Changes.Rows || Changes.ChunkWidth <= 0 || I.Shown != Pixels ||
                           I.ShownWidth != Width || I.ShownHeight != Height;
        if (Whole) {
            Add(0, 0, Width, Height);
        } else {
            for (int Top = 0; Top < Height; Top += BandRows) {
                const int Bottom = std::min(Top + BandRows, Height);
                std::uint64_t Band = 0;
                for (int Y = Top; Y < Bottom; ++Y)
                    Band |= Changes.Rows[Y];
                ForEachRun(Band, [&](int First, int End) {
                    Add(std::min(First * Changes.ChunkWidth, Width), Top,
                        std::min(End * Changes.ChunkWidth, Width), Bottom);
                });
            }
        }
    } else {
        // 0x00RRGGBB words to R, G, B, A bytes (a little-endian 0xAABBGGRR
        // word): red and blue change places and alpha is set, four pixels to
        // a vector. Such pictures (the splash) go whole.
        const std::size_t Size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
        if (I.Rgba.size() != Size) I.Rgba.assign(Size, 0);
        std::uint32_t* Out = I.Rgba.data();
        const auto* Row = reinterpret_cast<const unsigned char*>(Pixels);
        const v128_t Alpha = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
        for (int Y = 0; Y < Height; ++Y, Row += Stride) {
            int X = 0;
            for (; X + 4 <= Width; X += 4, Out += 4) {
                const v128_t P = wasm_v128_load(Row + X * 4);
                const v128_t Swapped =
                    wasm_i8x16_shuffle(P, P, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
                wasm_v128_store(Out, wasm_v128_or(Swapped, Alpha));
            }
            for (; X < Width; ++X) {
                std::uint32_t P;
                std::memcpy(&P, Row + X * 4, 4);
                *Out++ = 0xFF000000u | (P & 0xFF) << 16 | (P & 0xFF00) | (P >> 16 & 0xFF);
            }
        }
        Shown = I.Rgba.data();
        Add(0, 0, Width, Height);
    }
    I.Shown = Pixels;
    I.ShownWidth = Width;
    I.ShownHeight = Height;
    gorvald_window_present(I.Id, Shown, Width, Height, Dest.Left, Dest.Top, Dest.Right, Dest.Bottom,
                           I.Rects.data(), Count);
}

bool TWindow::HasFocus() const {
    return FImpl->Id && gorvald_has_focus();
}

bool TWindow::KeyDown(int VirtualKey) const {
    return FImpl->Id && gorvald_key_down(VirtualKey);
}

TPadState TWindow::PadState() const {
    if (!FImpl->Id) return {};
    // 1 left, 2 right, 4 up, 8 down, 16 jump, 32 start; nothing without the focus.
    const int Bits = gorvald_pad_state();
    return {(Bits & 1) != 0, (Bits & 2) != 0,  (Bits & 4) != 0,
            (Bits & 8) != 0, (Bits & 16) != 0, (Bits & 32) != 0};
}

void TWindow::SetFullscreen(bool On) {
    if (FImpl->Id) gorvald_window_set_fullscreen(FImpl->Id, On);
}

bool TWindow::IsFullscreen() const {
    return FImpl->Id && gorvald_window_is_fullscreen(FImpl->Id);
}

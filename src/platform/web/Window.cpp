// A window is a <canvas> of the page (PageShell.js); the page's listeners put
// its events straight into the window's queue through the GorvaldPage*
// functions below, and the key, pad and focus state is the page's.
#include "platform/Window.h"

#include "platform/Backend.h"
#include "platform/EventQueue.h"
#include "platform/web/PageKeys.h"
#include "presentation/ChangedBands.h"

#include <cstddef>
#include <cstring>
#include <emscripten.h>
#include <vector>
#include <wasm_simd128.h>

extern "C" {
int gorvald_window_open(TNativeWindow* Native, int Resizable, int Width, int Height,
                        const char* Title);
void gorvald_window_close(int Id);
void gorvald_window_size(int Id, int* Width, int* Height);
void gorvald_window_output_size(int Id, int* Width, int* Height);
void gorvald_window_present(int Id, const std::uint32_t* Rgba, int Width, int Height, int Left,
                            int Top, int Right, int Bottom, const TRect* Rects, int RectCount);
void gorvald_window_set_icon(const std::uint32_t* Argb, int Width, int Height, int Stride);
void gorvald_window_set_fullscreen(int Id, int On);
int gorvald_window_is_fullscreen(int Id);
void gorvald_input_setup(double StickHalfWay);
void gorvald_input_name_key(const char* Name, int Code);
void gorvald_input_play_key(int Code);
void gorvald_input_pad_bit(const char* Name, int Bit);
int gorvald_has_focus();
int gorvald_key_down(int VirtualKey);
int gorvald_pad_state();
void gorvald_wait(int ForEvent, int Ms);
}

// The page reads the bands as [Left, Top, Right, Bottom] words.
static_assert(sizeof(TRect) == 4 * sizeof(int) && offsetof(TRect, Top) == sizeof(int) &&
              offsetof(TRect, Right) == 2 * sizeof(int) &&
              offsetof(TRect, Bottom) == 3 * sizeof(int));

struct TNativeWindow {
    int Id = 0;
    TEventQueue* Queue = nullptr;
    // What the page's canvas shows, to send only the bands that differ.
    TChangedBands Bands;
    // A picture in another order than the canvas's, as the page's canvas
    // takes it: R, G, B, A bytes. Made again only when its size changes.
    std::vector<std::uint32_t> Rgba;
};

namespace {

// The pads' buttons as the page reads them: each one bit of the word
// gorvald_pad_state returns, named for the page.
struct TPadButton {
    const char* Name;
    bool TPadState::*Held;
};
constexpr TPadButton PadButtons[] = {
    {"left", &TPadState::Left}, {"right", &TPadState::Right}, {"up", &TPadState::Up},
    {"down", &TPadState::Down}, {"jump", &TPadState::Jump},   {"start", &TPadState::Start},
};

// What the page needs of the program's figures, handed over once a window opens.
void TellPage(const TWindowOptions& Options) {
    gorvald_input_setup(static_cast<double>(PadStickHalfWay) / PadStickTravel);
    for (const TPageKey& Key : PageKeys)
        gorvald_input_name_key(Key.Name, Key.Code);
    for (const int Key : Options.PlayKeys)
        gorvald_input_play_key(Key);
    int Bit = 1;
    for (const TPadButton& Button : PadButtons) {
        gorvald_input_pad_bit(Button.Name, Bit);
        Bit <<= 1;
    }
}

unsigned ModifiersOf(int Shift, int Control, int Alt) {
    return (Shift ? mdShift : 0u) | (Control ? mdControl : 0u) | (Alt ? mdAlt : 0u);
}

// 0x00RRGGBB words to R, G, B, A bytes (a little-endian 0xAABBGGRR word):
// red and blue change places and alpha is set, four pixels to a vector.
void SwapToRgba(const std::uint32_t* Pixels, int Stride, int Width, int Height,
                std::uint32_t* Out) {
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
}

} // namespace

// The page's events, as its listeners take them.
extern "C" {
EMSCRIPTEN_KEEPALIVE void GorvaldPageExpose(TNativeWindow* Window) {
    Window->Queue->Push({weExpose});
}
EMSCRIPTEN_KEEPALIVE void GorvaldPageResize(TNativeWindow* Window) {
    Window->Queue->Push({weResize});
}
EMSCRIPTEN_KEEPALIVE void GorvaldPageClick(TNativeWindow* Window) {
    Window->Queue->Push({weClick});
}
EMSCRIPTEN_KEEPALIVE void GorvaldPageKeyPress(TNativeWindow* Window, int VirtualKey, int Shift,
                                              int Control, int Alt, int Repeat) {
    Window->Queue->Push({weKeyPress, VirtualKey}, ModifiersOf(Shift, Control, Alt), Repeat != 0);
}
}

TNativeWindow* Backend::OpenWindow(const TWindowOptions& Options, TEventQueue& Queue,
                                   const TEventSource&) {
    auto* Window = new TNativeWindow;
    Window->Queue = &Queue;
    TellPage(Options);
    Window->Id = gorvald_window_open(Window, Options.Resizable, Options.Width, Options.Height,
                                     Options.Title ? Options.Title : "");
    if (Window->Id) return Window;
    delete Window;
    return nullptr;
}

void Backend::CloseWindow(TNativeWindow* Window) {
    if (!Window) return;
    gorvald_window_close(Window->Id);
    delete Window;
}

void Backend::SetWindowIcon(TNativeWindow&, const std::uint32_t* Argb, int Width, int Height,
                            int Stride) {
    gorvald_window_set_icon(Argb, Width, Height, Stride);
}

void Backend::ReadEvents(TNativeWindow&) {
    // Nothing waits: the page's listeners have queued every event already.
}

void Backend::WaitForEvents(TNativeWindow&) {
    // Gives the page back to the browser until an event or the next frame.
    gorvald_wait(1, 0);
}

bool Backend::ConnectionLost(TNativeWindow&) {
    return false; // the browser ends the program first
}

bool Backend::HasFocus(TNativeWindow&) {
    return gorvald_has_focus() != 0;
}

bool Backend::KeyHeld(TNativeWindow&, int VirtualKey) {
    return gorvald_key_down(VirtualKey) != 0;
}

TPadState Backend::PadsHeld(TNativeWindow&) {
    const int Bits = gorvald_pad_state();
    TPadState State;
    int Bit = 1;
    for (const TPadButton& Button : PadButtons) {
        State.*Button.Held = (Bits & Bit) != 0;
        Bit <<= 1;
    }
    return State;
}

TSize Backend::WindowSize(TNativeWindow& Window) {
    TSize Size;
    gorvald_window_size(Window.Id, &Size.Width, &Size.Height);
    return Size;
}

void Backend::SetWindowSize(TNativeWindow&, TSize) {
    // The browser's window is the player's: the page cannot size it.
}

TSize Backend::OutputSize(TNativeWindow& Window) {
    TSize Size;
    gorvald_window_output_size(Window.Id, &Size.Width, &Size.Height);
    return Size;
}

bool Backend::Visible(TNativeWindow& Window) {
    // The page reads no size while it is hidden (another tab, a minimised
    // browser), as visibilitychange tells it.
    return OutputSize(Window) != TSize{};
}

void Backend::Present(TNativeWindow& Window, const std::uint32_t* Pixels, int Stride, int Width,
                      int Height, const TRect& Dest, const TPictureChanges& Changes) {
    const std::uint32_t* Shown = Pixels;
    std::span<const TRect> Rects;
    const TRect Whole{0, 0, Width, Height};
    if (Changes.Rgba && Stride == Width * 4) {
        // Already in the canvas's order: the page takes the pixels as they
        // are, and only the chunks marked changed, which costs it less than
        // comparing them with what it shows.
        Rects = Window.Bands.Marked(Pixels, Stride, Width, Height, Changes);
    } else {
        // Such pictures (the splash) go whole.
        const std::size_t Size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
        if (Window.Rgba.size() != Size) Window.Rgba.assign(Size, 0);
        SwapToRgba(Pixels, Stride, Width, Height, Window.Rgba.data());
        Window.Bands.Forget();
        Shown = Window.Rgba.data();
        Rects = {&Whole, 1};
    }
    gorvald_window_present(Window.Id, Shown, Width, Height, Dest.Left, Dest.Top, Dest.Right,
                           Dest.Bottom, Rects.data(), static_cast<int>(Rects.size()));
}

void Backend::SetFullscreen(TNativeWindow& Window, bool On) {
    gorvald_window_set_fullscreen(Window.Id, On);
}

bool Backend::IsFullscreen(TNativeWindow& Window) {
    return gorvald_window_is_fullscreen(Window.Id) != 0;
}

// A top-level desktop window, the only door to the window system. It shows
// finished pictures (TDisplay), reports the keyboard state (TKeyboard) and
// hands out the events the game cares about: close requests, exposure, size
// changes, key presses and clicks. Everything runs on the main thread. The
// window system starts with the first window and stops with the last.
//
// Written once over the backends' entry points (Backend.h), with the rules
// every system shares: one bounded event queue (EventQueue.h), keys and pads
// read only with the focus, the modifiers held at a key press latched while
// it is handled, and the size limit below.
#pragma once

#include "platform/Display.h"
#include "platform/EventLoop.h"
#include "platform/EventQueue.h"
#include "platform/Keyboard.h"

#include <cstdint>
#include <span>

struct TNativeWindow;

// Beyond this a side is no window of ours (an 8K screen is 7680 x 4320), and
// its picture would outgrow what a window system carries in one piece: a
// window is kept within it, and nothing is presented while it is larger.
constexpr int MaxWindowSide = 8192;

struct TWindowOptions {
    const char* Title = "";
    int Width = 640; // client size in points; more pixels on a high-DPI screen
    int Height = 480;
    bool Resizable = false;
    bool Borderless = false;
    bool AlwaysOnTop = false;
    bool SkipTaskbar = false;
    bool GamePads = false; // read the game pads (PadState) as well as the keys
    // The keys the program plays with (virtual keys): kept from the system's
    // own use of them where it has one (a page would scroll on an arrow).
    std::span<const int> PlayKeys;
};

class TWindow final : public TDisplay, public TKeyboard, public TEventSource {
public:
    // Opens the window centred on the screen. On failure IsOpen is false,
    // PollEvent reports only a close and every other call does nothing.
    explicit TWindow(const TWindowOptions& AOptions);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    bool IsOpen() const;
    // Whether the connection to the window system broke while the window was
    // open (a Wayland compositor that ended): the window then reports a quit.
    bool ConnectionLost() const;
    // Why the last window-system call failed (for the one line the program
    // prints when it cannot open its window).
    static const char* LastError();

    // The window's icon, from opaque or straight (not premultiplied) ARGB
    // pixels, Stride bytes per row. The pixels may be freed after the call.
    void SetIcon(const std::uint32_t* Argb, int Width, int Height, int Stride);

    // Events of other windows are dropped; polling also brings the key state
    // up to date.
    bool PollEvent(TWindowEvent& Event) override;
    void WaitForEvent() override;

    TSize OutputSize() const override;
    bool Visible() const override;
    void Present(const std::uint32_t* Pixels, int Stride, int Width, int Height, const TRect& Dest,
                 const TPictureChanges& Changes) override;

    bool HasFocus() const override;
    // While a key press that PollEvent handed out is being handled, Shift,
    // Ctrl and Alt also read as held when they were held at that press, so
    // that a chord typed faster than the events are polled still counts.
    bool KeyDown(int VirtualKey) const override;

    // Fullscreen on the window's current monitor at the desktop's own
    // resolution (no mode change), or back to the size and place it had. The
    // mouse pointer is hidden while fullscreen.
    void SetFullscreen(bool On) override;
    bool IsFullscreen() const override;

    // The pads as they are held now, nothing while the window lacks the
    // focus (and nothing at all unless the options asked for pads).
    TPadState PadState() const override;

private:
    // Made before the window opens: the system may deliver events while it does.
    TEventQueue FQueue;
    TNativeWindow* FNative = nullptr; // null when the window did not open
    // The modifiers held at the key press handed out last, until the next poll.
    unsigned FPressModifiers = 0;
    bool FGamePads; // the pads are read at all
};

// The game pads through XInput, found at run time: up to four pads, read
// together as one TPadState. A system without XInput simply has no pads. The
// reading goes through one XInputGetState, the system's or one given here, so
// a pad's stick and buttons can be played without a pad.
#pragma once

#include "platform/Keyboard.h"
#include "platform/win32/Win32.h"

#include <xinput.h>

class TXInputPads {
public:
    using TGetState = DWORD(WINAPI*)(DWORD Slot, XINPUT_STATE* State);

    // Loads XInput's library; no pads where there is none.
    TXInputPads();
    // Reads through GetState instead (nullptr: no pads).
    explicit TXInputPads(TGetState GetState);
    ~TXInputPads();
    TXInputPads(const TXInputPads&) = delete;
    TXInputPads& operator=(const TXInputPads&) = delete;

    // What every pad plugged in holds right now, OR-ed together: the d-pad
    // and the left stick past half-way give the directions, A or B jumps.
    TPadState State(ULONGLONG NowMs) const;

    // A slot without a pad is asked again only this often: the question is
    // slow on some systems, and a frame must not wait for it.
    static constexpr ULONGLONG RetryMs = 1000;

private:
    HMODULE FLibrary = nullptr;
    TGetState FGetState = nullptr;
    mutable bool FConnected[XUSER_MAX_COUNT] = {};
    mutable ULONGLONG FRetryAt[XUSER_MAX_COUNT] = {};
};

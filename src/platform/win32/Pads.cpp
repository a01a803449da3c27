#include "platform/win32/Pads.h"

TXInputPads::TXInputPads() {
    for (const wchar_t* Name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        HMODULE Library = LoadLibraryW(Name);
        if (!Library) continue;
        FGetState = reinterpret_cast<TGetState>(
            reinterpret_cast<void*>(GetProcAddress(Library, "XInputGetState")));
        if (FGetState) {
            FLibrary = Library;
            return;
        }
        FreeLibrary(Library);
    }
}

TXInputPads::TXInputPads(TGetState GetState) : FGetState(GetState) {}

TXInputPads::~TXInputPads() {
    if (FLibrary) FreeLibrary(FLibrary);
}

TPadState TXInputPads::State(ULONGLONG NowMs) const {
    TPadState Pad;
    if (!FGetState) return Pad;
    for (DWORD Slot = 0; Slot < XUSER_MAX_COUNT; ++Slot) {
        if (!FConnected[Slot] && NowMs < FRetryAt[Slot]) continue;
        XINPUT_STATE State{};
        FConnected[Slot] = FGetState(Slot, &State) == ERROR_SUCCESS;
        if (!FConnected[Slot]) {
            FRetryAt[Slot] = NowMs + RetryMs;
            continue;
        }
        const XINPUT_GAMEPAD& G = State.Gamepad;
        Pad.Left |= (G.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) || StickDirection(G.sThumbLX) < 0;
        Pad.Right |= (G.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) || StickDirection(G.sThumbLX) > 0;
        Pad.Up |= (G.wButtons & XINPUT_GAMEPAD_DPAD_UP) ||
                  StickDirection(G.sThumbLY) > 0; // up is positive
        Pad.Down |= (G.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) || StickDirection(G.sThumbLY) < 0;
        Pad.Jump |= (G.wButtons & (XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_B)) != 0;
        Pad.Start |= (G.wButtons & XINPUT_GAMEPAD_START) != 0;
    }
    return Pad;
}

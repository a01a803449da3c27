// A game pad for tests: one of SDL's virtual joysticks with the standard
// layout, which SDL's game controller interface knows as it knows a real pad.
#pragma once

#include <SDL.h>

// A pad of the standard layout, plugged in for as long as it lives.
class TVirtualPad {
public:
    TVirtualPad() {
        SDL_VirtualJoystickDesc Desc{};
        Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        FIndex = SDL_JoystickAttachVirtualEx(&Desc);
        FStick = FIndex >= 0 ? SDL_JoystickOpen(FIndex) : nullptr;
    }
    ~TVirtualPad() { Unplug(); }
    TVirtualPad(const TVirtualPad&) = delete;
    TVirtualPad& operator=(const TVirtualPad&) = delete;

    bool Plugged() const { return FStick != nullptr; }
    void Button(SDL_GameControllerButton B, bool Down) {
        SDL_JoystickSetVirtualButton(FStick, B, Down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis A, Sint16 Value) {
        SDL_JoystickSetVirtualAxis(FStick, A, Value);
    }
    void Unplug() {
        if (!FStick) return;
        const SDL_JoystickID Id = SDL_JoystickInstanceID(FStick);
        SDL_JoystickClose(FStick);
        FStick = nullptr;
        for (int Index = 0; Index < SDL_NumJoysticks(); ++Index)
            if (SDL_JoystickGetDeviceInstanceID(Index) == Id) SDL_JoystickDetachVirtual(Index);
    }

private:
    int FIndex = -1;
    SDL_Joystick* FStick = nullptr;
};

#include "platform/sdl/Pads.h"

namespace {

bool Held(SDL_GameController* Pad, SDL_GameControllerButton Button) {
    return SDL_GameControllerGetButton(Pad, Button) != 0;
}

} // namespace

TPads::TPads() {
    // The state is kept up to date while another window has the focus too, so
    // a button let go meanwhile does not read as held when the focus returns;
    // the window applies the focus rule itself.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    FStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!FStarted) return;
    // SDL also reports these as plugged in, but that report may have been
    // dropped with the events meant for an earlier window.
    for (int Index = 0; Index < SDL_NumJoysticks(); ++Index)
        Open(Index);
}

TPads::~TPads() {
    for (SDL_GameController*& Pad : FPads)
        if (Pad) SDL_GameControllerClose(Pad);
    if (FStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void TPads::Open(int DeviceIndex) {
    if (!SDL_IsGameController(DeviceIndex)) return;
    const SDL_JoystickID Id = SDL_JoystickGetDeviceInstanceID(DeviceIndex);
    SDL_GameController** Free = nullptr;
    for (SDL_GameController*& Pad : FPads) {
        if (Pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad)) == Id)
            return; // already open
        if (!Pad && !Free) Free = &Pad;
    }
    if (Free) *Free = SDL_GameControllerOpen(DeviceIndex);
}

void TPads::Handle(const SDL_Event& Event) {
    if (!FStarted) return;
    if (Event.type == SDL_CONTROLLERDEVICEADDED) {
        Open(Event.cdevice.which); // a device index
    } else if (Event.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (SDL_GameController*& Pad : FPads)
            if (Pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad)) ==
                           Event.cdevice.which) { // an instance id
                SDL_GameControllerClose(Pad);
                Pad = nullptr;
            }
    }
}

TPadState TPads::State() const {
    TPadState State;
    for (SDL_GameController* Pad : FPads) {
        // A pad pulled out reads as nothing held even before its event comes.
        if (!Pad || !SDL_GameControllerGetAttached(Pad)) continue;
        const Sint16 X = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTX);
        const Sint16 Y = SDL_GameControllerGetAxis(Pad, SDL_CONTROLLER_AXIS_LEFTY); // down is +
        State.Left |= Held(Pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || StickDirection(X) < 0;
        State.Right |= Held(Pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || StickDirection(X) > 0;
        State.Up |= Held(Pad, SDL_CONTROLLER_BUTTON_DPAD_UP) || StickDirection(Y) < 0;
        State.Down |= Held(Pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) || StickDirection(Y) > 0;
        // A and B are the south and east buttons, whichever way round a pad
        // labels them.
        State.Jump |= Held(Pad, SDL_CONTROLLER_BUTTON_A) || Held(Pad, SDL_CONTROLLER_BUTTON_B);
        State.Start |= Held(Pad, SDL_CONTROLLER_BUTTON_START);
    }
    return State;
}

// The game pads through SDL's game controller interface: every pad whose
// layout SDL knows (its built-in mapping database, or SDL_GAMECONTROLLERCONFIG),
// opened when it is found (at the start or plugged in later) and closed when
// it goes, read together as one TPadState. Main thread only.
#pragma once

#include "platform/Keyboard.h"

#include <SDL.h>

class TPads {
public:
    // Starts SDL's game controller system and opens the pads already there.
    TPads();
    ~TPads();
    TPads(const TPads&) = delete;
    TPads& operator=(const TPads&) = delete;

    // Takes the plug and unplug events; others are ignored.
    void Handle(const SDL_Event& Event);

    // What every open pad holds right now, OR-ed together. The state is as
    // fresh as the last pumping of events.
    TPadState State() const;

    // Pads beyond this many are not read.
    static constexpr int MaxPads = 8;

private:
    void Open(int DeviceIndex);

    SDL_GameController* FPads[MaxPads] = {};
    bool FStarted = false;
};

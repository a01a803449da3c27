// The events of one window between the system and the message loop: a fixed
// ring the backend pushes into as it reads its system's events, and TWindow
// hands out one at a time. The one flood rule of every system lives here:
// what says nothing new is merged (a second paint, size change, close or
// quit while one waits; a key's auto-repeat while a press of that key
// waits), and past Capacity the newest input is dropped, since the key state
// read after it already holds its outcome. A close or a quit is never lost.
#pragma once

#include "platform/EventLoop.h"

#include <cstdint>

// The modifiers held at a key press, as the system tells them with it.
enum TModifier : std::uint8_t {
    mdShift = 1,
    mdControl = 2,
    mdAlt = 4,
};

// The modifier bit of a virtual key; 0 for any other key.
constexpr unsigned ModifierOf(int VirtualKey) {
    switch (VirtualKey) {
    case vkShift:
        return mdShift;
    case vkControl:
        return mdControl;
    case vkMenu:
        return mdAlt;
    default:
        return 0;
    }
}

class TEventQueue {
public:
    // As many as the loop takes in one pass: more between two frames is no
    // typing but a flood.
    static constexpr int Capacity = MaxEventsPerPass;

    // Modifiers: those held at a key press. Repeat: the press is the
    // system's auto-repeat of a held key.
    void Push(TWindowEvent Event, unsigned Modifiers = 0, bool Repeat = false);
    // The oldest event and, for a key press, the modifiers held at it.
    bool Pop(TWindowEvent& Event, unsigned& Modifiers);
    bool Empty() const { return FCount == 0; }
    int Count() const { return FCount; }
    // Whether an event of this kind waits.
    bool Holds(TWindowEventKind Kind) const;

private:
    struct TQueued {
        TWindowEvent Event;
        std::uint8_t Modifiers = 0;
        bool Repeat = false;
    };
    TQueued& At(int Index) { return FRing[(FHead + Index) % Capacity]; }
    const TQueued& At(int Index) const { return FRing[(FHead + Index) % Capacity]; }

    TQueued FRing[Capacity];
    int FHead = 0, FCount = 0;
};

// The keyboard (and the game pads) as the game polls them: is a key held right
// now, and does our window have the keyboard focus. Keys are named by the desktop's virtual-key
// codes (letters and digits by their upper-case character), so the same code
// means the same key whatever the modifiers or Caps Lock. The real source is
// TWindow; tests fill a fake one.
#pragma once

enum TVirtualKey : int {
    vkNone = 0x00, // a key with no code of its own here
    vkBack = 0x08,
    vkTab = 0x09,
    vkReturn = 0x0D, // either Enter key
    vkShift = 0x10,
    vkControl = 0x11, // either Ctrl key
    vkMenu = 0x12,    // either Alt key
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkF1 = 0x70, // vkF1 + n - 1 for Fn, up to F12
    vkF11 = 0x7A,
};

// Letter and digit keys: their upper-case character, as on the desktop.
constexpr int VirtualKeyOf(char Character) {
    return Character >= 'a' && Character <= 'z' ? Character - 'a' + 'A' : Character;
}

// The game pads as the game reads them, every pad plugged in OR-ed together:
// the d-pad and the left stick past half-way give the four directions.
struct TPadState {
    bool Left = false, Right = false, Up = false, Down = false;
    bool Jump = false;  // the south or the east face button
    bool Start = false; // the Start button
    bool operator==(const TPadState&) const = default;
};

// A pad's stick counts as a direction once it is past half its travel: 16384
// of the 32768 each way that the pads' interfaces report.
constexpr int PadStickTravel = 32768;
constexpr int PadStickHalfWay = PadStickTravel / 2;

// Which way a stick's axis points: -1, +1, or 0 until it is past half-way.
constexpr int StickDirection(int Axis) {
    return Axis < -PadStickHalfWay ? -1 : Axis > PadStickHalfWay ? +1 : 0;
}

class TKeyboard {
public:
    virtual ~TKeyboard() = default;

    // The pads' buttons held right now; nothing held where no pad is plugged
    // in or the system has no pads.
    virtual TPadState PadState() const { return {}; }

    // True when the window exists and has the keyboard focus.
    virtual bool HasFocus() const = 0;
    // True while the key is held down at the moment of the call.
    virtual bool KeyDown(int VirtualKey) const = 0;
};

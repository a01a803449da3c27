#include "platform/sdl/Keys.h"

#include "platform/EventQueue.h"
#include "platform/Keyboard.h"
#include "platform/sdl/x11/Keys.h"

#include <optional>

namespace {

// The window system's key codes of each virtual key; a virtual key may have
// two (both Enter keys, left and right Shift). Letters, digits and F1 to F12
// follow as ranges. The physical key of each code is looked up through the
// current layout, so 'A' is where the layout puts A.
struct TKeyName {
    int VirtualKey;
    SDL_Keycode Key;
};
constexpr TKeyName KeyNames[] = {
    {vkBack, SDLK_BACKSPACE},  {vkTab, SDLK_TAB},       {vkReturn, SDLK_RETURN},
    {vkReturn, SDLK_KP_ENTER}, {vkShift, SDLK_LSHIFT},  {vkShift, SDLK_RSHIFT},
    {vkControl, SDLK_LCTRL},   {vkControl, SDLK_RCTRL}, {vkMenu, SDLK_LALT},
    {vkMenu, SDLK_RALT},       {vkEscape, SDLK_ESCAPE}, {vkSpace, SDLK_SPACE},
    {vkLeft, SDLK_LEFT},       {vkUp, SDLK_UP},         {vkRight, SDLK_RIGHT},
    {vkDown, SDLK_DOWN},
};
struct TKeyRange {
    int FirstVirtualKey;
    SDL_Keycode First, Last;
};
constexpr TKeyRange KeyRanges[] = {
    {'A', SDLK_a, SDLK_z},
    {'0', SDLK_0, SDLK_9},
    {vkF1, SDLK_F1, SDLK_F12},
};

// Where the key sits on a US keyboard: the fallback for layouts that have no
// such key at all (a letter on a Cyrillic layout, say).
SDL_Scancode UsScancodeOf(SDL_Keycode Key) {
    if (Key >= SDLK_a && Key <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (Key - SDLK_a));
    if (Key == SDLK_0) return SDL_SCANCODE_0;
    if (Key >= SDLK_1 && Key <= SDLK_9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (Key - SDLK_1));
    return SDL_SCANCODE_UNKNOWN;
}

bool HeldInSdlState(const Uint8* State, SDL_Keycode Key) {
    SDL_Scancode Code = SDL_GetScancodeFromKey(Key);
    if (Code == SDL_SCANCODE_UNKNOWN) Code = UsScancodeOf(Key);
    return Code != SDL_SCANCODE_UNKNOWN && State[Code] != 0;
}

// Calls Each(Key) for each key code of the virtual key.
template <typename TEach>
void ForEachKeyOf(int VirtualKey, TEach&& Each) {
    for (const TKeyName& Name : KeyNames)
        if (Name.VirtualKey == VirtualKey) Each(Name.Key);
    for (const TKeyRange& Range : KeyRanges) {
        const int Offset = VirtualKey - Range.FirstVirtualKey;
        if (Offset >= 0 && Offset <= Range.Last - Range.First) Each(Range.First + Offset);
    }
}

} // namespace

int VirtualKeyFromSdl(SDL_Keycode Key) {
    for (const TKeyName& Name : KeyNames)
        if (Name.Key == Key) return Name.VirtualKey;
    for (const TKeyRange& Range : KeyRanges)
        if (Key >= Range.First && Key <= Range.Last)
            return Range.FirstVirtualKey + (Key - Range.First);
    return vkNone;
}

unsigned ModifiersFromSdl(Uint16 Mod) {
    unsigned Modifiers = 0;
    if (Mod & KMOD_SHIFT) Modifiers |= mdShift;
    if (Mod & KMOD_CTRL) Modifiers |= mdControl;
    if (Mod & KMOD_ALT) Modifiers |= mdAlt;
    return Modifiers;
}

bool VirtualKeyHeld(const TX11Keys& X11, int VirtualKey) {
    // The X server's keys where it knows any of them, else SDL's state.
    std::optional<bool> X11Down;
    ForEachKeyOf(VirtualKey, [&](SDL_Keycode Key) {
        if (const std::optional<bool> X11Held = X11.Held(Key))
            X11Down = X11Down.value_or(false) || *X11Held;
    });
    if (X11Down) return *X11Down;
    const Uint8* State = SDL_GetKeyboardState(nullptr);
    bool Down = false;
    ForEachKeyOf(VirtualKey, [&](SDL_Keycode Key) { Down = Down || HeldInSdlState(State, Key); });
    return Down;
}

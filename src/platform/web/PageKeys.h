// The keys the page knows by their KeyboardEvent.key name, with the program's
// virtual-key codes for them: handed to the page when a window opens, so the
// page holds no codes of its own. Letters and digits need no entry (their
// code is their upper-case character), nor F2 to F12 (they follow F1).
#pragma once

#include "platform/Keyboard.h"

struct TPageKey {
    const char* Name;
    int Code;
};

inline constexpr TPageKey PageKeys[] = {
    {"Backspace", vkBack},  {"Tab", vkTab},    {"Enter", vkReturn},     {"Shift", vkShift},
    {"Control", vkControl}, {"Alt", vkMenu},   {"Escape", vkEscape},    {" ", vkSpace},
    {"ArrowLeft", vkLeft},  {"ArrowUp", vkUp}, {"ArrowRight", vkRight}, {"ArrowDown", vkDown},
    {"F1", vkF1},
};

// The game's own figures that the page's script keeps a copy of, printed as
// JSON for keys.test.mjs: the virtual-key codes by the page's names for the
// keys, and a pad stick's half-way mark as a share of its travel.
#include "platform/Keyboard.h"

#include <cstdio>

namespace {
struct TNamedKey {
    const char* Name; // the browser's KeyboardEvent.key
    int Code;
};

constexpr TNamedKey Keys[] = {
    {"Backspace", vkBack},
    {"Tab", vkTab},
    {"Enter", vkReturn},
    {"Shift", vkShift},
    {"Control", vkControl},
    {"Alt", vkMenu},
    {"Escape", vkEscape},
    {" ", vkSpace},
    {"ArrowLeft", vkLeft},
    {"ArrowUp", vkUp},
    {"ArrowRight", vkRight},
    {"ArrowDown", vkDown},
    {"F1", vkF1},
    {"F11", vkF11},
    {"F12", vkF1 + 11},
    {"a", VirtualKeyOf('a')},
    {"W", VirtualKeyOf('W')},
    {"7", VirtualKeyOf('7')},
};
} // namespace

int main() {
    std::printf("{\"keys\": {");
    const char* Comma = "";
    for (const TNamedKey& Key : Keys) {
        std::printf("%s\"%s\": %d", Comma, Key.Name, Key.Code);
        Comma = ", ";
    }
    std::printf("}, \"stickHalfWay\": %.17g}\n",
                static_cast<double>(PadStickHalfWay) / PadStickTravel);
    return 0;
}

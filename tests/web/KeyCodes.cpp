// The figures the page's script is handed by the program, printed as JSON for
// keys.test.mjs: the page's table of named keys and the game's play keys as
// the program hands them (PageKeys.h, MainWindow.h), beside the virtual-key
// codes the game's header gives the browser's names for keys, which the
// script's reading of key events must come to with that table.
#include "app/MainWindow.h"
#include "platform/Keyboard.h"
#include "platform/web/PageKeys.h"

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

template <typename TList, typename TPrint>
void PrintList(const char* Name, const TList& List, TPrint Print) {
    std::printf("\"%s\": [", Name);
    const char* Comma = "";
    for (const auto& Item : List) {
        std::printf("%s", Comma);
        Print(Item);
        Comma = ", ";
    }
    std::printf("]");
}
} // namespace

int main() {
    std::printf("{");
    PrintList("keys", Keys,
              [](const TNamedKey& Key) { std::printf("[\"%s\", %d]", Key.Name, Key.Code); });
    std::printf(", ");
    PrintList("pageKeys", PageKeys,
              [](const TPageKey& Key) { std::printf("[\"%s\", %d]", Key.Name, Key.Code); });
    std::printf(", ");
    PrintList("playKeys", PlayKeyList, [](int Key) { std::printf("%d", Key); });
    std::printf("}\n");
    return 0;
}

// The Windows headers as the backend uses them: the lean set, without the
// min and max macros that would clash with the standard library's.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <string>
#include <string_view>
#include <windows.h>

// UTF-8 (as the game keeps its strings) to the UTF-16 that the W functions take.
inline std::wstring WideFromUtf8(std::string_view Text) {
    if (Text.empty()) return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length > 0 ? Length : 0), L'\0');
    if (Length > 0)
        MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(),
                            Length);
    return Wide;
}

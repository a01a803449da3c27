// Colours shared by every room of the game. A TColor is written $00BBGGRR:
// red sits in the LOW byte, blue in the third.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

constexpr std::uint8_t RedOf(TColor C) {
    return C & 0xFF;
}
constexpr std::uint8_t GreenOf(TColor C) {
    return (C >> 8) & 0xFF;
}
constexpr std::uint8_t BlueOf(TColor C) {
    return (C >> 16) & 0xFF;
}
constexpr TColor MakeColor(int R, int G, int B) {
    return static_cast<TColor>(R) | static_cast<TColor>(G) << 8 | static_cast<TColor>(B) << 16;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

/*
 * Passes on SDL's high-resolution counter, its ticks per second and its delay, a negative sleep
 * becoming zero.
 */
#include "platform/Clock.h"

#include <SDL.h>

std::int64_t TPerformanceClock::Counter() {
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

std::int64_t TPerformanceClock::Frequency() {
    return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

void TPerformanceClock::Sleep(int Ms) {
    SDL_Delay(static_cast<Uint32>(Ms > 0 ? Ms : 0));
}

#include "platform/Backend.h"

#include <SDL.h>

std::int64_t Backend::ClockCounter() {
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

std::int64_t Backend::ClockFrequency() {
    return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

void Backend::Sleep(int Ms) {
    SDL_Delay(static_cast<Uint32>(Ms));
}

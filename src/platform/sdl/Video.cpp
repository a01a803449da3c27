/*
 * Brings SDL's video up and down and judges the driver by name; StartVideo can only do so after
 * the start, since SDL picks its driver then.
 */
#include "platform/sdl/Video.h"

#include <SDL.h>
#include <cstring>

namespace {

// Does the comma-separated list of drivers asked for name this one?
bool Names(const char* List, const char* Driver) {
    if (!List) return false;
    const std::size_t Length = std::strlen(Driver);
    // For "x11,offscreen" and "offscreen", the first item has length 3, not 9, and is passed over;
    // the second matches. Comparing lengths first keeps a longer name that merely begins with
    // Driver from matching.
    for (const char* At = List; *At;) {
        const char* End = std::strchr(At, ',');
        const std::size_t Item = End ? static_cast<std::size_t>(End - At) : std::strlen(At);
        if (Item == Length && SDL_strncasecmp(At, Driver, Length) == 0) return true;
        if (!End) break;
        At = End + 1;
    }
    return false;
}

} // namespace

bool StartVideo() {
    // Only Windows reads this; it must be set before video starts.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* Driver = SDL_GetCurrentVideoDriver();
    if (Driver && std::strcmp(Driver, "offscreen") == 0 &&
        !Names(SDL_GetHint(SDL_HINT_VIDEODRIVER), "offscreen")) {
        // Gives back the start counted above, as callers owe no StopVideo after false; the error
        // is set last so shutting down cannot replace it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display (DISPLAY is unset or names no X server)");
        return false;
    }
    return true;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DriverShowsWindows() {
    const char* Driver = SDL_GetCurrentVideoDriver();
    // No current driver, as before video starts, counts as showing nothing.
    return Driver && std::strcmp(Driver, "offscreen") != 0 && std::strcmp(Driver, "dummy") != 0;
}

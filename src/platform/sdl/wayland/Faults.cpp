#include "platform/sdl/wayland/Faults.h"

#include <SDL.h>
#include <cstring>

namespace {

bool SdlBefore(int Major, int Minor, int Patch) {
    SDL_version Version;
    SDL_GetVersion(&Version);
    return SDL_VERSIONNUM(Version.major, Version.minor, Version.patch) <
           SDL_VERSIONNUM(Major, Minor, Patch);
}

} // namespace

void AvoidWaylandFaults() {
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
}

bool WaylandStartsWithoutSeat() {
    return !SdlBefore(2, 30, 0);
}

void DestroyOrHideWindow(SDL_Window* Window) {
    const char* Driver = SDL_GetCurrentVideoDriver();
    if (Driver && std::strcmp(Driver, "wayland") == 0 && SdlBefore(2, 28, 5)) {
        SDL_HideWindow(Window);
        return;
    }
    SDL_DestroyWindow(Window);
}

#include "platform/sdl/Video.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace {

// Does the comma-separated list of drivers asked for name this one?
bool Names(const char* List, const char* Driver) {
    if (!List) return false;
    const std::size_t Length = std::strlen(Driver);
    for (const char* At = List; *At;) {
        const char* End = std::strchr(At, ',');
        const std::size_t Item = End ? static_cast<std::size_t>(End - At) : std::strlen(At);
        if (Item == Length && SDL_strncasecmp(At, Driver, Length) == 0) return true;
        if (!End) break;
        At = End + 1;
    }
    return false;
}

// SDL connects to the session's message bus as it starts any part of itself.
// Where the session has none (a virtual X server, a remote shell), libdbus
// would start one for the display, dbus-launch and a dbus-daemon that
// outlives the game, only for SDL to find nothing on it. So where nothing
// names a bus and none waits in the usual place, the bus is said to be
// disabled: SDL goes on without it at once.
void NoBusToStart() {
#if defined(__unix__)
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::string Bus = std::string(Runtime) + "/bus";
        struct stat Status;
        if (stat(Bus.c_str(), &Status) == 0 && S_ISSOCK(Status.st_mode)) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
#endif
}

} // namespace

bool StartVideo() {
    NoBusToStart();
    // Only Windows reads this; it must be set before video starts.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* Driver = SDL_GetCurrentVideoDriver();
    if (Driver && std::strcmp(Driver, "offscreen") == 0 &&
        !Names(SDL_GetHint(SDL_HINT_VIDEODRIVER), "offscreen")) {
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
    return Driver && std::strcmp(Driver, "offscreen") != 0 && std::strcmp(Driver, "dummy") != 0;
}

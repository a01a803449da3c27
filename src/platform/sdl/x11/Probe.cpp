#include "platform/sdl/x11/Probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <optional>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
namespace {

struct TX11Window {
    Display* Server;
    Window Id;
};

// The X display and window behind an SDL window; none on other systems.
std::optional<TX11Window> X11WindowOf(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return TX11Window{Info.info.x11.display, Info.info.x11.window};
}

} // namespace
#endif

bool WithoutDirectRendering(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    if (!X) return false;
    int Opcode = 0, Event = 0, Error = 0;
    return !XQueryExtension(X->Server, "DRI3", &Opcode, &Event, &Error) &&
           !XQueryExtension(X->Server, "DRI2", &Opcode, &Event, &Error);
#else
    (void)Window;
    return false;
#endif
}

int X11Depth(SDL_Window* Window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(GORVALD_X11)
    const std::optional<TX11Window> X = X11WindowOf(Window);
    XWindowAttributes Attributes;
    if (!X || !XGetWindowAttributes(X->Server, X->Id, &Attributes)) return 0;
    return Attributes.depth;
#else
    (void)Window;
    return 0;
#endif
}

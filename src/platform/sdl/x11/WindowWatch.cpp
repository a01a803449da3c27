#include "platform/sdl/x11/WindowWatch.h"

#include "platform/sdl/x11/QueueFlood.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(GORVALD_X11)
#include <X11/Xlib.h>

namespace {

Display* DisplayOf(void* Handle) {
    return static_cast<Display*>(Handle);
}

} // namespace

TX11WindowWatch::TX11WindowWatch(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!Window || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return;
    FDisplay = Info.info.x11.display;
    FWindow = Info.info.x11.window;
    // SDL asks for every other event that matters here, but not this one.
    Display* D = DisplayOf(FDisplay);
    XWindowAttributes Attributes;
    if (XGetWindowAttributes(D, FWindow, &Attributes))
        XSelectInput(D, FWindow, Attributes.your_event_mask | VisibilityChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // for Notice
}

void TX11WindowWatch::Note(const void* Event, TSeen& Seen) {
    const XEvent& E = *static_cast<const XEvent*>(Event);
    if (E.xany.window != FWindow) return;
    switch (E.type) {
    case Expose:
    case MapNotify:
        Seen.Exposed = true;
        break;
    case ConfigureNotify:
        Seen.Resized = true;
        break;
    case VisibilityNotify:
        FObscured = E.xvisibility.state == VisibilityFullyObscured;
        break;
    case UnmapNotify:
    case ReparentNotify:
        break;
    default:
        return;
    }
    Seen.Changed = true;
}

void TX11WindowWatch::Notice(const SDL_SysWMmsg& Message) {
    if (!FDisplay || Message.subsystem != SDL_SYSWM_X11) return;
    TSeen Seen;
    Note(&Message.msg.x11.event, Seen);
    if (Seen.Changed) FKnown = false;
}

int TX11WindowWatch::NoteQueued(Display*, XEvent* Event, XPointer Data) {
    auto& Watch = *reinterpret_cast<TX11WindowWatch*>(Data);
    Watch.Note(Event, *Watch.FScan);
    return False;
}

TX11WindowWatch::TSeen TX11WindowWatch::LookAtQueue(bool Read) {
    TSeen Seen;
    Display* D = DisplayOf(FDisplay);
    // Reads what the server has sent so far; never waits for more.
    if (Read) X11QueuedAfterReading(D);
    if (XQLength(D) == 0) return Seen;
    FScan = &Seen;
    XEvent Unused;
    XCheckIfEvent(D, &Unused, &NoteQueued, reinterpret_cast<XPointer>(this));
    FScan = nullptr;
    if (Seen.Changed) FKnown = false;
    return Seen;
}

std::optional<TX11WindowState> TX11WindowWatch::State() {
    if (!FDisplay) return std::nullopt;
    TSeen Seen = LookAtQueue(true);
    // Unviewable can end with no event to this window (its frame mapped
    // again): asked each time until it is viewable.
    if (!FKnown || !FState.Viewable) {
        XWindowAttributes Attributes;
        if (!XGetWindowAttributes(DisplayOf(FDisplay), FWindow, &Attributes)) return std::nullopt;
        FState.Viewable = Attributes.map_state == IsViewable;
        FState.Width = Attributes.width;
        FState.Height = Attributes.height;
        // What the server sent before its answer is in the queue now.
        const TSeen Before = LookAtQueue(false);
        Seen.Exposed = Seen.Exposed || Before.Exposed;
        Seen.Resized = Seen.Resized || Before.Resized;
        FKnown = true;
    }
    TX11WindowState State = FState;
    State.Exposed = Seen.Exposed;
    State.Resized = Seen.Resized;
    return State;
}

bool TX11WindowWatch::ExposedSincePresent() {
    return FDisplay && LookAtQueue(false).Exposed;
}

#else

TX11WindowWatch::TX11WindowWatch(SDL_Window*) {}
void TX11WindowWatch::Notice(const SDL_SysWMmsg&) {}
std::optional<TX11WindowState> TX11WindowWatch::State() {
    return std::nullopt;
}
bool TX11WindowWatch::ExposedSincePresent() {
    return false;
}

#endif

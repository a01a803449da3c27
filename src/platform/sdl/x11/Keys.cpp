#include "platform/sdl/x11/Keys.h"

#include "platform/EventLoop.h"
#include "platform/sdl/x11/QueueFlood.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <iterator>

#if defined(GORVALD_X11)
#include <X11/Xlib.h>
#include <X11/Xlibint.h> // the display's event count
#include <X11/keysym.h>

namespace {

Display* DisplayOf(void* Handle) {
    return static_cast<Display*>(Handle);
}

// The X key symbol of an SDL key code: printable ones are the same Latin-1
// character, Backspace, Tab, Return and Escape the same control character in
// X's function-key page; the rest by name. NoSymbol for any other.
struct TKeySym {
    SDL_Keycode Key;
    KeySym Sym;
};
constexpr TKeySym NamedKeySyms[] = {
    {SDLK_KP_ENTER, XK_KP_Enter}, {SDLK_LSHIFT, XK_Shift_L},  {SDLK_RSHIFT, XK_Shift_R},
    {SDLK_LCTRL, XK_Control_L},   {SDLK_RCTRL, XK_Control_R}, {SDLK_LALT, XK_Alt_L},
    {SDLK_RALT, XK_Alt_R},        {SDLK_LEFT, XK_Left},       {SDLK_UP, XK_Up},
    {SDLK_RIGHT, XK_Right},       {SDLK_DOWN, XK_Down},
};

KeySym KeySymOf(SDL_Keycode Key) {
    if (Key >= SDLK_SPACE && Key <= SDLK_z) return static_cast<KeySym>(Key);
    if (Key == SDLK_BACKSPACE || Key == SDLK_TAB || Key == SDLK_RETURN || Key == SDLK_ESCAPE)
        return 0xFF00 | static_cast<KeySym>(Key);
    if (Key >= SDLK_F1 && Key <= SDLK_F12) return XK_F1 + static_cast<KeySym>(Key - SDLK_F1);
    for (const TKeySym& Named : NamedKeySyms)
        if (Named.Key == Key) return Named.Sym;
    return NoSymbol;
}

// Key events stay stopped for this many passes of the loop after a flood.
constexpr unsigned QuietPasses = 200;

} // namespace

TX11Keys::TX11Keys(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window && SDL_GetWindowWMInfo(Window, &Info) && Info.subsystem == SDL_SYSWM_X11) {
        FDisplay = Info.info.x11.display;
        FWindow = Info.info.x11.window;
        BoundKeyBacklog(DisplayOf(FDisplay));
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // for Notice
    }
}

void TX11Keys::Notice(const SDL_SysWMmsg& Message) {
    if (!FDisplay || Message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& E = Message.msg.x11.event;
    // A new keyboard mapping, or any extension's event (the keyboard
    // extension tells of a new layout by events of its own): the key codes
    // are asked again.
    if (E.type == MappingNotify || E.type >= LASTEvent) FCodeCount = 0;
    ++FNoticed;
    switch (E.type) {
    case KeyPress:
    case KeyRelease:
    case FocusIn:
    case FocusOut:
    case KeymapNotify:
    case MappingNotify:
        FMayHaveChanged = true;
        break;
    default:
        if (E.type >= LASTEvent) FMayHaveChanged = true; // the keyboard extension's among them
        break;
    }
    NoticeFocus(&E);
}

void TX11Keys::NoticeFocus(const void* Event) {
    const XEvent& E = *static_cast<const XEvent*>(Event);
    if ((E.type != FocusIn && E.type != FocusOut) || E.xfocus.window != FWindow) return;
    // As SDL: focus passing to or from a child window or the pointer's
    // window is no change for this one.
    if (E.xfocus.detail == NotifyInferior || E.xfocus.detail == NotifyPointer) return;
    // SDL can take a while to pass a focus change on: the window's key
    // events stop with the server's own.
    FFocusedHere = E.type == FocusIn;
    // The program grabs nothing itself: any grab is another client's.
    if (E.type == FocusIn)
        FTakenElsewhere = E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyWhileGrabbed;
    else if (E.xfocus.mode == NotifyGrab)
        FTakenElsewhere = true;
    else if (E.xfocus.mode == NotifyNormal)
        FTakenElsewhere = false; // gone elsewhere, where SDL sees it go
}

void TX11Keys::SelectKeys(bool On) {
    Display* D = DisplayOf(FDisplay);
    XWindowAttributes Attributes;
    if (!XGetWindowAttributes(D, FWindow, &Attributes)) return;
    FMayHaveChanged = true; // keys moved meanwhile may have no event
    const long Keys = KeyPressMask | KeyReleaseMask;
    XSelectInput(D, FWindow,
                 On ? Attributes.your_event_mask | Keys : Attributes.your_event_mask & ~Keys);
    XFlush(D);
}

bool TX11Keys::HoldBackFlood() {
    if (!FDisplay) return false;
    Display* D = DisplayOf(FDisplay);
    if (FQuietPasses > 0 && ++FQuietPasses > QuietPasses) {
        FQuietPasses = 0;
        SelectKeys(true);
        GiveBackBacklogMemory();
    }
    const int Queued = X11QueuedAfterReading(D);
    if (Queued <= MaxEventsPerPass) return false;
    // Only key events make a flood: a resize or a change of screen brings
    // bursts of others.
    if (QueuedKeyEvents(D) <= MaxEventsPerPass) return false;
    HoldBack();
    return true;
}

void TX11Keys::HoldBack() {
    if (!FDisplay) return;
    Display* D = DisplayOf(FDisplay);
    if (FQuietPasses == 0) SelectKeys(false);
    FQuietPasses = 1;
    FMayHaveChanged = true; // what is dropped here SDL never sees
    DropQueuedKeyEvents(D);
}

void TX11Keys::Refresh() {
    if (!FDisplay) return;
    Display* D = DisplayOf(FDisplay);
    XQueryKeymap(D, reinterpret_cast<char*>(FKeys));
    FMayHaveChanged = false;
    FNoticed = 0;
    FQueuedBefore = D->next_event_serial_num - static_cast<unsigned long>(XQLength(D));
    // A grab that came before these keys has its focus event queued ahead of
    // the answer, unread by SDL as yet: it counts now, or the keys typed to
    // the grabbing client would drive this frame. SDL reads the events later
    // and they count again, to the same end.
    if (XQLength(D) == 0) return;
    XEvent Event;
    XCheckIfEvent(D, &Event, &NoticeQueuedFocus, reinterpret_cast<XPointer>(this));
}

void TX11Keys::RefreshIfChanged(bool Focused) {
    if (!FDisplay) return;
    const Display* D = DisplayOf(FDisplay);
    // Every event Xlib queued since was handed on by SDL, and none of them
    // was a key's (an input method can take key events before SDL hands
    // them on; SDL takes some others unseen, which only costs a Refresh).
    // Past this many, Xlib may have dropped key events (the backlog bound).
    const unsigned long Queued = D->next_event_serial_num - FQueuedBefore;
    const bool AllSeen = FNoticed >= Queued && FNoticed <= MaxEventsPerPass;
    // Without the focus, or with key events stopped, keys move unseen.
    if (!FMayHaveChanged && AllSeen && Focused && FFocusedHere && FQuietPasses == 0) return;
    Refresh();
}

Bool TX11Keys::NoticeQueuedFocus(Display*, XEvent* Event, XPointer Keys) {
    reinterpret_cast<TX11Keys*>(Keys)->NoticeFocus(Event);
    return False;
}

unsigned char TX11Keys::CodeOf(unsigned long Sym) const {
    for (unsigned I = 0; I < FCodeCount; ++I)
        if (FCodes[I].Sym == Sym) return FCodes[I].Code;
    const KeyCode Code = XKeysymToKeycode(DisplayOf(FDisplay), Sym);
    if (FCodeCount < std::size(FCodes)) FCodes[FCodeCount++] = {Sym, Code};
    return Code;
}

std::optional<bool> TX11Keys::Held(std::int32_t SdlKey) const {
    if (!FDisplay) return std::nullopt;
    const KeySym Sym = KeySymOf(SdlKey);
    const KeyCode Code = Sym == NoSymbol ? 0 : CodeOf(Sym);
    if (Code == 0) return std::nullopt;
    return (FKeys[Code / 8] >> (Code % 8) & 1) != 0;
}

#else

TX11Keys::TX11Keys(SDL_Window*) {}
bool TX11Keys::HoldBackFlood() {
    return false;
}
void TX11Keys::HoldBack() {}
void TX11Keys::Refresh() {}
void TX11Keys::RefreshIfChanged(bool) {}
std::optional<bool> TX11Keys::Held(std::int32_t) const {
    return std::nullopt;
}
void TX11Keys::Notice(const SDL_SysWMmsg&) {}

#endif

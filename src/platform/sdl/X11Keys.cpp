#include "platform/sdl/X11Keys.h"

#include "platform/EventLoop.h"
#include "platform/Keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(GORVALD_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

Display* DisplayOf(void* Handle) {
    return static_cast<Display*>(Handle);
}

// The X key symbols of each virtual key; letters, digits and F1 to F12 follow
// as ranges, as for SDL's own key codes.
struct TKeySym {
    int VirtualKey;
    KeySym Sym;
};
constexpr TKeySym KeySyms[] = {
    {vkBack, XK_BackSpace},    {vkTab, XK_Tab},
    {vkReturn, XK_Return},     {vkReturn, XK_KP_Enter},
    {vkShift, XK_Shift_L},     {vkShift, XK_Shift_R},
    {vkControl, XK_Control_L}, {vkControl, XK_Control_R},
    {vkMenu, XK_Alt_L},        {vkMenu, XK_Alt_R},
    {vkEscape, XK_Escape},     {vkSpace, XK_space},
    {vkLeft, XK_Left},         {vkUp, XK_Up},
    {vkRight, XK_Right},       {vkDown, XK_Down},
};

// Counts the key events of the queue and takes none of them.
Bool CountKeyEvent(Display*, XEvent* Event, XPointer Count) {
    if (Event->type == KeyPress || Event->type == KeyRelease) ++*reinterpret_cast<int*>(Count);
    return False;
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
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // for Notice
    }
}

void TX11Keys::Notice(const SDL_SysWMmsg& Message) {
    if (FDisplay && Message.subsystem == SDL_SYSWM_X11) NoticeFocus(&Message.msg.x11.event);
}

void TX11Keys::NoticeFocus(const void* Event) {
    const XEvent& E = *static_cast<const XEvent*>(Event);
    if ((E.type != FocusIn && E.type != FocusOut) || E.xfocus.window != FWindow) return;
    // As SDL: focus passing to or from a child window or the pointer's
    // window is no change for this one.
    if (E.xfocus.detail == NotifyInferior || E.xfocus.detail == NotifyPointer) return;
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
    }
    const int Queued = XEventsQueued(D, QueuedAfterReading);
    if (Queued <= MaxEventsPerPass) return false;
    // Only key events make a flood: a resize or a change of screen brings
    // bursts of others.
    int Keys = 0;
    XEvent Event;
    XCheckIfEvent(D, &Event, &CountKeyEvent, reinterpret_cast<XPointer>(&Keys));
    if (Keys <= MaxEventsPerPass) return false;
    HoldBack();
    return true;
}

void TX11Keys::HoldBack() {
    if (!FDisplay) return;
    Display* D = DisplayOf(FDisplay);
    if (FQuietPasses == 0) SelectKeys(false);
    FQuietPasses = 1;
    // Only as many as are queued: more may still be on their way.
    const int Queued = XEventsQueued(D, QueuedAlready);
    XEvent Event;
    for (int Dropped = 0;
         Dropped < Queued && XCheckMaskEvent(D, KeyPressMask | KeyReleaseMask, &Event); ++Dropped) {
    }
}

void TX11Keys::Refresh() {
    if (!FDisplay) return;
    Display* D = DisplayOf(FDisplay);
    XQueryKeymap(D, reinterpret_cast<char*>(FKeys));
    // A grab that came before these keys has its focus event queued ahead of
    // the answer, unread by SDL as yet: it counts now, or the keys typed to
    // the grabbing client would drive this frame. SDL reads the events later
    // and they count again, to the same end.
    XEvent Event;
    XCheckIfEvent(D, &Event, &NoticeQueuedFocus, reinterpret_cast<XPointer>(this));
}

Bool TX11Keys::NoticeQueuedFocus(Display*, XEvent* Event, XPointer Keys) {
    reinterpret_cast<TX11Keys*>(Keys)->NoticeFocus(Event);
    return False;
}

std::optional<bool> TX11Keys::Held(int VirtualKey) const {
    if (!FDisplay) return std::nullopt;
    Display* D = DisplayOf(FDisplay);
    bool Known = false;
    const auto Down = [&](KeySym Sym) {
        const KeyCode Code = XKeysymToKeycode(D, Sym);
        if (Code == 0) return false;
        Known = true;
        return (FKeys[Code / 8] >> (Code % 8) & 1) != 0;
    };
    bool Result = false;
    for (const TKeySym& Key : KeySyms)
        if (Key.VirtualKey == VirtualKey) Result = Down(Key.Sym) || Result;
    if (VirtualKey >= 'A' && VirtualKey <= 'Z') Result = Down(XK_a + (VirtualKey - 'A'));
    if (VirtualKey >= '0' && VirtualKey <= '9') Result = Down(XK_0 + (VirtualKey - '0'));
    if (VirtualKey >= vkF1 && VirtualKey < vkF1 + 12) Result = Down(XK_F1 + (VirtualKey - vkF1));
    if (!Known) return std::nullopt;
    return Result;
}

#else

TX11Keys::TX11Keys(SDL_Window*) {}
bool TX11Keys::HoldBackFlood() {
    return false;
}
void TX11Keys::HoldBack() {}
void TX11Keys::Refresh() {}
std::optional<bool> TX11Keys::Held(int) const {
    return std::nullopt;
}
void TX11Keys::Notice(const SDL_SysWMmsg&) {}

#endif

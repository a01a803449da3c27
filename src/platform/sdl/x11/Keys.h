// The keyboard as it is now, asked of the X server, for a window on X11.
// SDL's key state is only what it has read of its event queue, and SDL reads
// a flood of key events (100 000 a second from XTest) in time that grows with
// the square of the backlog: the frames stop, memory grows and every key the
// game looks at falls minutes behind. So here the keys held are those the
// server reports at the moment, and while key events come in a flood the
// window stops asking for them and the backlog is dropped unread, whether it
// is there before SDL reads or arrives while it does. On any other
// video driver this does nothing and SDL's state is used.
//
// Another client that grabs the keyboard (a screen locker, an open menu)
// takes every key from the focused window without moving the focus: the
// server tells that window by focus events of a mode of their own, which SDL
// passes over, while the server still reports the keys held. So those events
// are watched here too, and the keyboard counts as taken until the grab ends.
//
// Asking is a round trip to the server, and most frames nobody touches a key.
// While the window has the focus the server tells it of every key pressed or
// let go, and SDL hands each event on as it reads it: so a frame with no
// such event since the last answer, and nothing that could hide one (a focus
// change, a grab, a new keymap, key events held back, an event Xlib queued
// that SDL never handed on, a burst long enough for the backlog bound), keeps
// the keys it had and asks nothing (RefreshIfChanged).
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

class TX11Keys {
public:
    explicit TX11Keys(SDL_Window* Window);

    bool Active() const { return FDisplay != nullptr; }
    // Before SDL reads the queue: with more key events queued than anyone
    // types between two frames, drops them and stops key events for a while;
    // after that asks for them again. True when a flood was seen. (SDL takes
    // each event slower the more are queued: a backlog goes before it takes
    // any.)
    bool HoldBackFlood();
    // The same for a flood that arrives while SDL reads the queue.
    void HoldBack();
    // Reads which keys are held now.
    void Refresh();
    // Reads them where they may have changed since the last Refresh, or
    // while the window lacks the keyboard (Focused: SDL's focus, and no other
    // client's grab), and otherwise keeps them.
    void RefreshIfChanged(bool Focused);
    // Whether the key of an SDL key code is held as of the last Refresh;
    // nothing when the current layout has no such key.
    std::optional<bool> Held(std::int32_t SdlKey) const;
    // Each window system event SDL reads, as it reads it.
    void Notice(const SDL_SysWMmsg& Message);
    // Whether another client holds the keyboard grabbed from this window.
    bool TakenElsewhere() const { return FTakenElsewhere; }

private:
    void SelectKeys(bool On);
    // Event is an XEvent; a grab's focus events change FTakenElsewhere.
    void NoticeFocus(const void* Event);
    // Notices each focus event queued, taking none.
    static int NoticeQueuedFocus(struct _XDisplay*, union _XEvent* Event, char* Keys);
    // The server's key code of an X key symbol; 0 where the layout has none.
    unsigned char CodeOf(unsigned long Sym) const;

    void* FDisplay = nullptr; // the X display connection SDL opened
    unsigned long FWindow = 0;
    unsigned FQuietPasses = 0; // passes since key events were stopped; 0 while they come
    unsigned char FKeys[32] = {};
    bool FTakenElsewhere = false;
    bool FFocusedHere = false; // as the server's last focus event for the window said
    // Since the last Refresh: an event came that may go with a key the
    // window's own events do not show; the events SDL handed on; and Xlib's
    // event count then, less the events still queued for SDL to hand on.
    bool FMayHaveChanged = true;
    unsigned long FNoticed = 0;
    unsigned long FQueuedBefore = 0;
    // The key codes of the key symbols asked so far: Xlib looks each one up
    // through the whole keymap, a dozen times a frame. Emptied when the
    // layout changes.
    struct TCode {
        unsigned long Sym;
        unsigned char Code;
    };
    mutable TCode FCodes[48] = {};
    mutable unsigned FCodeCount = 0;
};

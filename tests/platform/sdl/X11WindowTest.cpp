// The X11 side of the SDL window against a real X server of the test's own:
// the bound on Xlib's queue and the key flood held back, the focus events
// of another client's grab, what a queued event means for the next picture,
// and the whole picture sent again when an exposure comes in while a frame
// goes out. Synthetic events go in the ways the server's own would: sent
// through the server from a second connection, or put in Xlib's queue.
#if defined(GORVALD_X11)

#include "OwnXServer.h"
#include "platform/Window.h"
#include "platform/sdl/x11/Keys.h"
#include "platform/sdl/x11/Probe.h"
#include "platform/sdl/x11/WindowWatch.h"
#include "support/ScaledPicture.h"

// clang-format off: GoogleTest before Xlib, whose macros (None) would break it
#include <gtest/gtest.h>
// clang-format on

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/shmproto.h>
#include <X11/keysym.h>
#if defined(GORVALD_XTEST)
#include <X11/extensions/XTest.h>
#endif
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for one scope and puts back what was there.
class TEnvironment {
public:
    TEnvironment(const char* AName, const std::string& Value) : FName(AName) {
        if (const char* Was = std::getenv(AName)) FWas = Was;
        setenv(AName, Value.c_str(), 1);
    }
    ~TEnvironment() {
        if (FWas)
            setenv(FName, FWas->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FWas;
};

class X11Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Server = new TOwnXServer; }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override {
        if (Server->Missing()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(Server->Display(), "") << Server->Error();
        Display.emplace("DISPLAY", Server->Display());
        Driver.emplace("SDL_VIDEODRIVER", "x11");
        Other = XOpenDisplay(Server->Display().c_str());
        ASSERT_NE(Other, nullptr);
    }
    void TearDown() override {
        if (Sdl) SDL_DestroyWindow(Sdl);
        if (VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (Other) XCloseDisplay(Other);
    }

    // A shown SDL window; Xlib's connection behind it (SDL's own) and its id.
    void OpenSdlWindow(int Width = 640, int Height = 480) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        VideoStarted = true;
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        Sdl = SDL_CreateWindow("x11 test", 0, 0, Width, Height, 0);
        ASSERT_NE(Sdl, nullptr) << SDL_GetError();
        Bind(Sdl);
    }
    void Bind(SDL_Window* Window) {
        SDL_SysWMinfo Info;
        SDL_VERSION(&Info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(Window, &Info));
        ASSERT_EQ(Info.subsystem, SDL_SYSWM_X11);
        Own = Info.info.x11.display;
        Id = Info.info.x11.window;
        Drain();
    }

    // Everything the server has sent SDL's connection so far, taken from its queue.
    void Drain() {
        XSync(Own, False);
        XEvent E;
        while (XQLength(Own) > 0)
            XNextEvent(Own, &E);
    }

    // Count events of Type sent to the window from the other connection,
    // through the server as a client's XSendEvent; all have arrived there
    // when this returns (not yet read by SDL's connection).
    void Send(int Type, int Count) {
        XEvent E{};
        E.type = Type;
        long Mask = StructureNotifyMask;
        if (Type == KeyPress || Type == KeyRelease) {
            E.xkey.window = Id;
            E.xkey.root = DefaultRootWindow(Other);
            E.xkey.keycode = XKeysymToKeycode(Other, XK_a);
            E.xkey.same_screen = True;
            Mask = Type == KeyPress ? KeyPressMask : KeyReleaseMask;
        } else {
            E.xconfigure.event = Id;
            E.xconfigure.window = Id;
            E.xconfigure.width = 640;
            E.xconfigure.height = 480;
        }
        for (int N = 0; N < Count; ++N)
            XSendEvent(Other, Id, False, Mask, &E);
        XSync(Other, False);
    }

    // Key events in Xlib's queue, none taken.
    int QueuedKeys() {
        int Keys = 0;
        XEvent Unused;
        XCheckIfEvent(
            Own, &Unused,
            [](::Display*, XEvent* E, XPointer Count) -> Bool {
                if (E->type == KeyPress || E->type == KeyRelease) ++*reinterpret_cast<int*>(Count);
                return False;
            },
            reinterpret_cast<XPointer>(&Keys));
        return Keys;
    }

    bool KeysSelected() {
        XWindowAttributes A;
        return XGetWindowAttributes(Own, Id, &A) && (A.your_event_mask & KeyPressMask) != 0;
    }

    static TOwnXServer* Server;
    std::optional<TEnvironment> Display, Driver;
    ::Display* Other = nullptr; // another client of the same server
    ::Display* Own = nullptr;
    ::Window Id = 0;
    SDL_Window* Sdl = nullptr;
    bool VideoStarted = false;
};
TOwnXServer* X11Window::Server = nullptr;

TEST_F(X11Window, XlibQueuesNoMoreThan16384EventsOfAKeyFloodAndTheFloodIsHeldBack) {
    OpenSdlWindow();
    TX11Keys Keys(Sdl);
    ASSERT_TRUE(Keys.Active());
    // A flood that piled up while the program was held: Xlib reads it all
    // at the next round trip.
    Send(KeyPress, 20000);
    XSync(Own, False);
    EXPECT_LE(XQLength(Own), 16384) << "the backlog Xlib keeps";
    EXPECT_GE(QueuedKeys(), 16000) << "keys up to the bound are queued as ever";

    EXPECT_TRUE(Keys.HoldBackFlood());
    EXPECT_EQ(QueuedKeys(), 0) << "a flood goes unread";
    EXPECT_FALSE(KeysSelected()) << "key events stop for a while";
    // While they are stopped, a flood never reaches the program.
    Send(KeyPress, 1000);
    XSync(Own, False);
    EXPECT_EQ(QueuedKeys(), 0);
    // They come again on the 200th pass after the flood.
    for (int Pass = 1; Pass < 200; ++Pass)
        ASSERT_FALSE(Keys.HoldBackFlood());
    EXPECT_FALSE(KeysSelected()) << "199 passes on";
    EXPECT_FALSE(Keys.HoldBackFlood());
    EXPECT_TRUE(KeysSelected()) << "200 passes on";
    Send(KeyPress, 3);
    XSync(Own, False);
    EXPECT_EQ(QueuedKeys(), 3);
}

TEST_F(X11Window, OnlyMoreKeyEventsThanAPassTakesAreAFlood) {
    OpenSdlWindow();
    TX11Keys Keys(Sdl);
    ASSERT_TRUE(Keys.Active());
    struct TCase {
        int Type, Count;
        bool Flood;
    };
    // In this order: a flood stops key events, for the cases after it too.
    const TCase Cases[] = {
        {KeyPress, 10, false},
        {ConfigureNotify, 2000, false}, // a burst of others, as a resize brings
        {KeyRelease, 64, false},        // as many as a pass takes
        {KeyPress, 65, true},
    };
    for (const TCase& C : Cases) {
        Drain();
        Send(C.Type, C.Count);
        EXPECT_EQ(Keys.HoldBackFlood(), C.Flood) << C.Count << " events of type " << C.Type;
        EXPECT_EQ(KeysSelected(), !C.Flood) << C.Count << " events of type " << C.Type;
        const int KeysSent = C.Type == ConfigureNotify ? 0 : C.Count;
        EXPECT_EQ(QueuedKeys(), C.Flood ? 0 : KeysSent) << "what is no flood stays for SDL";
    }
}

#if defined(GORVALD_XTEST)
TEST_F(X11Window, TheKeysHeldAreTheServersAsOfTheLastRefresh) {
    OpenSdlWindow();
    TX11Keys Keys(Sdl);
    struct TKey {
        SDL_Keycode Key;
        KeySym Sym;
    };
    const TKey Table[] = {
        {SDLK_a, XK_a},
        {SDLK_z, XK_z},
        {SDLK_0, XK_0},
        {SDLK_9, XK_9},
        {SDLK_SPACE, XK_space},
        {SDLK_RETURN, XK_Return},
        {SDLK_KP_ENTER, XK_KP_Enter},
        {SDLK_ESCAPE, XK_Escape},
        {SDLK_BACKSPACE, XK_BackSpace},
        {SDLK_TAB, XK_Tab},
        {SDLK_F1, XK_F1},
        {SDLK_F11, XK_F11},
        {SDLK_F12, XK_F12},
        {SDLK_LEFT, XK_Left},
        {SDLK_RIGHT, XK_Right},
        {SDLK_UP, XK_Up},
        {SDLK_DOWN, XK_Down},
        {SDLK_LSHIFT, XK_Shift_L},
        {SDLK_RSHIFT, XK_Shift_R},
        {SDLK_LCTRL, XK_Control_L},
        {SDLK_RCTRL, XK_Control_R},
        {SDLK_LALT, XK_Alt_L},
    };
    for (const TKey& Down : Table) {
        const KeyCode Code = XKeysymToKeycode(Other, Down.Sym);
        ASSERT_NE(Code, 0) << SDL_GetKeyName(Down.Key) << ": Xvfb's keymap has it";
        XTestFakeKeyEvent(Other, Code, True, 0);
        XSync(Other, False);
        Keys.Refresh();
        // That key held, and no other.
        for (const TKey& Each : Table)
            EXPECT_EQ(Keys.Held(Each.Key), std::optional<bool>(Each.Key == Down.Key))
                << SDL_GetKeyName(Each.Key) << " with " << SDL_GetKeyName(Down.Key) << " down";
        XTestFakeKeyEvent(Other, Code, False, 0);
        XSync(Other, False);
        Keys.Refresh();
        EXPECT_EQ(Keys.Held(Down.Key), std::optional<bool>(false)) << SDL_GetKeyName(Down.Key);
    }
    // Keys the game has no name for: not known here, SDL's state decides.
    EXPECT_EQ(Keys.Held(SDLK_F13), std::nullopt);
    EXPECT_EQ(Keys.Held(SDLK_CAPSLOCK), std::nullopt);
    Drain();
}

TEST_F(X11Window, AKeyMovedToAnotherKeyCodeIsReadThereOnceSdlHasReadTheNewMapping) {
    OpenSdlWindow();
    TX11Keys Keys(Sdl);
    const KeyCode Was = XKeysymToKeycode(Other, XK_a);
    ASSERT_NE(Was, 0);
    // A key code with no symbol on it: where the layout puts A now.
    int Min = 0, Max = 0;
    XDisplayKeycodes(Other, &Min, &Max);
    int PerCode = 0;
    KeySym* Map = XGetKeyboardMapping(Other, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode);
    ASSERT_NE(Map, nullptr);
    KeyCode Now = 0;
    for (int Code = Max; Code >= Min && Now == 0; --Code) {
        bool Empty = true;
        for (int S = 0; S < PerCode; ++S)
            Empty = Empty && Map[(Code - Min) * PerCode + S] == NoSymbol;
        if (Empty) Now = static_cast<KeyCode>(Code);
    }
    std::vector<KeySym> WasSyms(Map + (Was - Min) * PerCode, Map + (Was - Min + 1) * PerCode);
    XFree(Map);
    ASSERT_NE(Now, 0) << "Xvfb's keymap has a free key code";
    const auto Press = [&](KeyCode Code, bool Down) {
        XTestFakeKeyEvent(Other, Code, Down, 0);
        XSync(Other, False);
        Keys.Refresh();
    };
    // A's key code known from an earlier frame.
    Press(Was, true);
    ASSERT_EQ(Keys.Held(SDLK_a), std::optional<bool>(true));
    Press(Was, false);

    std::vector<KeySym> Moved(static_cast<std::size_t>(PerCode), NoSymbol), Blank = Moved;
    Moved[0] = XK_a;
    Moved[1] = XK_A;
    XChangeKeyboardMapping(Other, Now, PerCode, Moved.data(), 1);
    XChangeKeyboardMapping(Other, Was, PerCode, Blank.data(), 1);
    XSync(Other, False);
    // The server told every client before Other's answer: SDL reads it.
    XSync(Own, False);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_PumpEvents();
    SDL_Event E;
    while (SDL_PollEvent(&E))
        if (E.type == SDL_SYSWMEVENT) Keys.Notice(*E.syswm.msg);

    Press(Now, true);
    EXPECT_EQ(Keys.Held(SDLK_a), std::optional<bool>(true)) << "A on its new key code";
    Press(Now, false);
    EXPECT_EQ(Keys.Held(SDLK_a), std::optional<bool>(false));
    Press(Was, true);
    EXPECT_EQ(Keys.Held(SDLK_a), std::optional<bool>(false)) << "its old key code is no A now";
    Press(Was, false);

    // The server is the fixture's: its layout as it was.
    XChangeKeyboardMapping(Other, Was, PerCode, WasSyms.data(), 1);
    XChangeKeyboardMapping(Other, Now, PerCode, Blank.data(), 1);
    XSync(Other, False);
    Drain();
}

#endif

// A focus event as the server makes them, for the window or another.
XEvent Focus(int Type, int Mode, int Detail, ::Window Of) {
    XEvent E{};
    E.xfocus.type = Type;
    E.xfocus.window = Of;
    E.xfocus.mode = Mode;
    E.xfocus.detail = Detail;
    return E;
}

#if defined(GORVALD_XTEST)
// Between two frames a key moves on the server where the window gets no
// event of it (the focus is nowhere); whether the next frame's keys show it
// tells whether they were asked again.
TEST_F(X11Window, TheKeysAreAskedAgainOnlyWhereAnEventSaysTheyMayHaveMoved) {
    OpenSdlWindow();
    XSetInputFocus(Other, None, RevertToNone, CurrentTime);
    const KeyCode A = XKeysymToKeycode(Other, XK_a);
    ASSERT_NE(A, 0);
    XTestFakeKeyEvent(Other, A, False, 0);
    XSync(Other, False);
    enum TWay { Nothing, HandedOn, QueuedUnseen, HeldBack };
    struct TCase {
        const char* What;
        TWay Way;
        int Type, Count;
        // The server's focus event seen before the keys were read; SDL's focus.
        bool FocusEventSeen, Focused, Asks;
    };
    const TCase Cases[] = {
        {"nothing at all", Nothing, 0, 0, true, true, false},
        {"an exposure SDL handed on", HandedOn, Expose, 1, true, true, false},
        {"a pointer's motion SDL handed on", HandedOn, MotionNotify, 1, true, true, false},
        {"64 exposures SDL handed on", HandedOn, Expose, 64, true, true, false},
        {"65 of them: Xlib may have dropped keys", HandedOn, Expose, 65, true, true, true},
        {"a key press SDL handed on", HandedOn, KeyPress, 1, true, true, true},
        {"a key release SDL handed on", HandedOn, KeyRelease, 1, true, true, true},
        {"the focus coming in", HandedOn, FocusIn, 1, true, true, true},
        {"the focus going", HandedOn, FocusOut, 1, true, true, true},
        {"the keys as the focus came", HandedOn, KeymapNotify, 1, true, true, true},
        {"a new keyboard mapping", HandedOn, MappingNotify, 1, true, true, true},
        {"the keyboard extension's event", HandedOn, LASTEvent, 1, true, true, true},
        {"an exposure queued that SDL never handed on", QueuedUnseen, Expose, 1, true, true, true},
        {"nothing, without the focus", Nothing, 0, 0, true, false, true},
        {"nothing, the focus never seen coming", Nothing, 0, 0, false, true, true},
        {"key events held back", HeldBack, 0, 0, true, true, true},
    };
    bool Down = false;
    for (const TCase& C : Cases) {
        TX11Keys Keys(Sdl);
        const auto HandOn = [&](const XEvent& E) {
            SDL_SysWMmsg Message{};
            SDL_VERSION(&Message.version);
            Message.subsystem = SDL_SYSWM_X11;
            Message.msg.x11.event = E;
            Keys.Notice(Message);
        };
        if (C.FocusEventSeen) HandOn(Focus(FocusIn, NotifyNormal, NotifyNonlinear, Id));
        Drain();
        Keys.Refresh();
        ASSERT_EQ(Keys.Held(SDLK_a), std::optional<bool>(Down)) << C.What;
        Down = !Down;
        XTestFakeKeyEvent(Other, A, Down, 0);
        XSync(Other, False);
        XEvent E{};
        E.type = C.Type;
        E.xany.display = Own;
        E.xany.window = Id;
        for (int N = 0; N < C.Count; ++N) {
            if (C.Way == HandedOn) HandOn(E);
            if (C.Way == QueuedUnseen) XPutBackEvent(Own, &E);
        }
        if (C.Way == HeldBack) Keys.HoldBack();
        Keys.RefreshIfChanged(C.Focused);
        EXPECT_EQ(Keys.Held(SDLK_a), std::optional<bool>(C.Asks ? Down : !Down))
            << C.What << (C.Asks ? ": not asked" : ": asked for nothing");
    }
    XTestFakeKeyEvent(Other, A, False, 0);
    XSetInputFocus(Other, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(Other, False);
    Drain();
}
#endif

TEST_F(X11Window, TheKeyboardIsTakenElsewhereFromAnotherClientsGrabUntilItEnds) {
    OpenSdlWindow();
    struct TCase {
        const char* What;
        std::vector<XEvent> Events;
        bool Taken;
    };
    const ::Window Child = Id + 1; // any other window
    const TCase Cases[] = {
        {"a grab", {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id)}, true},
        {"a grab that ended",
         {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id),
          Focus(FocusIn, NotifyUngrab, NotifyNonlinear, Id)},
         false},
        {"focus that came during a grab",
         {Focus(FocusIn, NotifyWhileGrabbed, NotifyNonlinear, Id)},
         true},
        {"focus leaving normally after a grab",
         {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id),
          Focus(FocusOut, NotifyNormal, NotifyNonlinear, Id)},
         false},
        // Focus moving between the window and a child of its own, or with the
        // pointer, is no change for the window: the grab still holds.
        {"focus from a child during a grab",
         {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id),
          Focus(FocusIn, NotifyNormal, NotifyInferior, Id)},
         true},
        {"focus to a child during a grab",
         {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id),
          Focus(FocusOut, NotifyNormal, NotifyInferior, Id)},
         true},
        {"the pointer's focus during a grab",
         {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id),
          Focus(FocusIn, NotifyNormal, NotifyPointer, Id)},
         true},
        {"a grab's focus in a child", {Focus(FocusOut, NotifyGrab, NotifyInferior, Id)}, false},
        {"another window's grab", {Focus(FocusOut, NotifyGrab, NotifyNonlinear, Child)}, false},
        {"a key press",
         {[&] {
             XEvent E{};
             E.xkey.type = KeyPress;
             E.xkey.window = Id;
             return E;
         }()},
         false},
    };
    for (const TCase& C : Cases) {
        TX11Keys Keys(Sdl);
        for (const XEvent& E : C.Events) {
            SDL_SysWMmsg Message{};
            SDL_VERSION(&Message.version);
            Message.subsystem = SDL_SYSWM_X11;
            Message.msg.x11.event = E;
            Keys.Notice(Message);
        }
        EXPECT_EQ(Keys.TakenElsewhere(), C.Taken) << C.What;
    }

    // A grab's focus event still in Xlib's queue when the keys are read
    // counts for those keys; it stays there for SDL.
    TX11Keys Keys(Sdl);
    Drain();
    XEvent Grab = Focus(FocusOut, NotifyGrab, NotifyNonlinear, Id);
    Grab.xany.display = Own;
    XPutBackEvent(Own, &Grab);
    Keys.Refresh();
    EXPECT_TRUE(Keys.TakenElsewhere());
    EXPECT_EQ(XQLength(Own), 1);
}

TEST_F(X11Window, AMapOrAnExposureQueuedForTheWindowMeansAWholePictureAndAConfigureANewSize) {
    OpenSdlWindow(640, 480);
    struct TCase {
        const char* What;
        int Type;
        bool OfWindow, Exposed, Resized;
    };
    const TCase Cases[] = {
        {"an exposure", Expose, true, true, false},
        {"a map", MapNotify, true, true, false},
        {"a new size", ConfigureNotify, true, false, true},
        {"a key press", KeyPress, true, false, false},
        {"another window's exposure", Expose, false, false, false},
        {"another window's map", MapNotify, false, false, false},
        {"another window's new size", ConfigureNotify, false, false, false},
    };
    for (const TCase& C : Cases) {
        TX11WindowWatch Watch(Sdl);
        Drain();
        XEvent E{};
        E.type = C.Type;
        E.xany.display = Own;
        // Xlib's queue holds each event by the window it was sent for.
        E.xany.window = C.OfWindow ? Id : Id + 1;
        XPutBackEvent(Own, &E);
        const std::optional<TX11WindowState> State = Watch.State();
        ASSERT_TRUE(State) << C.What;
        EXPECT_TRUE(State->Viewable) << C.What;
        EXPECT_EQ(State->Width, 640) << C.What;
        EXPECT_EQ(State->Height, 480) << C.What;
        EXPECT_EQ(State->Exposed, C.Exposed) << C.What;
        EXPECT_EQ(State->Resized, C.Resized) << C.What;
        EXPECT_EQ(Watch.ExposedSincePresent(), C.Exposed) << C.What;
        EXPECT_GE(XQLength(Own), 1) << C.What << ": the queue is left as it was";
    }
    // Xvfb offers neither DRI3 nor DRI2: OpenGL there is the processor's.
    EXPECT_TRUE(WithoutDirectRendering(Sdl));
    // Unmapped, the window is not viewable: nothing sent to it would show.
    TX11WindowWatch Watch(Sdl);
    SDL_HideWindow(Sdl);
    Drain();
    const std::optional<TX11WindowState> Hidden = Watch.State();
    ASSERT_TRUE(Hidden);
    EXPECT_FALSE(Hidden->Viewable);
}

// The window is resized behind the watch's back, its own events taken
// unseen, before each case: the size it then reports tells whether it asked
// the server again.
TEST_F(X11Window, TheWindowIsAskedForAgainOnlyAfterAnEventThatMayHaveChangedItOrAFailedPicture) {
    OpenSdlWindow(640, 480);
    TX11WindowWatch Watch(Sdl);
    ASSERT_EQ(Watch.State()->Width, 640);
    enum TWay { Queued, ReadBySdl, FailedPicture };
    struct TCase {
        const char* What;
        TWay Way;
        int Type;
        bool OfWindow, Asks;
    };
    const TCase Cases[] = {
        {"nothing at all", Queued, 0, true, false},
        {"a key press", Queued, KeyPress, true, false},
        {"another window's new size", Queued, ConfigureNotify, false, false},
        {"a new size", Queued, ConfigureNotify, true, true},
        {"an exposure", Queued, Expose, true, true},
        {"a map", Queued, MapNotify, true, true},
        {"an unmap", Queued, UnmapNotify, true, true},
        {"another parent", Queued, ReparentNotify, true, true},
        {"a change of what covers it", Queued, VisibilityNotify, true, true},
        {"a key press SDL read", ReadBySdl, KeyPress, true, false},
        {"another window's exposure SDL read", ReadBySdl, Expose, false, false},
        {"a new size SDL read", ReadBySdl, ConfigureNotify, true, true},
        {"an exposure SDL read", ReadBySdl, Expose, true, true},
        {"a picture that failed", FailedPicture, 0, true, true},
    };
    int Known = 640, Width = 640;
    for (const TCase& C : Cases) {
        Width += 8;
        XResizeWindow(Other, Id, static_cast<unsigned>(Width), 480);
        XSync(Other, False);
        Drain();
        XEvent E{};
        E.type = C.Type;
        E.xany.display = Own;
        E.xany.window = C.OfWindow ? Id : Id + 1;
        if (C.Type == VisibilityNotify) E.xvisibility.state = VisibilityPartiallyObscured;
        if (C.Way == Queued && C.Type != 0) XPutBackEvent(Own, &E);
        if (C.Way == ReadBySdl) {
            SDL_SysWMmsg Message{};
            SDL_VERSION(&Message.version);
            Message.subsystem = SDL_SYSWM_X11;
            Message.msg.x11.event = E;
            Watch.Notice(Message);
        }
        if (C.Way == FailedPicture) Watch.Forget();
        const std::optional<TX11WindowState> State = Watch.State();
        ASSERT_TRUE(State) << C.What;
        if (C.Asks) Known = Width;
        EXPECT_EQ(State->Width, Known)
            << C.What << (C.Asks ? ": not asked" : ": asked for nothing");
        Drain();
    }
}

TEST_F(X11Window, AWindowWhollyCoveredIsToldApartFromOnePartlyCoveredOrUncovered) {
    OpenSdlWindow(640, 480);
    TX11WindowWatch Watch(Sdl);
    const auto Visibility = [&](int State) {
        XEvent E{};
        E.type = VisibilityNotify;
        E.xvisibility.display = Own;
        E.xvisibility.window = Id;
        E.xvisibility.state = State;
        return E;
    };
    EXPECT_FALSE(Watch.FullyObscured()) << "seen until told otherwise";
    // As SDL reads them.
    for (const auto& [State, Covered] :
         {std::pair{VisibilityFullyObscured, true}, std::pair{VisibilityPartiallyObscured, false},
          std::pair{VisibilityFullyObscured, true}, std::pair{VisibilityUnobscured, false}}) {
        SDL_SysWMmsg Message{};
        SDL_VERSION(&Message.version);
        Message.subsystem = SDL_SYSWM_X11;
        Message.msg.x11.event = Visibility(State);
        Watch.Notice(Message);
        EXPECT_EQ(Watch.FullyObscured(), Covered) << State;
    }
    // Waiting in Xlib's queue, as the window's state is asked for.
    Drain();
    XEvent E = Visibility(VisibilityFullyObscured);
    XPutBackEvent(Own, &E);
    ASSERT_TRUE(Watch.State());
    EXPECT_TRUE(Watch.FullyObscured());

    // A real window of another client over all of it, then gone.
    Drain();
    const ::Window Cover =
        XCreateSimpleWindow(Other, DefaultRootWindow(Other), 0, 0, 2000, 2000, 0, 0, 0);
    XSetWindowAttributes Attributes{};
    Attributes.override_redirect = True;
    XChangeWindowAttributes(Other, Cover, CWOverrideRedirect, &Attributes);
    const auto Until = [&](bool Covered) {
        for (int N = 0; N < 200 && Watch.FullyObscured() != Covered; ++N) {
            XSync(Own, False);
            Watch.ExposedSincePresent(); // looks at the queue
            Drain();
        }
        return Watch.FullyObscured() == Covered;
    };
    XMapRaised(Other, Cover);
    XSync(Other, False);
    EXPECT_TRUE(Until(true)) << "covered";
    XUnmapWindow(Other, Cover);
    XSync(Other, False);
    EXPECT_TRUE(Until(false)) << "uncovered";
    XDestroyWindow(Other, Cover);
}

// Xlib calls this after each request it makes. Armed, it puts an exposure
// of the window in Xlib's queue as soon as a picture has gone to the server:
// the exposure a window manager's frame makes while SDL waits for the server
// to take the picture.
struct TExposeAtPicture {
    ::Window Window = 0;
    int ShmOpcode = -1;
    bool Armed = false, Fired = false;
};
TExposeAtPicture ExposeAtPicture;
int (*XlibAfter)(::Display*) = nullptr;

int AfterRequest(::Display* D) {
    TExposeAtPicture& Hook = ExposeAtPicture;
    if (Hook.Armed && D->last_req) {
        const auto* Request = reinterpret_cast<const xReq*>(D->last_req);
        if (Request->reqType == X_PutImage ||
            (Request->reqType == Hook.ShmOpcode && Request->data == X_ShmPutImage)) {
            XEvent E{};
            E.xexpose.type = Expose;
            E.xexpose.display = D;
            E.xexpose.window = Hook.Window;
            E.xexpose.width = 100;
            E.xexpose.height = 100;
            XPutBackEvent(D, &E);
            Hook.Armed = false;
            Hook.Fired = true;
        }
    }
    return XlibAfter ? XlibAfter(D) : 0;
}

// The colour of one pixel as the X server shows it.
std::uint32_t ServerPixel(::Display* D, ::Window W, int X, int Y) {
    XImage* Image = XGetImage(D, W, X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!Image) return 0xDEADBEEF;
    const auto P = static_cast<std::uint32_t>(XGetPixel(Image, 0, 0));
    XDestroyImage(Image);
    return P & 0xFFFFFF;
}

TEST_F(X11Window, AnExposureArrivingWhileAFrameGoesOutSendsTheWholePictureAtOnce) {
    TEnvironment Path("GORVALD_PRESENT", "surface");
    TWindowOptions O;
    O.Title = "exposed";
    O.Width = PictureW;
    O.Height = PictureH;
    TWindow Window(O);
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    SDL_Window* Found = nullptr;
    for (Uint32 N = 1; N < 1000 && !Found; ++N)
        if (SDL_Window* W = SDL_GetWindowFromID(N);
            W && std::strcmp(SDL_GetWindowTitle(W), "exposed") == 0)
            Found = W;
    ASSERT_NE(Found, nullptr);
    ASSERT_EQ(SDL_GetRenderer(Found), nullptr) << "on the window-surface path";
    Bind(Found);
    const auto Settle = [&] {
        TWindowEvent Event;
        for (int Round = 0; Round < 3; ++Round) {
            while (Window.PollEvent(Event)) {
            }
            XSync(Own, False);
        }
    };
    Settle();
    ASSERT_EQ(Window.OutputSize(), (TSize{PictureW, PictureH}));

    const TRect Dest{0, 0, PictureW, PictureH};
    const std::vector<std::uint32_t> Picture = NamedPicture();
    const std::vector<std::uint32_t> Black(PictureW * PictureH, 0);
    // Black drawn over the picture, said to have changed in the first chunk
    // of the first row only: what was sent is that chunk.
    std::vector<std::uint64_t> FirstChunk(PictureH, 0);
    FirstChunk[0] = 1;
    const TPictureChanges Changes{FirstChunk.data(), PictureW / 64};
    const std::uint32_t Centre = NamedPixel(PictureW / 2, PictureH / 2) & 0xFFFFFF;

    // Without an exposure only the changes go out: the centre keeps the picture.
    Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, Dest, {});
    Settle();
    ASSERT_EQ(ServerPixel(Other, Id, PictureW / 2, PictureH / 2), Centre);
    Window.Present(Black.data(), PictureW * 4, PictureW, PictureH, Dest, Changes);
    Settle();
    EXPECT_EQ(ServerPixel(Other, Id, 0, 0), 0u) << "the chunk that changed";
    ASSERT_EQ(ServerPixel(Other, Id, PictureW / 2, PictureH / 2), Centre)
        << "no exposure came: only the chunk was sent";

    // With an exposure made as the changes went out, all of the picture
    // follows them in the same frame.
    Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, Dest, {});
    Settle();
    ASSERT_EQ(ServerPixel(Other, Id, PictureW / 2, PictureH / 2), Centre);
    int Event = 0, Error = 0;
    if (!XQueryExtension(Own, "MIT-SHM", &ExposeAtPicture.ShmOpcode, &Event, &Error))
        ExposeAtPicture.ShmOpcode = -1;
    ExposeAtPicture.Window = Id;
    ExposeAtPicture.Armed = true;
    ExposeAtPicture.Fired = false;
    XlibAfter = XSetAfterFunction(Own, AfterRequest);
    Window.Present(Black.data(), PictureW * 4, PictureW, PictureH, Dest, Changes);
    XSetAfterFunction(Own, XlibAfter);
    ExposeAtPicture.Armed = false;
    ASSERT_TRUE(ExposeAtPicture.Fired) << "no picture went to the server";
    XSync(Own, False);
    EXPECT_EQ(ServerPixel(Other, Id, PictureW / 2, PictureH / 2), 0u)
        << "the picture as drawn, all of it, at once";
    EXPECT_EQ(ServerPixel(Other, Id, PictureW - 1, PictureH - 1), 0u);
    Settle();
}

// Under a compositing window manager windows may get a 32-bit visual, and
// SDL's window surface is then ARGB: with no direct rendering it is still
// the way to show (OpenGL would draw on the processor), with every pixel
// made opaque.
TEST_F(X11Window, AWindowOfA32BitVisualStillTakesTheWindowSurface) {
    XVisualInfo Visual;
    ASSERT_TRUE(XMatchVisualInfo(Other, DefaultScreen(Other), 32, TrueColor, &Visual))
        << "Xvfb offers a 32-bit visual";
    TEnvironment Asked("SDL_VIDEO_X11_VISUALID", std::to_string(Visual.visualid));
    TWindowOptions O;
    O.Title = "argb";
    O.Width = 1280;
    O.Height = 1024;
    TWindow Window(O);
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    SDL_Window* Found = nullptr;
    for (Uint32 N = 1; N < 1000 && !Found; ++N)
        if (SDL_Window* W = SDL_GetWindowFromID(N);
            W && std::strcmp(SDL_GetWindowTitle(W), "argb") == 0)
            Found = W;
    ASSERT_NE(Found, nullptr);
    ASSERT_EQ(SDL_GetWindowPixelFormat(Found), SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(SDL_GetRenderer(Found), nullptr) << "no OpenGL renderer where none draws";

    ASSERT_EQ(Window.OutputSize(), (TSize{1280, 1024}));
    const std::vector<std::uint32_t> Picture = NamedPicture();
    const TRect Dest{0, 32, 1280, 992};
    Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, Dest, {});
    SDL_Surface* Shown = SDL_GetWindowSurface(Found);
    ASSERT_NE(Shown, nullptr);
    ASSERT_EQ(Shown->format->format, SDL_PIXELFORMAT_ARGB8888);
    const auto* Pixels = static_cast<const std::uint32_t*>(Shown->pixels);
    EXPECT_EQ(ScaledPictureFault(Pixels, Shown->pitch, Shown->w, Shown->h, Dest), "");
    EXPECT_EQ(Pixels[500 * (Shown->pitch / 4) + 640] >> 24, 0xFFu) << "opaque";
}

} // namespace

#endif

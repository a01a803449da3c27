// The X11 side of the SDL window against a real X server of the test's own:
// the bound on Xlib's queue and the key flood held back, the focus events
// of another client's grab, what a queued event means for the next picture,
// and the whole picture sent again when an exposure comes in while a frame
// goes out. Synthetic events go in the ways the server's own would: sent
// through the server from a second connection, or put in Xlib's queue.
#if defined(GORVALD_X11)

#include "OwnXServer.h"
#include "ScaledPicture.h"
#include "platform/Window.h"
#include "platform/sdl/PresentPath.h"
#include "platform/sdl/X11Keys.h"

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
        Drain();
        XEvent E{};
        E.type = C.Type;
        E.xany.display = Own;
        // Xlib's queue holds each event by the window it was sent for.
        E.xany.window = C.OfWindow ? Id : Id + 1;
        XPutBackEvent(Own, &E);
        const std::optional<TX11WindowState> State = AskX11Window(Sdl);
        ASSERT_TRUE(State) << C.What;
        EXPECT_TRUE(State->Viewable) << C.What;
        EXPECT_EQ(State->Width, 640) << C.What;
        EXPECT_EQ(State->Height, 480) << C.What;
        EXPECT_EQ(State->Exposed, C.Exposed) << C.What;
        EXPECT_EQ(State->Resized, C.Resized) << C.What;
        EXPECT_EQ(X11ExposureQueued(Sdl), C.Exposed) << C.What;
        EXPECT_GE(XQLength(Own), 1) << C.What << ": the queue is left as it was";
    }
    // Xvfb offers neither DRI3 nor DRI2: OpenGL there is the processor's.
    EXPECT_TRUE(WithoutDirectRendering(Sdl));
    // Unmapped, the window is not viewable: nothing sent to it would show.
    SDL_HideWindow(Sdl);
    Drain();
    const std::optional<TX11WindowState> Hidden = AskX11Window(Sdl);
    ASSERT_TRUE(Hidden);
    EXPECT_FALSE(Hidden->Viewable);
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

// The real window on SDL's dummy video driver (no display needed): both ways
// of showing a picture, fullscreen, and a window system that cannot start.
#include "platform/Window.h"

#include "platform/Backend.h"
#include "platform/EventLoop.h"
#include "platform/sdl/PresentPath.h"
#include "support/ScaledPicture.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

TWindowOptions Options(int Width, int Height) {
    TWindowOptions O;
    O.Title = "Gorvald";
    O.Width = Width;
    O.Height = Height;
    O.Resizable = true;
    return O;
}

TEST(Window, OpensWithItsClientSizeAndTakesPicturesOfAnySize) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TWindow Window(Options(1024, 768));
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    EXPECT_EQ(Window.OutputSize(), (TSize{1024, 768}));

    std::vector<std::uint32_t> Picture(1024 * 768, 0x00FF8000);
    Window.Present(Picture.data(), 4096, 1024, 768, {0, 32, 1280, 992}, {});
    // A picture of another size remakes the texture; a null one is ignored.
    Window.Present(Picture.data(), 4 * 320, 320, 200, {0, 0, 1024, 640}, {});
    Window.Present(nullptr, 0, 1024, 768, {0, 0, 1024, 768}, {});
    Window.SetIcon(Picture.data(), 64, 64, 4 * 64);

    TWindowEvent Event;
    while (Window.PollEvent(Event))
        EXPECT_NE(Event.Kind, weClose) << "nobody asked it to close";
    EXPECT_FALSE(Window.KeyDown(vkEscape));
}

// SDL's own handle of our window, found by its title.
SDL_Window* SdlWindowTitled(const char* Title) {
    for (Uint32 Id = 1; Id < 1000; ++Id)
        if (SDL_Window* W = SDL_GetWindowFromID(Id);
            W && std::strcmp(SDL_GetWindowTitle(W), Title) == 0)
            return W;
    return nullptr;
}

// Sets GORVALD_PRESENT for one scope.
struct TPresentAsked {
    explicit TPresentAsked(const char* Path) {
        if (Path)
            setenv("GORVALD_PRESENT", Path, 1);
        else
            unsetenv("GORVALD_PRESENT");
    }
    ~TPresentAsked() { unsetenv("GORVALD_PRESENT"); }
};

TEST(Window, WithOnlyTheProcessorToDrawThePictureGoesStraightIntoTheWindowSurface) {
    setenv("SDL_VIDEODRIVER", "dummy", 1); // SDL's renderer here is its software one
    for (const char* Asked : {static_cast<const char*>(nullptr), "surface"}) {
        TPresentAsked Path(Asked);
        TWindowOptions O = Options(1280, 1024);
        O.Title = "surface path";
        TWindow Window(O);
        ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
        SDL_Window* Sdl = SdlWindowTitled("surface path");
        ASSERT_NE(Sdl, nullptr);
        EXPECT_EQ(SDL_GetRenderer(Sdl), nullptr) << "no renderer on the surface path";
        ASSERT_EQ(Window.OutputSize(), (TSize{1280, 1024}));

        const std::vector<std::uint32_t> Picture = NamedPicture();
        const TRect Dest{0, 32, 1280, 992}; // the presentation table's 1280 x 1024
        Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, Dest, {});
        SDL_Surface* Shown = SDL_GetWindowSurface(Sdl);
        ASSERT_NE(Shown, nullptr);
        ASSERT_EQ(Shown->w, 1280);
        EXPECT_EQ(ScaledPictureFault(static_cast<const std::uint32_t*>(Shown->pixels), Shown->pitch,
                                     Shown->w, Shown->h, Dest),
                  "");

        // A picture said unchanged leaves the surface as it is ...
        const std::vector<std::uint32_t> Black(PictureW * PictureH, 0);
        const std::vector<std::uint64_t> NoChange(PictureH, 0);
        const TPictureChanges Unchanged{NoChange.data(), 16};
        Window.Present(Black.data(), PictureW * 4, PictureW, PictureH, Dest, Unchanged);
        EXPECT_EQ(ScaledPictureFault(static_cast<const std::uint32_t*>(Shown->pixels), Shown->pitch,
                                     Shown->w, Shown->h, Dest),
                  "");
        // ... but after an exposure the whole picture goes out again.
        SDL_Event Exposed{};
        Exposed.type = SDL_WINDOWEVENT;
        Exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        Exposed.window.windowID = SDL_GetWindowID(Sdl);
        ASSERT_EQ(SDL_PushEvent(&Exposed), 1);
        TWindowEvent Event;
        while (Window.PollEvent(Event)) {
        }
        Window.Present(Black.data(), PictureW * 4, PictureW, PictureH, Dest, Unchanged);
        EXPECT_EQ(static_cast<const std::uint32_t*>(Shown->pixels)[500 * 1280 + 640] & 0xFFFFFF,
                  0u);

        // After a resize the surface is made anew at the new size, and filled whole.
        SDL_SetWindowSize(Sdl, 1366, 768);
        while (Window.PollEvent(Event)) {
        }
        ASSERT_EQ(Window.OutputSize(), (TSize{1366, 768}));
        Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, {171, 0, 1195, 768},
                       Unchanged);
        Shown = SDL_GetWindowSurface(Sdl);
        EXPECT_EQ(ScaledPictureFault(static_cast<const std::uint32_t*>(Shown->pixels), Shown->pitch,
                                     Shown->w, Shown->h, {171, 0, 1195, 768}),
                  "");

        // So too when a frame comes before the resize's event is read (a
        // burst of events ahead of it): the new surface is filled whole.
        SDL_SetWindowSize(Sdl, 1280, 1024);
        Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, Dest, Unchanged);
        Shown = SDL_GetWindowSurface(Sdl);
        EXPECT_EQ(ScaledPictureFault(static_cast<const std::uint32_t*>(Shown->pixels), Shown->pitch,
                                     Shown->w, Shown->h, Dest),
                  "");
        while (Window.PollEvent(Event)) {
        }
    }
}

TEST(Window, AskedForTheTexturePathItUsesSdlsRenderer) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TPresentAsked Path("texture");
    TWindowOptions O = Options(1280, 1024);
    O.Title = "texture path";
    TWindow Window(O);
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    SDL_Renderer* Renderer = SDL_GetRenderer(SdlWindowTitled("texture path"));
    ASSERT_NE(Renderer, nullptr);
    EXPECT_EQ(Window.OutputSize(), (TSize{1280, 1024}));

    // Bars and picture: read back where SDL's renderer put them.
    const std::vector<std::uint32_t> Picture = NamedPicture();
    Window.Present(Picture.data(), PictureW * 4, PictureW, PictureH, {0, 32, 1280, 992}, {});
    std::vector<std::uint32_t> Back(1280 * 1024);
    ASSERT_EQ(
        SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_RGB888, Back.data(), 1280 * 4), 0);
    EXPECT_EQ(Back[10 * 1280 + 600] & 0xFFFFFF, 0u) << "bar above";
    EXPECT_EQ(Back[1000 * 1280 + 600] & 0xFFFFFF, 0u) << "bar below";
    EXPECT_EQ(Back[(32 + 500) * 1280 + 640] & 0xFFFFFF, NamedPixel(512, 400) & 0xFFFFFF);
}

TEST(Window, OnlyRendererNamesOfSoftwareRasterisersTakeThePictureOffTheTexturePath) {
    struct TName {
        const char* Name;
        bool Software;
    };
    const TName Names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const TName& N : Names)
        EXPECT_EQ(NamesSoftwareRasteriser(N.Name), N.Software) << N.Name;
}

// The window surface takes 32-bit xRGB, ARGB (a 32-bit visual, as under a
// compositing window manager) with the alpha made opaque, or 16-bit 5-6-5
// (an X display of depth 16); the scaler writes no other layout, so any
// other leaves the surface path.
TEST(Window, OnlyXrgbArgbAndRgb565SurfacesAreWrittenDirectly) {
    struct TFormat {
        Uint32 Format;
        bool Usable;
    };
    const TFormat Formats[] = {
        {SDL_PIXELFORMAT_RGB888, true},    {SDL_PIXELFORMAT_ARGB8888, true},
        {SDL_PIXELFORMAT_BGR888, false},   {SDL_PIXELFORMAT_ABGR8888, false},
        {SDL_PIXELFORMAT_RGBA8888, false}, {SDL_PIXELFORMAT_RGB565, true},
        {SDL_PIXELFORMAT_RGB24, false},    {SDL_PIXELFORMAT_UNKNOWN, false},
    };
    for (const TFormat& F : Formats)
        EXPECT_EQ(SurfaceFormatUsable(F.Format), F.Usable) << SDL_GetPixelFormatName(F.Format);
}

TEST(Window, ASideStretchedBeyondTheLimitIsShrunkBackAndNothingIsShownMeanwhile) {
    // Without a window manager nothing holds the window to its maximum size.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TWindowOptions O = Options(640, 480);
    O.Title = "stretched";
    TWindow Window(O);
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    SDL_Window* Sdl = SdlWindowTitled("stretched");
    ASSERT_NE(Sdl, nullptr);
    SDL_SetWindowMaximumSize(Sdl, 32767, 32767);
    struct TStretch {
        int Width, Height, BackWidth, BackHeight;
    };
    for (const TStretch& S : {TStretch{8193, 600, 8192, 600}, TStretch{600, 9000, 600, 8192},
                              TStretch{8192, 8192, 8192, 8192}}) {
        SDL_SetWindowSize(Sdl, S.Width, S.Height);
        const bool Beyond = S.Width != S.BackWidth || S.Height != S.BackHeight;
        if (Beyond) {
            EXPECT_EQ(Window.OutputSize(), (TSize{})) << S.Width << " x " << S.Height;
        }
        TWindowEvent Event;
        while (Window.PollEvent(Event)) {
        }
        int Width = 0, Height = 0;
        SDL_GetWindowSize(Sdl, &Width, &Height);
        EXPECT_EQ((TSize{Width, Height}), (TSize{S.BackWidth, S.BackHeight}))
            << S.Width << " x " << S.Height;
        EXPECT_EQ(Window.OutputSize(), (TSize{S.BackWidth, S.BackHeight}));
    }
}

TEST(Window, FullscreenHidesThePointerAndLeavingGivesItBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TWindow Window(Options(1024, 768));
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    EXPECT_FALSE(Window.IsFullscreen());
    Window.SetFullscreen(true);
    EXPECT_TRUE(Window.IsFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Window.SetFullscreen(false);
    EXPECT_FALSE(Window.IsFullscreen());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // A window closed while fullscreen does not leave the pointer hidden.
    {
        TWindow Other(Options(640, 480));
        Other.SetFullscreen(true);
        ASSERT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    }
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The window's own backend over SDL's dummy driver, with a queue of the test's.
class SdlEvents : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        TWindowOptions O = Options(320, 240);
        O.Title = "events";
        Native = Backend::OpenWindow(O, Queue, Loop);
        ASSERT_NE(Native, nullptr) << Backend::LastError();
        Id = SDL_GetWindowID(SdlWindowTitled("events"));
        ReadAll(); // what opening the window brought
    }
    void TearDown() override { Backend::CloseWindow(Native); }

    void ReadAll() {
        Backend::ReadEvents(*Native);
        TWindowEvent Event;
        unsigned Modifiers;
        while (Queue.Pop(Event, Modifiers)) {
        }
    }
    void Push(SDL_Event E) { ASSERT_EQ(SDL_PushEvent(&E), 1); }
    void Press(SDL_Keycode Key, Uint16 Mod, bool Repeat, Uint32 Window = 0) {
        SDL_Event E{};
        E.type = SDL_KEYDOWN;
        E.key.windowID = Window ? Window : Id;
        E.key.keysym.sym = Key;
        E.key.keysym.mod = Mod;
        E.key.repeat = Repeat ? 1 : 0;
        Push(E);
    }

    TEventQueue Queue;
    struct : TEventSource {
        bool PollEvent(TWindowEvent&) override { return false; }
        void WaitForEvent() override {}
    } Loop;
    TNativeWindow* Native = nullptr;
    Uint32 Id = 0;
};

// What SDL says of a key press reaches the window's queue: the key, the
// modifiers held at it (Alt+Enter typed so fast that Alt is up again before
// the press is handled), and whether it is the key's auto-repeat.
TEST_F(SdlEvents, AKeyPressGoesIntoTheQueueWithTheModifiersHeldAtItAndItsRepeat) {
    const struct {
        Uint16 Mod;
        unsigned Modifiers;
    } Cases[] = {
        {KMOD_LALT, mdAlt},
        {KMOD_RALT, mdAlt},
        {KMOD_LCTRL | KMOD_RSHIFT, mdControl | mdShift},
        {KMOD_NUM | KMOD_CAPS, 0}, // locks are no modifiers of ours
        {KMOD_NONE, 0},
    };
    for (const auto& Case : Cases) {
        Press(SDLK_RETURN, Case.Mod, false);
        Backend::ReadEvents(*Native);
        TWindowEvent Event;
        unsigned Modifiers = 99;
        ASSERT_TRUE(Queue.Pop(Event, Modifiers)) << Case.Mod;
        EXPECT_EQ(Event.Kind, weKeyPress);
        EXPECT_EQ(Event.Key, vkReturn);
        EXPECT_EQ(Modifiers, Case.Modifiers) << Case.Mod;
    }
    // A repeat of the press still waiting says nothing new; a second press
    // of its own does.
    Press(SDLK_SPACE, KMOD_NONE, false);
    Press(SDLK_SPACE, KMOD_NONE, true);
    Press(SDLK_SPACE, KMOD_NONE, true);
    Backend::ReadEvents(*Native);
    EXPECT_EQ(Queue.Count(), 1) << "the repeats went with the press they repeat";
    Press(SDLK_SPACE, KMOD_NONE, false);
    Backend::ReadEvents(*Native);
    EXPECT_EQ(Queue.Count(), 2);
}

// Each of SDL's events the game cares about, as the window's own event; those
// of another window, and those nobody asked for, as nothing.
TEST_F(SdlEvents, SdlsEventsBecomeTheWindowsOwnAndThoseOfOtherWindowsNone) {
    const auto WindowEvent = [](Uint32 Window, Uint8 What) {
        SDL_Event E{};
        E.type = SDL_WINDOWEVENT;
        E.window.windowID = Window;
        E.window.event = What;
        if (What == SDL_WINDOWEVENT_SIZE_CHANGED) {
            E.window.data1 = 400;
            E.window.data2 = 300;
        }
        return E;
    };
    const auto Button = [](Uint32 Window, Uint8 Which) {
        SDL_Event E{};
        E.type = SDL_MOUSEBUTTONUP;
        E.button.windowID = Window;
        E.button.button = Which;
        return E;
    };
    const auto OfType = [](Uint32 Type) {
        SDL_Event E{};
        E.type = Type;
        return E;
    };
    const Uint32 Other = Id + 100;
    const struct {
        const char* Name;
        SDL_Event Event;
        std::optional<TWindowEventKind> Kind; // none: nothing queued
    } Cases[] = {
        {"quit", OfType(SDL_QUIT), weQuit},
        {"close", WindowEvent(Id, SDL_WINDOWEVENT_CLOSE), weClose},
        {"another window's close", WindowEvent(Other, SDL_WINDOWEVENT_CLOSE), std::nullopt},
        {"exposure", WindowEvent(Id, SDL_WINDOWEVENT_EXPOSED), weExpose},
        {"new size", WindowEvent(Id, SDL_WINDOWEVENT_SIZE_CHANGED), weResize},
        {"restored", WindowEvent(Id, SDL_WINDOWEVENT_RESTORED), std::nullopt},
        {"render targets lost", OfType(SDL_RENDER_TARGETS_RESET), weExpose},
        {"render device lost", OfType(SDL_RENDER_DEVICE_RESET), weExpose},
        {"left click", Button(Id, SDL_BUTTON_LEFT), weClick},
        {"right click", Button(Id, SDL_BUTTON_RIGHT), std::nullopt},
        {"another window's click", Button(Other, SDL_BUTTON_LEFT), std::nullopt},
        {"pointer moved", OfType(SDL_MOUSEMOTION), std::nullopt},
    };
    for (const auto& Case : Cases) {
        Push(Case.Event);
        Backend::ReadEvents(*Native);
        TWindowEvent Event;
        unsigned Modifiers;
        if (!Case.Kind) {
            EXPECT_FALSE(Queue.Pop(Event, Modifiers)) << Case.Name;
            continue;
        }
        ASSERT_TRUE(Queue.Pop(Event, Modifiers)) << Case.Name;
        EXPECT_EQ(Event.Kind, *Case.Kind) << Case.Name;
        EXPECT_TRUE(Queue.Empty()) << Case.Name;
    }
    Press(SDLK_a, KMOD_NONE, false, Other);
    Backend::ReadEvents(*Native);
    EXPECT_TRUE(Queue.Empty()) << "another window's key";
}

// More key events in SDL's queue than a pass takes are a flood: the key
// state already holds their outcome, and none of them is handed on, while
// what else came with them is.
TEST_F(SdlEvents, MoreKeyEventsThanAPassTakesAreDroppedBeforeTheyReachTheQueue) {
    for (int N = 0; N < MaxEventsPerPass; ++N)
        Press(SDLK_a, KMOD_NONE, false);
    Backend::ReadEvents(*Native);
    EXPECT_EQ(Queue.Count(), MaxEventsPerPass) << "as many as a pass takes all arrive";
    ReadAll();
    for (int N = 0; N <= MaxEventsPerPass; ++N)
        Press(SDLK_a, KMOD_NONE, false);
    SDL_Event Close{};
    Close.type = SDL_WINDOWEVENT;
    Close.window.windowID = Id;
    Close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(Close);
    Backend::ReadEvents(*Native);
    TWindowEvent Event;
    unsigned Modifiers;
    ASSERT_TRUE(Queue.Pop(Event, Modifiers));
    EXPECT_EQ(Event.Kind, weClose);
    EXPECT_TRUE(Queue.Empty()) << "one more and none of them";
}

TEST(Window, AWindowSystemThatCannotStartGivesAClosedHarmlessWindow) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    TWindow Window(Options(1024, 768));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_FALSE(Window.IsOpen());
    EXPECT_EQ(Window.OutputSize(), (TSize{0, 0}));
    EXPECT_FALSE(Window.HasFocus());
    EXPECT_FALSE(Window.KeyDown(vkSpace));
    const std::uint32_t Pixel = 0;
    Window.Present(&Pixel, 4, 1, 1, {0, 0, 1, 1}, {});

    // A loop over it ends at once instead of waiting for ever.
    struct : TWindowHandler {
        bool Closing = false;
        void CloseRequest() override { Closing = true; }
        bool Closed() const override { return Closing; }
    } Handler;
    RunEventLoop(Window, Handler);
    EXPECT_TRUE(Handler.Closed());
}

// With no display SDL would fall back to windows nobody sees, and the game
// would run there for ever; only a test that asks for them gets them.
TEST(Window, NoDisplayIsRefusedUnlessTheInvisibleDriverIsAskedFor) {
    const char* Display = std::getenv("DISPLAY");
    const std::string SavedDisplay = Display ? Display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    {
        TWindow Window(Options(1024, 768));
        EXPECT_FALSE(Window.IsOpen());
        EXPECT_NE(std::string(TWindow::LastError()).find("no display"), std::string::npos)
            << TWindow::LastError();
    }
    // Asked for by name, the invisible drivers still open. (Only dummy here:
    // offscreen loads an EGL driver that the leak checker then finds
    // unloaded, its allocations with no name to suppress them by.)
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        TWindow Window(Options(640, 480));
        EXPECT_TRUE(Window.IsOpen()) << TWindow::LastError();
    }
    if (Display) setenv("DISPLAY", SavedDisplay.c_str(), 1);
}

} // namespace

// The window surface read back from the X server after every frame, around
// what a window manager does to a window (CTest runs this under xvfb-run
// with openbox): minimised and restored, made larger and smaller from
// outside. Every frame shown must be the whole picture as drawn, black
// outside it: none may show what lay beneath a window just mapped, nor a
// strip the surface of the old size does not cover. Each frame waits a while
// between reading its events and showing, as the game's frame does while it
// draws, so that the window manager acts in between.
#include "presentation/PixelCanvas.h"
#include "platform/Window.h"

// clang-format off: GoogleTest before Xlib, whose macros (None) would break it
#include <gtest/gtest.h>
// clang-format on

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// A window that is not wholly on the screen cannot be read back (BadMatch):
// that frame is not compared.
bool XFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    XFailed = true;
    return 0;
}

// Finds, without taking it from the queue, an exposure or a new size of the
// window that the server made after request Since: the window changed after
// the picture went out, and the next frame shows it.
struct TLater {
    ::Window Window;
    unsigned long Since;
    bool Seen = false;
};
Bool NoteLater(Display*, XEvent* E, XPointer Data) {
    auto& Later = *reinterpret_cast<TLater*>(Data);
    if ((E->type == Expose || E->type == ConfigureNotify) && E->xany.window == Later.Window &&
        E->xany.serial >= Later.Since)
        Later.Seen = true;
    return False;
}

constexpr int PictureWidth = 1024, PictureHeight = 768;

class SurfaceReadback : public ::testing::Test {
protected:
    SurfaceReadback() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("GORVALD_PRESENT", "surface", 1);
    }
    ~SurfaceReadback() override {
        if (Outside) XCloseDisplay(Outside);
    }

    TWindow Window{Options()};
    TPixelCanvas Canvas{PictureWidth, PictureHeight};
    Display* Server = nullptr; // SDL's connection
    ::Window Client = 0;
    Display* Outside = nullptr; // the "player's": what the window manager is asked to do
    int Frame = 0, Compared = 0;
    // The stale frames seen, and the first of each kind.
    std::map<std::string, std::pair<int, std::string>> Stale;

    static TWindowOptions Options() {
        TWindowOptions O;
        O.Title = "Gorvald";
        O.Width = PictureWidth;
        O.Height = PictureHeight;
        O.Resizable = true;
        return O;
    }

    bool FindWindow() {
        for (Uint32 Id = 1; Id < 100; ++Id) {
            SDL_Window* W = SDL_GetWindowFromID(Id);
            if (!W || std::strcmp(SDL_GetWindowTitle(W), "Gorvald") != 0) continue;
            SDL_SysWMinfo Info;
            SDL_VERSION(&Info.version);
            if (!SDL_GetWindowWMInfo(W, &Info) || Info.subsystem != SDL_SYSWM_X11) return false;
            Server = Info.info.x11.display;
            Client = Info.info.x11.window;
            Outside = XOpenDisplay(nullptr);
            return Outside != nullptr;
        }
        return false;
    }

    XWindowAttributes Attributes() const {
        XWindowAttributes A{};
        XGetWindowAttributes(Server, Client, &A);
        return A;
    }

    // Mapped, and neither cut off by the window manager's frame (while it
    // grows from an icon) nor by the screen's edge: else what it shows cannot
    // be read back.
    bool WhollyOnScreen(const XWindowAttributes& A) const {
        if (A.map_state != IsViewable) return false;
        ::Window Root = 0, Parent = 0, *Children = nullptr;
        unsigned Count = 0;
        if (!XQueryTree(Server, Client, &Root, &Parent, &Children, &Count)) return false;
        if (Children) XFree(Children);
        XWindowAttributes Frame{};
        if (Parent != Root && (!XGetWindowAttributes(Server, Parent, &Frame) ||
                               A.x + A.width > Frame.width || A.y + A.height > Frame.height))
            return false;
        int X = 0, Y = 0;
        ::Window Child = 0;
        XTranslateCoordinates(Server, Client, Root, 0, 0, &X, &Y, &Child);
        return X >= 0 && Y >= 0 && X + A.width <= DisplayWidth(Server, DefaultScreen(Server)) &&
               Y + A.height <= DisplayHeight(Server, DefaultScreen(Server));
    }

    // A still scene (girders of a kind, drawn again the same each frame, so
    // only the first frame and a whole one send them) and a box that moves.
    void Draw() {
        Canvas.SetBrushColor(0x000000);
        Canvas.FillRect(0, 0, PictureWidth, PictureHeight);
        Canvas.SetBrushColor(0x5F55FF);
        for (int Y = 100; Y < PictureHeight; Y += 120)
            Canvas.FillRect(40, Y, PictureWidth - 40, Y + 12);
        Canvas.SetBrushColor(0xFFFFFF);
        const int X = 100 + (Frame * 7) % 800;
        Canvas.FillRect(X, 40, X + 24, 64);
    }

    // One frame: the events, the drawing and its time, the picture shown,
    // then the window read back and compared.
    void Pass(const char* During) {
        ++Frame;
        TWindowEvent Event;
        while (Window.PollEvent(Event)) {
        }
        Draw();
        SDL_Delay(12);
        const TSize Size = Window.OutputSize();
        if (Size == TSize{}) return;
        const unsigned long Since = NextRequest(Server);
        Window.Present(Canvas.Data(), Canvas.Stride(), PictureWidth, PictureHeight,
                       {0, 0, PictureWidth, PictureHeight}, Canvas.Changes());
        Canvas.ForgetChanges();
        XSync(Server, False);
        const XWindowAttributes A = Attributes();
        if (!WhollyOnScreen(A)) return;
        XFailed = false;
        XErrorHandler Before = XSetErrorHandler(NoteXError);
        XImage* Image = XGetImage(Server, Client, 0, 0, static_cast<unsigned>(A.width),
                                  static_cast<unsigned>(A.height), AllPlanes, ZPixmap);
        XSync(Server, False);
        XSetErrorHandler(Before);
        TLater Later{Client, Since};
        XEvent Unused;
        XCheckIfEvent(Server, &Unused, NoteLater, reinterpret_cast<XPointer>(&Later));
        if (!Image || XFailed || Later.Seen) {
            if (Image) XDestroyImage(Image);
            return;
        }
        ++Compared;
        int Wrong = 0, FirstX = -1, FirstY = -1;
        for (int Y = 0; Y < A.height; ++Y)
            for (int X = 0; X < A.width; ++X) {
                const std::uint32_t Want =
                    X < PictureWidth && Y < PictureHeight
                        ? Canvas.Data()[Y * (Canvas.Stride() / 4) + X] & 0xFFFFFF
                        : 0;
                if ((XGetPixel(Image, X, Y) & 0xFFFFFF) == Want) continue;
                if (Wrong++ == 0) {
                    FirstX = X;
                    FirstY = Y;
                }
            }
        XDestroyImage(Image);
        if (!Wrong) return;
        auto& [Count, First] = Stale[During];
        if (Count++ == 0)
            First = "frame " + std::to_string(Frame) + " (" + std::to_string(A.width) + " x " +
                    std::to_string(A.height) + ") has " + std::to_string(Wrong) +
                    " wrong pixels, the first at " + std::to_string(FirstX) + ", " +
                    std::to_string(FirstY);
    }

    // Frames until Condition holds (up to 10 s), then Then more.
    bool RunUntil(const char* During, const std::function<bool()>& Condition, int Then) {
        const Uint64 Deadline = SDL_GetTicks64() + 10000;
        while (!Condition()) {
            if (SDL_GetTicks64() > Deadline) return false;
            Pass(During);
        }
        for (int N = 0; N < Then; ++N)
            Pass(During);
        return true;
    }
};

TEST_F(SurfaceReadback, NoStaleFrameAfterRestoresAndResizes) {
    ASSERT_TRUE(Window.IsOpen()) << TWindow::LastError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "needs an X display (xvfb-run)";
    ASSERT_TRUE(FindWindow());
    const auto Viewable = [&] { return Attributes().map_state == IsViewable; };
    ASSERT_TRUE(RunUntil("the start", Viewable, 5));
    // Room on the 1280 x 1024 screen for the largest size below.
    XMoveWindow(Outside, Client, 0, 0);
    XFlush(Outside);
    ASSERT_TRUE(RunUntil("the start", Viewable, 20));

    for (int Round = 0; Round < 8; ++Round) {
        XIconifyWindow(Outside, Client, DefaultScreen(Outside));
        XFlush(Outside);
        ASSERT_TRUE(RunUntil(
            "minimising", [&] { return !Viewable(); }, 5))
            << "never minimised";
        XMapRaised(Outside, Client);
        XFlush(Outside);
        ASSERT_TRUE(RunUntil("a restore", Viewable, 20)) << "never restored";
    }
    const int Sizes[][2] = {{1100, 840}, {1024, 768}, {900, 700}, {1200, 900}};
    for (int Round = 0; Round < 8; ++Round) {
        const int Width = Sizes[Round % 4][0], Height = Sizes[Round % 4][1];
        XResizeWindow(Outside, Client, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
        XFlush(Outside);
        ASSERT_TRUE(RunUntil(
            "a resize",
            [&] {
                const XWindowAttributes A = Attributes();
                return A.width == Width && A.height == Height;
            },
            10))
            << "never " << Width << " x " << Height;
    }
    EXPECT_GT(Compared, 150);
    for (const auto& [During, Seen] : Stale)
        ADD_FAILURE() << Seen.first << " stale frames of " << Compared << " read back after "
                      << During << "; the first: " << Seen.second;
}

} // namespace

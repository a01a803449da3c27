// The real Win32 window (under Wine and a virtual X server in the tests):
// what lands on screen for each client size, the messages it turns into
// events, the keyboard only while it is the foreground window, fullscreen.
#include "platform/Window.h"

#include "platform/win32/Dpi.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <string>
#include <vector>

namespace {

TWindowOptions Options(const char* Title, int Width, int Height, bool Borderless = false) {
    TWindowOptions O;
    O.Title = Title;
    O.Width = Width;
    O.Height = Height;
    O.Resizable = true;
    O.Borderless = Borderless;
    return O;
}

HWND HandleOf(const wchar_t* Title) {
    return FindWindowW(L"GorvaldWindow", Title);
}

// Hands out what the window has seen, until nothing is pending.
std::vector<TWindowEvent> Drain(TWindow& Window) {
    std::vector<TWindowEvent> Events;
    TWindowEvent Event;
    while (Window.PollEvent(Event))
        Events.push_back(Event);
    return Events;
}

bool Saw(const std::vector<TWindowEvent>& Events, TWindowEventKind Kind, int Key = vkNone) {
    for (const TWindowEvent& E : Events)
        if (E.Kind == Kind && (Kind != weKeyPress || E.Key == Key)) return true;
    return false;
}

// The colour the window shows at client point (X, Y), as 0xRRGGBB, read
// back through its own device context; -1 where the system cannot tell
// (a part of the window beyond the screen's edge).
long ShownColour(HWND Window, int X, int Y) {
    HDC Dc = GetDC(Window);
    const COLORREF Colour = GetPixel(Dc, X, Y);
    ReleaseDC(Window, Dc);
    if (Colour == CLR_INVALID) return -1;
    return static_cast<long>(GetRValue(Colour)) << 16 | GetGValue(Colour) << 8 | GetBValue(Colour);
}

struct TPresentCase {
    int Width, Height;
    TRect Dest;
};

// The presentation rectangles of the game's picture for client sizes around
// and away from 4:3, each with the bars it leaves.
constexpr TPresentCase PresentCases[] = {
    {1024, 768, {0, 0, 1024, 768}},   {1920, 1080, {240, 0, 1680, 1080}},
    {1000, 768, {0, 9, 1000, 759}},   {1280, 1024, {0, 32, 1280, 992}},
    {1366, 768, {171, 0, 1195, 768}}, {1025, 768, {0, 0, 1024, 768}},
    {1027, 768, {2, 0, 1026, 768}},   {1023, 767, {0, 0, 1023, 767}},
};

TEST(Win32Window, PresentsThePictureInTheRectangleWithBlackAroundIt) {
    constexpr long Picture = 0x3366CC;
    const std::vector<std::uint32_t> Pixels(1024 * 768, Picture);
    // One window for all of them: a window takes the system a while to
    // close under Wine without a window manager.
    TWindow Window(Options("Presentation", 320, 240, true));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Presentation");
    ASSERT_NE(Handle, nullptr);
    for (const TPresentCase& Case : PresentCases) {
        SCOPED_TRACE(testing::Message() << Case.Width << " x " << Case.Height);
        // Exactly this client size, even where the screen is smaller.
        SetWindowPos(Handle, HWND_TOP, 0, 0, Case.Width, Case.Height, SWP_SHOWWINDOW);
        EXPECT_TRUE(Saw(Drain(Window), weResize));
        ASSERT_EQ(Window.OutputSize(), (TSize{Case.Width, Case.Height}));

        Window.Present(Pixels.data(), 1024 * 4, 1024, 768, Case.Dest, {});
        GdiFlush();
        const TRect& D = Case.Dest;
        const int MidX = (D.Left + D.Right) / 2, MidY = (D.Top + D.Bottom) / 2;
        struct TProbe {
            int X, Y;
            bool Inside;
        };
        const TProbe Probes[] = {
            {D.Left, D.Top, true},   {D.Right - 1, D.Bottom - 1, true},
            {MidX, MidY, true},      {D.Left - 1, MidY, false},
            {D.Right, MidY, false},  {MidX, D.Top - 1, false},
            {MidX, D.Bottom, false},
        };
        for (const TProbe& P : Probes) {
            if (P.X < 0 || P.Y < 0 || P.X >= Case.Width || P.Y >= Case.Height) continue; // no bar
            const long Colour = ShownColour(Handle, P.X, P.Y);
            if (Colour < 0) continue;
            EXPECT_EQ(Colour, P.Inside ? Picture : 0) << "at " << P.X << ", " << P.Y;
        }
    }
}

TEST(Win32Window, OpensCentredWithItsClientSizeAndNothingToClose) {
    TWindow Window(Options("Centred", 640, 480));
    ASSERT_TRUE(Window.IsOpen());
    EXPECT_EQ(Window.OutputSize(), (TSize{640, 480}));
    HWND Handle = HandleOf(L"Centred");
    ASSERT_NE(Handle, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(Handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    RECT Outer;
    GetWindowRect(Handle, &Outer);
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTOPRIMARY), &Monitor);
    const RECT& Work = Monitor.rcWork;
    EXPECT_LE(std::abs((Outer.left - Work.left) - (Work.right - Outer.right)), 1);
    EXPECT_LE(std::abs((Outer.top - Work.top) - (Work.bottom - Outer.bottom)), 1);
    EXPECT_FALSE(Saw(Drain(Window), weClose));
}

TEST(Win32Window, ShrinksToTheWorkAreaKeepingItsShape) {
    const int ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    TWindow Window(Options("Shrunk", 4 * ScreenHeight, 3 * ScreenHeight));
    ASSERT_TRUE(Window.IsOpen());
    const TSize Size = Window.OutputSize();
    EXPECT_LT(Size.Height, ScreenHeight);
    EXPECT_NEAR(Size.Width * 3.0 / Size.Height, 4.0, 0.02);
}

TEST(Win32Window, TurnsItsMessagesIntoEventsAndTakesAnIcon) {
    TWindow Window(Options("Messages", 320, 240));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Messages");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);

    // The picture covers the client area: the background is never erased.
    HDC Dc = GetDC(Handle);
    EXPECT_EQ(SendMessageW(Handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0), 1);
    ReleaseDC(Handle, Dc);

    struct TKeyCase {
        WPARAM Key;
        int Expected;
    };
    const TKeyCase Keys[] = {
        {VK_RETURN, vkReturn}, {VK_F11, vkF1 + 10}, {'A', 'A'}, {'7', '7'}, {VK_OEM_1, vkNone}};
    for (const TKeyCase& K : Keys) {
        PostMessageW(Handle, WM_KEYDOWN, K.Key, 1);
        const std::vector<TWindowEvent> Events = Drain(Window);
        ASSERT_EQ(Events.size(), 1u) << "key " << K.Key;
        EXPECT_EQ(Events[0].Kind, weKeyPress);
        EXPECT_EQ(Events[0].Key, K.Expected) << "key " << K.Key;
    }
    // Alt+Enter typed faster than a frame: while its press is handled, Alt
    // reads as held though it is up again; not after the next poll.
    ASSERT_EQ(GetForegroundWindow(), Handle);
    PostMessageW(Handle, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    TWindowEvent Event;
    ASSERT_TRUE(Window.PollEvent(Event));
    EXPECT_EQ(Event.Kind, weKeyPress);
    EXPECT_EQ(Event.Key, vkReturn);
    EXPECT_TRUE(Window.KeyDown(vkMenu));
    EXPECT_FALSE(Window.KeyDown(vkShift));
    Drain(Window);
    EXPECT_FALSE(Window.KeyDown(vkMenu));

    PostMessageW(Handle, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(Saw(Drain(Window), weClick));

    InvalidateRect(Handle, nullptr, FALSE);
    EXPECT_TRUE(Saw(Drain(Window), weExpose));
    // Painted once: no second exposure for the same damage.
    EXPECT_FALSE(Saw(Drain(Window), weExpose));

    SetWindowPos(Handle, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Saw(Drain(Window), weResize));
    RECT Client;
    GetClientRect(Handle, &Client);
    EXPECT_EQ(Window.OutputSize(), (TSize{Client.right, Client.bottom}));

    const std::vector<std::uint32_t> Argb(32 * 32, 0xFF20C040);
    Window.SetIcon(Argb.data(), 32, 32, 32 * 4);
    EXPECT_NE(SendMessageW(Handle, WM_GETICON, ICON_BIG, 0), 0);
    Window.SetIcon(nullptr, 32, 32, 32 * 4); // ignored

    // The close button asks; the window stays until its owner lets it go.
    PostMessageW(Handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Saw(Drain(Window), weClose));
    EXPECT_TRUE(IsWindow(Handle));
    EXPECT_TRUE(Window.IsOpen());
}

TEST(Win32Window, TellsTheSystemsAutoRepeatFromAFreshPress) {
    TWindow Window(Options("Repeats", 320, 240));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Repeats");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);
    // Sent, not posted: straight to the procedure, so each lands in the
    // queue while the first press still waits there. Bit 30 of the message
    // says the key was already down.
    constexpr LPARAM Fresh = 1, Repeat = 1 | (LPARAM{1} << 30);
    SendMessageW(Handle, WM_KEYDOWN, 'A', Fresh);
    SendMessageW(Handle, WM_KEYDOWN, 'A', Repeat); // says nothing new
    SendMessageW(Handle, WM_KEYDOWN, 'B', Repeat); // no press of B waits
    SendMessageW(Handle, WM_KEYDOWN, 'A', Fresh);  // typed again
    const std::vector<TWindowEvent> Events = Drain(Window);
    std::vector<int> Keys;
    for (const TWindowEvent& E : Events)
        if (E.Kind == weKeyPress) Keys.push_back(E.Key);
    EXPECT_EQ(Keys, (std::vector<int>{'A', 'B', 'A'}));
}

TEST(Win32Window, MinimisedItHasNoOutputAndPresentingDoesNothing) {
    TWindow Window(Options("Minimised", 320, 240));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Minimised");
    ShowWindow(Handle, SW_MINIMIZE);
    Drain(Window);
    ASSERT_TRUE(IsIconic(Handle));
    EXPECT_EQ(Window.OutputSize(), (TSize{0, 0}));
    const std::vector<std::uint32_t> Pixels(1024 * 768, 0xFFFFFF);
    Window.Present(Pixels.data(), 4096, 1024, 768, {0, 0, 320, 240}, {});
    ShowWindow(Handle, SW_RESTORE);
    Drain(Window);
    EXPECT_EQ(Window.OutputSize(), (TSize{320, 240}));
}

TEST(Win32Window, GrownPastTheLimitItIsGivenASizeWithinIt) {
    // Borderless: no frame for the system to hold within the largest size
    // the window says it takes.
    TWindow Window(Options("Outgrown", 320, 240, true));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Outgrown");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);
    ASSERT_EQ(DpiOfWindow(Handle), 96u) << "the sizes below are points at 100 %";
    SetWindowPos(Handle, nullptr, 0, 0, MaxWindowSide + 100, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT Client;
    GetClientRect(Handle, &Client);
    ASSERT_EQ(Client.right, MaxWindowSide + 100) << "the system kept the window smaller";
    EXPECT_EQ(Window.OutputSize(), (TSize{0, 0})); // nothing is shown at that size
    Drain(Window);
    GetClientRect(Handle, &Client);
    EXPECT_EQ(Client.right, MaxWindowSide);
    EXPECT_EQ(Client.bottom, 200);
    EXPECT_EQ(Window.OutputSize(), (TSize{MaxWindowSide, 200}));
}

// Plays the system's size loop from inside the window's first frame, as
// Windows runs it inside the message loop while the border is dragged; the
// frames after it come while the loop runs, and the window closes after it.
// A plain picture goes over the whole client area whenever one is shown.
class TSizeLoopHandler : public TWindowHandler {
public:
    static constexpr long Picture = 0x33CC66;

    TSizeLoopHandler(TWindow& AWindow, HWND AHandle) : FWindow(AWindow), FHandle(AHandle) {}

    void Idle(bool& Done) override {
        Done = false;
        if (FInLoop) {
            Frame();
            return;
        }
        FInLoop = true;
        SizeLoop();
        FClosing = true;
    }
    void Paint() override { Show(); }
    void Resize() override { Show(); }
    bool Closed() const override { return FClosing; }

protected:
    TWindow& FWindow;
    HWND FHandle;
    bool FInLoop = false;

    virtual void SizeLoop() = 0;
    virtual void Frame() { Show(); }
    virtual void Show() { ShowPicture(); }
    void ShowPicture() {
        const TSize Size = FWindow.OutputSize();
        FWindow.Present(FPixels.data(), 64 * 4, 64, 48, {0, 0, Size.Width, Size.Height}, {});
    }

private:
    bool FClosing = false;
    std::vector<std::uint32_t> FPixels = std::vector<std::uint32_t>(64 * 48, Picture);
};

// The messages of a drag, and a message loop of its own in between.
class TDragHandler final : public TSizeLoopHandler {
public:
    using TSizeLoopHandler::TSizeLoopHandler;

    int PresentsOutsideTheDrag = 0; // during the drag's frame, but before or after the drag
    int PresentsInDrag = 0, FramesInDrag = 0;
    int FramesAfterDrag = 0;
    long ShownAtOnce = -1; // at the new size's far corner, as soon as the size changed

private:
    bool FDragging = false;

    void Frame() override {
        (FDragging ? FramesInDrag : FramesAfterDrag) += 1;
        Show();
    }
    void Show() override {
        if (!FInLoop) return;
        (FDragging ? PresentsInDrag : PresentsOutsideTheDrag) += 1;
        ShowPicture();
    }
    // Hands out the messages for up to Ms milliseconds, or until Enough.
    template <class TEnough>
    void Pump(ULONGLONG Ms, TEnough Enough) {
        const ULONGLONG Deadline = GetTickCount64() + Ms;
        MSG Message;
        while (!Enough() && GetTickCount64() < Deadline) {
            if (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&Message);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

    void SizeLoop() override {
        // Outside a drag a change of size waits in the queue for the loop.
        SetWindowPos(FHandle, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        SendMessageW(FHandle, WM_ENTERSIZEMOVE, 0, 0);
        FDragging = true;
        SetWindowPos(FHandle, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
        const TSize Size = FWindow.OutputSize();
        GdiFlush();
        ShownAtOnce = ShownColour(FHandle, Size.Width - 1, Size.Height - 1);
        // Frames come on the timer while the system's loop waits for the mouse.
        Pump(10000, [this] { return FramesInDrag >= 3; });
        SendMessageW(FHandle, WM_EXITSIZEMOVE, 0, 0);
        FDragging = false;
        SetWindowPos(FHandle, nullptr, 0, 0, 420, 320, SWP_NOMOVE | SWP_NOZORDER);
        Pump(200, [] { return false; });
    }
};

TEST(Win32Window, WhileTheBorderIsDraggedItPresentsAtOnceAndRunsFrames) {
    TWindow Window(Options("Dragged", 320, 240));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Dragged");
    ASSERT_NE(Handle, nullptr);
    TDragHandler Handler(Window, Handle);
    RunEventLoop(Window, Handler);
    EXPECT_EQ(Handler.PresentsOutsideTheDrag, 0) << "outside a drag the loop hands out the events";
    EXPECT_EQ(Handler.ShownAtOnce, TSizeLoopHandler::Picture)
        << "the new size is not shown at once";
    EXPECT_GE(Handler.PresentsInDrag, 1);
    EXPECT_GE(Handler.FramesInDrag, 3) << "no frames while the system's loop runs";
    EXPECT_EQ(Handler.FramesAfterDrag, 0) << "frames after the drag had ended";
    EXPECT_EQ(Window.RunningHandler(), nullptr);
}

// A drag in which the mouse never rests: size changes come one after another
// and the system's loop never gets to its timer. The frames must come with
// the size changes then, one each time a frame is due (every
// USER_TIMER_MINIMUM, 10 ms), counted over 200 ms of size messages.
class TFloodHandler final : public TSizeLoopHandler {
public:
    using TSizeLoopHandler::TSizeLoopHandler;

    static constexpr DWORD Slot = USER_TIMER_MINIMUM; // ms
    static constexpr int SlotsWanted = 20;            // 200 ms
    int Frames = 0, Messages = 0;
    int SlotsWithMessages = 0; // 10 ms slots of the drag in which a size message came
    DWORD DragMs = 0;

private:
    void Frame() override {
        ++Frames;
        Show();
    }

    void SizeLoop() override {
        SendMessageW(FHandle, WM_ENTERSIZEMOVE, 0, 0);
        const DWORD Start = timeGetTime();
        DWORD LastSlot = ~0u;
        // Until size messages have come in 20 slots (a busy machine may skip
        // some), for 10 s at the most.
        while (SlotsWithMessages < SlotsWanted && timeGetTime() - Start < 10000) {
            const int Step = Messages++ % 40;
            SetWindowPos(FHandle, nullptr, 0, 0, 400 + Step, 300 + Step,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            const DWORD At = (timeGetTime() - Start) / Slot;
            if (At != LastSlot) {
                LastSlot = At;
                ++SlotsWithMessages;
            }
        }
        DragMs = timeGetTime() - Start;
        SendMessageW(FHandle, WM_EXITSIZEMOVE, 0, 0);
    }
};

TEST(Win32Window, WhileTheMouseKeepsDraggingFramesComeWithTheSizeChanges) {
    TWindow Window(Options("Flooded", 320, 240));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Flooded");
    ASSERT_NE(Handle, nullptr);
    TFloodHandler Handler(Window, Handle);
    RunEventLoop(Window, Handler);
    ASSERT_EQ(Handler.SlotsWithMessages, TFloodHandler::SlotsWanted)
        << "size messages in only " << Handler.SlotsWithMessages << " slots in 10 s";
    // A frame is due in each slot that saw a size message: allow for the
    // slots a frame straddles, and no more than one frame a slot.
    EXPECT_GE(Handler.Frames, TFloodHandler::SlotsWanted / 2)
        << Handler.Messages << " size messages in " << Handler.DragMs << " ms";
    EXPECT_LE(static_cast<DWORD>(Handler.Frames), Handler.DragMs / TFloodHandler::Slot + 1)
        << Handler.Messages << " size messages in " << Handler.DragMs << " ms";
    std::printf("%d frames with %d size messages in %lu ms of a drag\n", Handler.Frames,
                Handler.Messages, static_cast<unsigned long>(Handler.DragMs));
}

void SendKey(WORD Key, bool Down) {
    INPUT Input{};
    Input.type = INPUT_KEYBOARD;
    Input.ki.wVk = Key;
    Input.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &Input, sizeof Input);
}

TEST(Win32Window, ReadsTheKeysOnlyWhileItIsTheForegroundWindow) {
    TWindow Behind(Options("Behind", 320, 240));
    TWindow Front(Options("Front", 320, 240));
    ASSERT_TRUE(Behind.IsOpen() && Front.IsOpen());
    SetForegroundWindow(HandleOf(L"Front"));
    Drain(Behind);
    Drain(Front);
    ASSERT_EQ(GetForegroundWindow(), HandleOf(L"Front")) << "the system gave the focus elsewhere";

    SendKey(VK_SPACE, true);
    Drain(Front);
    Drain(Behind);
    EXPECT_TRUE(Front.KeyDown(vkSpace));
    EXPECT_TRUE(Front.HasFocus());
    EXPECT_FALSE(Behind.KeyDown(vkSpace)) << "a key held for another window";
    EXPECT_FALSE(Behind.HasFocus());
    EXPECT_EQ(Behind.PadState(), TPadState{}); // pads too are only the focused window's
    SendKey(VK_SPACE, false);
    Drain(Front);
    EXPECT_FALSE(Front.KeyDown(vkSpace));
    EXPECT_FALSE(Front.KeyDown(vkNone));
}

TEST(Win32Window, FullscreenCoversTheMonitorAndGivesTheOldPlaceBack) {
    TWindow Window(Options("Fullscreen", 640, 480));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Fullscreen");
    RECT Before;
    GetWindowRect(Handle, &Before);

    Window.SetFullscreen(true);
    Drain(Window);
    EXPECT_TRUE(Window.IsFullscreen());
    EXPECT_EQ(Window.OutputSize(),
              (TSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    EXPECT_EQ(GetWindowLongPtrW(Handle, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);

    Window.SetFullscreen(false);
    Drain(Window);
    EXPECT_FALSE(Window.IsFullscreen());
    EXPECT_EQ(Window.OutputSize(), (TSize{640, 480}));
    RECT After;
    GetWindowRect(Handle, &After);
    EXPECT_EQ(After.left, Before.left);
    EXPECT_EQ(After.top, Before.top);
    EXPECT_EQ(GetWindowLongPtrW(Handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
}

} // namespace

namespace {

RECT WindowRectOf(HWND Window) {
    RECT Rect{};
    GetWindowRect(Window, &Rect);
    return Rect;
}

RECT MonitorRectOf(HWND Window) {
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &Monitor);
    return Monitor.rcMonitor;
}

std::string Describe(const RECT& R) {
    return std::to_string(R.left) + ", " + std::to_string(R.top) + " to " +
           std::to_string(R.right) + ", " + std::to_string(R.bottom);
}

// The window manager answering a request after the window has moved on: the
// window gets the other mode's place and size, as if from outside.
void LateAnswer(TWindow& Window, HWND Handle, const RECT& Rect) {
    SetWindowPos(Handle, nullptr, Rect.left, Rect.top, Rect.right - Rect.left,
                 Rect.bottom - Rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Drain(Window);
}

struct TLateCase {
    int Answers;
    bool Undone; // the window back in its mode after the answers
};

// Four late answers after a toggle are undone; a manager that answers a
// fifth time wins.
constexpr TLateCase LateCases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}};

} // namespace

TEST(Win32Window, UndoesFourLateAnswersOfTheWindowManagerAfterEachToggle) {
    TWindow Window(Options("Late answers", 640, 480));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Late answers");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);
    const RECT Windowed = WindowRectOf(Handle);
    const RECT Screen = MonitorRectOf(Handle);
    ASSERT_LT(Windowed.right - Windowed.left, Screen.right - Screen.left);
    const auto ExpectAt = [&](const RECT& Expected, const char* What) {
        const RECT Seen = WindowRectOf(Handle);
        EXPECT_TRUE(EqualRect(&Seen, &Expected))
            << What << ": at " << Describe(Seen) << ", not " << Describe(Expected);
    };

    for (const TLateCase& Case : LateCases) {
        SCOPED_TRACE(testing::Message() << Case.Answers << " late answers");
        // Gone fullscreen, the window is given its windowed size again.
        Window.SetFullscreen(true);
        Drain(Window);
        ExpectAt(Screen, "fullscreen");
        for (int I = 0; I < Case.Answers; ++I)
            LateAnswer(Window, Handle, Windowed);
        ExpectAt(Case.Undone ? Screen : Windowed, "fullscreen after the answers");
        EXPECT_TRUE(Window.IsFullscreen());
        Window.SetFullscreen(false);
        Drain(Window);
        ExpectAt(Windowed, "windowed again");

        // Back in a window, it is given the fullscreen size again.
        Window.SetFullscreen(true);
        Drain(Window);
        Window.SetFullscreen(false);
        Drain(Window);
        for (int I = 0; I < Case.Answers; ++I)
            LateAnswer(Window, Handle, Screen);
        ExpectAt(Case.Undone ? Windowed : Screen, "windowed after the answers");
        EXPECT_FALSE(Window.IsFullscreen());
        // A window left covering the monitor by the answers has no place of
        // its own to come back to: the one it had before still is.
        Window.SetFullscreen(true);
        Drain(Window);
        ExpectAt(Screen, "fullscreen once more");
        Window.SetFullscreen(false);
        Drain(Window);
        ExpectAt(Windowed, "windowed once more");
    }
}

TEST(Win32Window, AMaximisedWindowGoesFullscreenAndUndoesLateAnswersToo) {
    TWindow Window(Options("Maximised", 640, 480));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Maximised");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);
    const RECT Normal = WindowRectOf(Handle);
    const RECT Screen = MonitorRectOf(Handle);

    for (const TLateCase& Case : LateCases) {
        SCOPED_TRACE(testing::Message() << Case.Answers << " late answers");
        ShowWindow(Handle, SW_MAXIMIZE);
        Drain(Window);
        ASSERT_TRUE(IsZoomed(Handle));
        const RECT Maximised = WindowRectOf(Handle);
        // The popup covers the monitor, not the size it had before it was
        // maximised, and the manager's answers with the maximised size are
        // undone as a windowed size's are.
        Window.SetFullscreen(true);
        Drain(Window);
        RECT Seen = WindowRectOf(Handle);
        EXPECT_TRUE(EqualRect(&Seen, &Screen)) << "fullscreen at " << Describe(Seen);
        for (int I = 0; I < Case.Answers; ++I)
            LateAnswer(Window, Handle, Maximised);
        Seen = WindowRectOf(Handle);
        const RECT& Expected = Case.Undone ? Screen : Maximised;
        EXPECT_TRUE(EqualRect(&Seen, &Expected))
            << "fullscreen after the answers at " << Describe(Seen) << ", not "
            << Describe(Expected);
        // Back in a window, its place when restored is the one it had.
        Window.SetFullscreen(false);
        Drain(Window);
        EXPECT_EQ(GetWindowLongPtrW(Handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
        WINDOWPLACEMENT Placement{};
        Placement.length = sizeof Placement;
        GetWindowPlacement(Handle, &Placement);
        EXPECT_TRUE(EqualRect(&Placement.rcNormalPosition, &Normal))
            << "its place when restored is " << Describe(Placement.rcNormalPosition) << ", not "
            << Describe(Normal);
        ShowWindow(Handle, SW_RESTORE);
        Drain(Window);
        Seen = WindowRectOf(Handle);
        EXPECT_TRUE(EqualRect(&Seen, &Normal)) << "restored at " << Describe(Seen);
    }
}

namespace {

// What the system sends when the display or its work area has changed.
struct TChangeNote {
    const char* Name;
    UINT Message;
    WPARAM WParam;
};
constexpr TChangeNote ChangeNotes[] = {
    {"display change", WM_DISPLAYCHANGE, 32},
    {"work area change", WM_SETTINGCHANGE, SPI_SETWORKAREA},
};

} // namespace

// A window fitted to a small work area taking its asked size once the
// display has room, and one the player has sized keeping it, are seen in the
// end-to-end test display_grows: the display these tests share must not
// change under the others.
TEST(Win32Window, ANoteOfADisplayChangeMovesNoWindowThatGainsNoRoom) {
    const int ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Asked for more than the screen: fitted into the work area.
    TWindow Window(Options("Noted", 4 * ScreenHeight, 3 * ScreenHeight));
    ASSERT_TRUE(Window.IsOpen());
    HWND Handle = HandleOf(L"Noted");
    ASSERT_NE(Handle, nullptr);
    Drain(Window);
    const RECT Fitted = WindowRectOf(Handle);
    const TSize FittedSize = Window.OutputSize();
    ASSERT_LT(FittedSize.Height, ScreenHeight);
    const auto ExpectKept = [&](const TChangeNote& Note, const char* What) {
        const RECT Before = WindowRectOf(Handle);
        SendMessageW(Handle, Note.Message, Note.WParam,
                     Note.Message == WM_DISPLAYCHANGE ? MAKELPARAM(ScreenWidth, ScreenHeight) : 0);
        Drain(Window);
        const RECT After = WindowRectOf(Handle);
        EXPECT_TRUE(EqualRect(&After, &Before))
            << What << ": at " << Describe(After) << ", not " << Describe(Before);
    };

    for (const TChangeNote& Note : ChangeNotes) {
        SCOPED_TRACE(Note.Name);
        // Moved by the player at the size the work area gave it: no more
        // room than before, so not put back in the middle.
        SetWindowPos(Handle, nullptr, Fitted.left + 40, Fitted.top + 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        Drain(Window);
        ExpectKept(Note, "moved");
        EXPECT_EQ(Window.OutputSize(), FittedSize);
        // Sized by the player, maximised, fullscreen: the player's choice.
        SetWindowPos(Handle, nullptr, 0, 0, (Fitted.right - Fitted.left) / 2,
                     (Fitted.bottom - Fitted.top) / 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Drain(Window);
        ExpectKept(Note, "sized by the player");
        ShowWindow(Handle, SW_MAXIMIZE);
        Drain(Window);
        ASSERT_TRUE(IsZoomed(Handle));
        ExpectKept(Note, "maximised");
        ShowWindow(Handle, SW_RESTORE);
        Window.SetFullscreen(true);
        Drain(Window);
        ExpectKept(Note, "fullscreen");
        Window.SetFullscreen(false);
        SetWindowPos(Handle, nullptr, Fitted.left, Fitted.top, Fitted.right - Fitted.left,
                     Fitted.bottom - Fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
        Drain(Window);
    }
}

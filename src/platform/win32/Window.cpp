#include "platform/Window.h"

#include "platform/Backend.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/Pads.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/Win32.h"
#include "presentation/ChangedBands.h"

#include <algorithm>
#include <cmath>
#include <mmsystem.h>
#include <optional>

namespace {

constexpr wchar_t WindowClassName[] = L"GorvaldWindow";

// The virtual keys the game knows by name; our codes are the desktop's own.
int VirtualKeyFromWin32(WPARAM Key) {
    switch (Key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return static_cast<int>(Key);
    default:
        break;
    }
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9') || (Key >= VK_F1 && Key <= VK_F12))
        return static_cast<int>(Key);
    return vkNone;
}

// Shift, Ctrl and Alt held at a key message; GetKeyState answers as of the
// message, not of now. A system key message has Alt in its bit 29.
unsigned ModifiersOfKeyMessage(LPARAM LParam) {
    unsigned Held = 0;
    if (GetKeyState(VK_SHIFT) < 0) Held |= mdShift;
    if (GetKeyState(VK_CONTROL) < 0) Held |= mdControl;
    if (GetKeyState(VK_MENU) < 0 || (LParam & (1 << 29)) != 0) Held |= mdAlt;
    return Held;
}

// The monitor the window is on, or the nearest to it.
bool NearestMonitor(HWND Window, MONITORINFO& Monitor) {
    Monitor = {};
    Monitor.cbSize = sizeof Monitor;
    return GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &Monitor) != 0;
}

} // namespace

struct TNativeWindow {
    TNativeWindow(TEventQueue& AQueue, const TEventSource& ALoop) : Queue(AQueue), Loop(ALoop) {}

    HWND Window = nullptr;
    bool TimerRaised = false;
    // Where the window procedure puts what it sees: messages also arrive
    // outside ReadEvents (the system sends some straight to the procedure).
    TEventQueue& Queue;

    // While the border (or the caption) is dragged, Windows runs a loop of
    // its own inside ReadEvents until the mouse is let go, and no frame would
    // run: the running handler is called from the window procedure instead,
    // paint and size changes at once and a frame on each tick of a timer.
    // The timer's message comes only when no other is waiting, so while the
    // mouse keeps moving the frames come with the size changes instead.
    const TEventSource& Loop; // the TWindow itself
    bool InSizeMove = false;
    static constexpr UINT_PTR FrameTimer = 1;
    static constexpr DWORD FrameInterval = USER_TIMER_MINIMUM; // ms
    DWORD LastFrameAt = 0; // timeGetTime() at the drag's last frame

    // The composed window picture (FScreenBuffer): a DIB section of the
    // client size, remade only when that size changes. It keeps bars and
    // picture from frame to frame, so a frame stretches into it and sends to
    // the window only the bands of the picture that changed; all of it goes
    // again after anything that may have spoilt what the window shows.
    HDC ScreenDc = nullptr;
    HBITMAP ScreenBitmap = nullptr;
    HGDIOBJ ScreenOldBitmap = nullptr;
    int ScreenWidth = 0, ScreenHeight = 0;
    TRect ScreenDest; // where the picture lies in it
    TChangedBands Bands;
    bool ScreenSpoilt = true;

    HICON Icon = nullptr; // from SetWindowIcon; the class icon stays the resource's

    bool Fullscreen = false;
    LONG_PTR SavedStyle = 0, SavedExStyle = 0;
    WINDOWPLACEMENT SavedPlacement{};
    // A window manager (Wine's) can answer a toggle's requests late, after the
    // next toggle: the answer then gives the window the other mode's size. A
    // few such answers after each toggle are undone; a manager that keeps on
    // insisting wins.
    static constexpr UINT ModeCheck = WM_APP + 1;
    static constexpr int LateAnswersUndone = 4;
    int UndoesLeft = 0;
    bool ModeCheckPosted = false;

    std::optional<TXInputPads> Pads;
    // The DPI of the window's monitor, as the system last said (96 at 100 %).
    UINT Dpi = 96;

    // The client size asked for, in points, and the one the window was given
    // where the work area had no room for it (none while it has the asked
    // size). A monitor can be smaller for a while than the screen turns out
    // to be (Wine has stand-ins of 1024 x 768 for a display it cannot ask):
    // when the system says the display or its work area changed, a window
    // still at its fitted size is fitted again, and takes the asked size
    // where there is room now. One the player has sized, maximised or made
    // fullscreen keeps its size.
    TSize Asked;
    TSize Fitted;
    // Not every change comes with a note: under Wine 8 neither the X
    // screen's new size nor the desktop's first reading of the display sends
    // one. A window still at its fitted size looks at its work area once a
    // second.
    RECT FittedWork{};
    ULONGLONG WorkLookedAt = 0;

    // The handler to call straight from the window procedure, or nullptr to
    // queue the event as usual.
    TWindowHandler* HandlerInSizeMove() const {
        TWindowHandler* Handler = InSizeMove ? Loop.RunningHandler() : nullptr;
        return Handler && !Handler->Closed() ? Handler : nullptr;
    }

    bool FrameDue() const { return timeGetTime() - LastFrameAt >= FrameInterval; }

    void RunFrame(TWindowHandler& Handler) {
        LastFrameAt = timeGetTime();
        bool Done = true;
        Handler.Idle(Done);
    }

    bool InClientArea() const {
        POINT Cursor;
        RECT Client;
        if (!GetCursorPos(&Cursor) || !ScreenToClient(Window, &Cursor) ||
            !GetClientRect(Window, &Client))
            return false;
        return PtInRect(&Client, Cursor) != 0;
    }

    bool ResizeScreenBuffer(int Width, int Height) {
        if (ScreenBitmap && Width == ScreenWidth && Height == ScreenHeight) return true;
        if (ScreenBitmap) {
            SelectObject(ScreenDc, ScreenOldBitmap);
            DeleteObject(ScreenBitmap);
            ScreenBitmap = nullptr;
            ScreenWidth = ScreenHeight = 0;
        }
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = -Height; // top-down
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        void* Bits = nullptr;
        ScreenBitmap = CreateDIBSection(ScreenDc, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        if (!ScreenBitmap) return false;
        ScreenOldBitmap = SelectObject(ScreenDc, ScreenBitmap);
        ScreenWidth = Width;
        ScreenHeight = Height;
        ScreenSpoilt = true; // black as made
        return true;
    }

    // Whether the window has the size the other mode gives it: fullscreen
    // but not covering its monitor, or windowed (not maximised) and covering it.
    bool OutOfMode() const {
        RECT Rect;
        MONITORINFO Monitor;
        if (IsIconic(Window) || IsZoomed(Window) || !GetWindowRect(Window, &Rect) ||
            !NearestMonitor(Window, Monitor))
            return false;
        const RECT& Screen = Monitor.rcMonitor;
        if (Fullscreen) return !EqualRect(&Rect, &Screen);
        return CoversMonitor(Rect, Monitor);
    }
    static bool CoversMonitor(const RECT& Rect, const MONITORINFO& Monitor) {
        const RECT& Screen = Monitor.rcMonitor;
        return Rect.right - Rect.left >= Screen.right - Screen.left &&
               Rect.bottom - Rect.top >= Screen.bottom - Screen.top;
    }
    // Gives the window the place and size of its mode again.
    void ApplyMode() {
        if (Fullscreen) {
            MONITORINFO Monitor;
            if (!NearestMonitor(Window, Monitor)) return;
            const RECT& Screen = Monitor.rcMonitor;
            SetWindowPos(Window, HWND_TOP, Screen.left, Screen.top, Screen.right - Screen.left,
                         Screen.bottom - Screen.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        } else {
            // The frame first: placed before it, a window that was maximised
            // keeps the maximised corner as its place when restored.
            SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                             SWP_FRAMECHANGED);
            SetWindowPlacement(Window, &SavedPlacement);
        }
    }

    // The asked client size scaled by the monitor's DPI, shrunk keeping its
    // shape where the work area is too small, the window centred on it.
    // Fitted again, it stays where it is if its size would not change.
    void FitToWorkArea(bool Again = false) {
        const DWORD Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
        const DWORD ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE));
        const UINT Dpi = DpiOfWindow(Window);
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof Monitor;
        GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor);
        const RECT& Work = Monitor.rcWork;
        double ClientW = std::max(1, Asked.Width) * (Dpi / 96.0);
        double ClientH = std::max(1, Asked.Height) * (Dpi / 96.0);
        const RECT Frame = WindowRectForClient({0, 0, 0, 0}, Style, ExStyle, Dpi);
        const double RoomW = (Work.right - Work.left) - (Frame.right - Frame.left);
        const double RoomH = (Work.bottom - Work.top) - (Frame.bottom - Frame.top);
        const double Shrink = std::min({1.0, RoomW / ClientW, RoomH / ClientH});
        if (Shrink > 0 && Shrink < 1) {
            ClientW *= Shrink;
            ClientH *= Shrink;
        }
        const RECT Client{0, 0, static_cast<LONG>(std::lround(ClientW)),
                          static_cast<LONG>(std::lround(ClientH))};
        const RECT Outer = WindowRectForClient(Client, Style, ExStyle, Dpi);
        const int OuterW = Outer.right - Outer.left;
        const int OuterH = Outer.bottom - Outer.top;
        const int Left = Work.left + ((Work.right - Work.left) - OuterW) / 2;
        const int Top = Work.top + ((Work.bottom - Work.top) - OuterH) / 2;
        const TSize Size{Client.right, Client.bottom};
        const TSize Before = Fitted;
        Fitted = Shrink > 0 && Shrink < 1 ? Size : TSize{};
        FittedWork = Work;
        if (Again && Size == Before) return;
        SetWindowPos(Window, nullptr, Left, Top, OuterW, OuterH, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Fits the window again if it still has the size the work area gave it.
    // A change that gives it no other size moves nothing.
    void Refit() {
        RECT Client;
        if (Fitted == TSize{} || Fullscreen || InSizeMove || IsZoomed(Window) || IsIconic(Window) ||
            !GetClientRect(Window, &Client) ||
            TSize{Client.right - Client.left, Client.bottom - Client.top} != Fitted)
            return;
        FitToWorkArea(true);
    }
    void LookAtWorkArea() {
        if (Fitted == TSize{} || GetTickCount64() - WorkLookedAt < 1000) return;
        WorkLookedAt = GetTickCount64();
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof Monitor;
        if (GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &Monitor) &&
            !EqualRect(&Monitor.rcWork, &FittedWork))
            Refit();
    }

    LRESULT Handle(UINT Message, WPARAM WParam, LPARAM LParam);
    static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
};

LRESULT CALLBACK TNativeWindow::Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        auto* Create = reinterpret_cast<CREATESTRUCTW*>(LParam);
        SetWindowLongPtrW(Window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
    }
    auto* Self = reinterpret_cast<TNativeWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (!Self || !Self->Window) {
        // Still being created: only the size sums matter yet.
        if (Self && Message == WM_SIZE) Self->Queue.Push({weResize});
        return DefWindowProcW(Window, Message, WParam, LParam);
    }
    return Self->Handle(Message, WParam, LParam);
}

LRESULT TNativeWindow::Handle(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_WINDOWPOSCHANGED:
        if (UndoesLeft > 0 && !ModeCheckPosted && !InSizeMove && OutOfMode())
            ModeCheckPosted = PostMessageW(Window, ModeCheck, 0, 0) != 0;
        break; // its default sends WM_SIZE and WM_MOVE
    case ModeCheck:
        ModeCheckPosted = false;
        if (UndoesLeft > 0 && !InSizeMove && OutOfMode()) {
            --UndoesLeft;
            ApplyMode();
        }
        return 0;
    case WM_CLOSE: // the owner decides; the window goes with the TWindow
        Queue.Push({weClose});
        return 0;
    case WM_ENDSESSION: // the session ends: so does the program, as if asked to
        if (WParam) Queue.Push({weQuit});
        return 0;
    case WM_ERASEBKGND: // the presented picture covers the whole client area
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        BeginPaint(Window, &Paint);
        EndPaint(Window, &Paint);
        ScreenSpoilt = true;
        if (TWindowHandler* Handler = HandlerInSizeMove())
            Handler->Paint();
        else
            Queue.Push({weExpose});
        return 0;
    }
    case WM_SIZE: // restored from an icon too
        ScreenSpoilt = true;
        if (TWindowHandler* Handler = HandlerInSizeMove()) {
            if (FrameDue())
                RunFrame(*Handler); // presents at the new size too
            else
                Handler->Resize();
        } else {
            Queue.Push({weResize});
        }
        return 0;
    case WM_MOVE:
        if (TWindowHandler* Handler = HandlerInSizeMove(); Handler && FrameDue())
            RunFrame(*Handler);
        return 0;
    case WM_ENTERSIZEMOVE:
        InSizeMove = true;
        LastFrameAt = timeGetTime();
        if (Loop.RunningHandler()) SetTimer(Window, FrameTimer, FrameInterval, nullptr);
        return 0;
    case WM_EXITSIZEMOVE:
        InSizeMove = false;
        KillTimer(Window, FrameTimer);
        return 0;
    case WM_TIMER:
        if (WParam != FrameTimer) break;
        if (TWindowHandler* Handler = HandlerInSizeMove(); Handler && FrameDue())
            RunFrame(*Handler);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Bit 30: the key was down before, so this is the system's repeat.
        Queue.Push({weKeyPress, VirtualKeyFromWin32(WParam)}, ModifiersOfKeyMessage(LParam),
                   (LParam & (1 << 30)) != 0);
        // Alt+F4 and the system menu's keys still go to the system.
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Several presses and releases can come between two frames: the
        // release says a next press is no repeat.
        if (VirtualKeyFromWin32(WParam) != vkNone)
            Queue.Push({weKeyRelease, VirtualKeyFromWin32(WParam)});
        break;
    case WM_SYSCHAR:
        if (WParam == VK_RETURN) return 0; // Alt+Enter is ours: no beep
        break;
    case WM_SYSCOMMAND:
        // Alt or F10 alone would enter the menu loop, which holds the message
        // loop (and so the game) until the next key. Alt+Space still opens
        // the system menu.
        if ((WParam & 0xFFF0) == SC_KEYMENU && LParam == 0) return 0;
        break;
    case WM_GETMINMAXINFO: {
        auto& Limits = *reinterpret_cast<MINMAXINFO*>(LParam);
        Limits.ptMaxTrackSize.x = std::min<LONG>(Limits.ptMaxTrackSize.x, MaxWindowSide);
        Limits.ptMaxTrackSize.y = std::min<LONG>(Limits.ptMaxTrackSize.y, MaxWindowSide);
        return 0;
    }
    case WM_LBUTTONUP:
        Queue.Push({weClick});
        return 0;
    case WM_SETCURSOR:
        if (Fullscreen && LOWORD(LParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_DISPLAYCHANGE:
        Refit();
        break;
    case WM_SETTINGCHANGE:
        if (WParam == SPI_SETWORKAREA) Refit();
        break;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: take the size the system
        // suggests, which keeps the client area's size in points.
        Dpi = HIWORD(WParam);
        if (Fullscreen) break;
        const RECT& Suggested = *reinterpret_cast<const RECT*>(LParam);
        SetWindowPos(Window, nullptr, Suggested.left, Suggested.top,
                     Suggested.right - Suggested.left, Suggested.bottom - Suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

namespace Backend {

TNativeWindow* OpenWindow(const TWindowOptions& AOptions, TEventQueue& Queue,
                          const TEventSource& Loop) {
    auto* Native = new TNativeWindow(Queue, Loop);
    TNativeWindow& I = *Native;
    BecomeDpiAware();
    I.TimerRaised = timeBeginPeriod(1) == TIMERR_NOERROR;
    HINSTANCE Program = GetModuleHandleW(nullptr);

    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    // Not redrawn whole on every change of size (CS_HREDRAW, CS_VREDRAW): the
    // size change presents the whole picture itself, and a window whose
    // client area is thrown away at each step of a drag shows black between
    // the steps (under Wine, most of the time the border keeps moving).
    Class.style = 0;
    Class.lpfnWndProc = &TNativeWindow::Procedure;
    Class.hInstance = Program;
    Class.hIcon = LoadIconW(Program, MAKEINTRESOURCEW(IDI_GORVALD));
    Class.hIconSm = static_cast<HICON>(LoadImageW(Program, MAKEINTRESOURCEW(IDI_GORVALD),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), 0));
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Class.lpszClassName = WindowClassName;
    // A second window finds the class already there.
    if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        CloseWindow(Native);
        return nullptr;
    }

    DWORD Style = AOptions.Borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    if (!AOptions.Resizable && !AOptions.Borderless) Style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    DWORD ExStyle = 0;
    if (AOptions.AlwaysOnTop) ExStyle |= WS_EX_TOPMOST;
    if (AOptions.SkipTaskbar) ExStyle |= WS_EX_TOOLWINDOW;

    I.ScreenDc = CreateCompatibleDC(nullptr);
    if (!I.ScreenDc) {
        CloseWindow(Native);
        return nullptr;
    }

    // Made hidden first, so its monitor's DPI can size it before it shows.
    const std::wstring Title = WideFromUtf8(AOptions.Title ? AOptions.Title : "");
    HWND Window = CreateWindowExW(ExStyle, WindowClassName, Title.c_str(), Style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, AOptions.Width, AOptions.Height, nullptr, nullptr,
                                  Program, &I);
    if (!Window) {
        CloseWindow(Native);
        return nullptr;
    }

    I.Window = Window;
    I.Dpi = DpiOfWindow(Window);
    // Sized in points for its monitor's DPI before it shows.
    I.Asked = {AOptions.Width, AOptions.Height};
    I.FitToWorkArea();
    if (AOptions.GamePads) I.Pads.emplace();
    ShowWindow(Window, SW_SHOWNORMAL);
    SetForegroundWindow(Window);
    UpdateWindow(Window);
    return Native;
}

void CloseWindow(TNativeWindow* Native) {
    if (!Native) return;
    TNativeWindow& I = *Native;
    if (I.Window) {
        HWND Window = I.Window;
        I.Window = nullptr; // the procedure hands the last messages to the system
        DestroyWindow(Window);
    }
    if (I.ScreenBitmap) {
        SelectObject(I.ScreenDc, I.ScreenOldBitmap);
        DeleteObject(I.ScreenBitmap);
    }
    if (I.ScreenDc) DeleteDC(I.ScreenDc);
    if (I.Icon) DestroyIcon(I.Icon);
    if (I.TimerRaised) timeEndPeriod(1);
    delete Native;
}

const char* LastError() {
    // One line for the message the program prints; the code says the rest.
    return "the window system refused the window (see GetLastError)";
}

void SetWindowIcon(TNativeWindow& I, const std::uint32_t* Argb, int Width, int Height, int Stride) {
    // A 32-bit DIB's BGRA bytes are the ARGB words as they lie in memory.
    BITMAPV5HEADER Header{};
    Header.bV5Size = sizeof Header;
    Header.bV5Width = Width;
    Header.bV5Height = -Height;
    Header.bV5Planes = 1;
    Header.bV5BitCount = 32;
    Header.bV5Compression = BI_BITFIELDS;
    Header.bV5RedMask = 0x00FF0000;
    Header.bV5GreenMask = 0x0000FF00;
    Header.bV5BlueMask = 0x000000FF;
    Header.bV5AlphaMask = 0xFF000000;
    void* Bits = nullptr;
    HDC Screen = GetDC(nullptr);
    HBITMAP Color = CreateDIBSection(Screen, reinterpret_cast<BITMAPINFO*>(&Header), DIB_RGB_COLORS,
                                     &Bits, nullptr, 0);
    ReleaseDC(nullptr, Screen);
    if (!Color) return;
    for (int Y = 0; Y < Height; ++Y)
        std::copy_n(reinterpret_cast<const std::uint8_t*>(Argb) +
                        static_cast<std::ptrdiff_t>(Y) * Stride,
                    static_cast<std::size_t>(Width) * 4,
                    static_cast<std::uint8_t*>(Bits) + static_cast<std::ptrdiff_t>(Y) * Width * 4);
    HBITMAP Mask = CreateBitmap(Width, Height, 1, 1, nullptr); // unused beside the alpha
    ICONINFO Info{};
    Info.fIcon = TRUE;
    Info.hbmMask = Mask;
    Info.hbmColor = Color;
    HICON Icon = Mask ? CreateIconIndirect(&Info) : nullptr;
    if (Mask) DeleteObject(Mask);
    DeleteObject(Color);
    if (!Icon) return;
    SendMessageW(I.Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon));
    SendMessageW(I.Window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icon));
    if (I.Icon) DestroyIcon(I.Icon);
    I.Icon = Icon;
}

void ReadEvents(TNativeWindow& Window) {
    Window.LookAtWorkArea();
    MSG Message;
    while (Window.Queue.Empty()) {
        if (!PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) return;
        if (Message.message == WM_QUIT) { // the program is asked to end
            Window.Queue.Push({weQuit});
            continue;
        }
        // Messages of other windows (the splash's last ones) go to their
        // own procedures; only ours fill the queue.
        DispatchMessageW(&Message);
    }
}

void WaitForEvents(TNativeWindow&) {
    WaitMessage();
}

bool ConnectionLost(TNativeWindow&) {
    return false; // the system ends the program first
}

bool HasFocus(TNativeWindow& Window) {
    // The foreground thread's active and focus windows, in one question to
    // the system (under Wine each question is a round trip to its server,
    // and every key read asks this).
    GUITHREADINFO Foreground{};
    Foreground.cbSize = sizeof Foreground;
    return GetGUIThreadInfo(0, &Foreground) && Foreground.hwndActive == Window.Window &&
           Foreground.hwndFocus == Window.Window;
}

bool KeyHeld(TNativeWindow&, int VirtualKey) {
    if (VirtualKey <= vkNone || VirtualKey > 0xFE) return false;
    // Down now, and its press has come through our message queue: the
    // system's state runs ahead of the queue, and a press seen before its key
    // message would be handled twice over (Alt+Enter would start a game
    // before the window saw the chord).
    return (GetAsyncKeyState(VirtualKey) & 0x8000) != 0 && (GetKeyState(VirtualKey) & 0x8000) != 0;
}

TPadState PadsHeld(TNativeWindow& Window) {
    return Window.Pads ? Window.Pads->State(GetTickCount64()) : TPadState{};
}

TSize WindowSize(TNativeWindow& Window) {
    const TSize Pixels = OutputSize(Window);
    const int Dpi = static_cast<int>(Window.Dpi);
    return {MulDiv(Pixels.Width, 96, Dpi), MulDiv(Pixels.Height, 96, Dpi)};
}

void SetWindowSize(TNativeWindow& Window, TSize Points) {
    const UINT Dpi = Window.Dpi;
    const RECT Client{0, 0, MulDiv(Points.Width, static_cast<int>(Dpi), 96),
                      MulDiv(Points.Height, static_cast<int>(Dpi), 96)};
    const RECT Outer =
        WindowRectForClient(Client, static_cast<DWORD>(GetWindowLongPtrW(Window.Window, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongPtrW(Window.Window, GWL_EXSTYLE)), Dpi);
    SetWindowPos(Window.Window, nullptr, 0, 0, Outer.right - Outer.left, Outer.bottom - Outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TSize OutputSize(TNativeWindow& Window) {
    RECT Client;
    if (IsIconic(Window.Window) || !GetClientRect(Window.Window, &Client)) return {};
    return {Client.right - Client.left, Client.bottom - Client.top};
}

bool Visible(TNativeWindow& Window) {
    return !IsIconic(Window.Window);
}

void Present(TNativeWindow& I, const std::uint32_t* Pixels, int Stride, int Width, int Height,
             const TRect& Dest, const TPictureChanges& Changes) {
    const TSize Client = OutputSize(I);
    if (Client.Width <= 0 || Client.Height <= 0 ||
        !I.ResizeScreenBuffer(Client.Width, Client.Height)) {
        I.ScreenSpoilt = true; // this picture's changes are not shown
        return;
    }
    const bool Whole = I.ScreenSpoilt || Dest != I.ScreenDest;
    if (Whole) I.Bands.Forget();
    const std::span<const TRect> Bands = I.Bands.Find(Pixels, Stride, Width, Height, Changes);
    if (Bands.empty()) return; // the same picture again: nothing to send
    HDC WindowDc = GetDC(I.Window);
    if (!WindowDc) {
        I.ScreenSpoilt = true;
        return;
    }
    I.ScreenSpoilt = false;
    I.ScreenDest = Dest;
    if (Whole) {
        // Bars and picture are composed off screen, so the black never flashes.
        const RECT Client{0, 0, I.ScreenWidth, I.ScreenHeight};
        FillRect(I.ScreenDc, &Client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    SetStretchBltMode(I.ScreenDc, COLORONCOLOR); // nearest pixel, rows dropped or repeated
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Stride / 4; // rows Stride bytes apart; Width of them shown
    Info.bmiHeader.biHeight = -Height;   // top-down, as the canvas lays them out
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    const bool Straight = Dest.Width() == Width && Dest.Height() == Height;
    for (const TRect& Band : Bands) {
        // The part of the screen buffer showing the band. Scaled, every pixel
        // is stretched as the whole picture places it, only inside that part:
        // a band stretched alone would spread its rows over other places. The
        // part reaches a pixel beyond the band's scaled edges whichever way
        // the system rounds them.
        RECT Part{Dest.Left + Band.Left, Dest.Top + Band.Top, Dest.Left + Band.Right,
                  Dest.Top + Band.Bottom};
        if (Straight) { // the band's rows alone, as a picture of their own
            BITMAPINFO Rows = Info;
            Rows.bmiHeader.biHeight = -Band.Height();
            StretchDIBits(I.ScreenDc, Part.left, Part.top, Band.Width(), Band.Height(), Band.Left,
                          0, Band.Width(), Band.Height(),
                          reinterpret_cast<const std::uint8_t*>(Pixels) +
                              static_cast<std::ptrdiff_t>(Band.Top) * Stride,
                          &Rows, DIB_RGB_COLORS, SRCCOPY);
        } else {
            const auto Scaled = [](int At, int Size, int DestSize, bool Up) {
                const std::int64_t Product = static_cast<std::int64_t>(At) * DestSize;
                return static_cast<int>(Up ? (Product + Size - 1) / Size + 1 : Product / Size - 1);
            };
            Part = {
                std::max(Dest.Left + Scaled(Band.Left, Width, Dest.Width(), false), Dest.Left),
                std::max(Dest.Top + Scaled(Band.Top, Height, Dest.Height(), false), Dest.Top),
                std::min(Dest.Left + Scaled(Band.Right, Width, Dest.Width(), true), Dest.Right),
                std::min(Dest.Top + Scaled(Band.Bottom, Height, Dest.Height(), true), Dest.Bottom)};
            IntersectClipRect(I.ScreenDc, Part.left, Part.top, Part.right, Part.bottom);
            StretchDIBits(I.ScreenDc, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), 0, 0, Width,
                          Height, Pixels, &Info, DIB_RGB_COLORS, SRCCOPY);
            SelectClipRgn(I.ScreenDc, nullptr);
        }
        if (!Whole)
            BitBlt(WindowDc, Part.left, Part.top, Part.right - Part.left, Part.bottom - Part.top,
                   I.ScreenDc, Part.left, Part.top, SRCCOPY);
    }
    if (Whole) BitBlt(WindowDc, 0, 0, I.ScreenWidth, I.ScreenHeight, I.ScreenDc, 0, 0, SRCCOPY);
    ReleaseDC(I.Window, WindowDc);
}

void SetFullscreen(TNativeWindow& I, bool On) {
    if (On == I.Fullscreen) return;
    if (On) {
        MONITORINFO Monitor;
        WINDOWPLACEMENT Placement{};
        Placement.length = sizeof Placement;
        if (!GetWindowPlacement(I.Window, &Placement) || !NearestMonitor(I.Window, Monitor)) return;
        // A window that covers the monitor has been given the last
        // fullscreen size by a late answer: no place to come back to, the one
        // saved before still is.
        if (!TNativeWindow::CoversMonitor(Placement.rcNormalPosition, Monitor) ||
            I.SavedPlacement.length == 0)
            I.SavedPlacement = Placement;
        I.SavedStyle = GetWindowLongPtrW(I.Window, GWL_STYLE);
        I.SavedExStyle = GetWindowLongPtrW(I.Window, GWL_EXSTYLE);
        I.Fullscreen = true;
        // A borderless popup over the whole monitor at its own resolution;
        // not maximised, or the system keeps it at its restored size.
        SetWindowLongPtrW(I.Window, GWL_STYLE,
                          (I.SavedStyle & ~(WS_OVERLAPPEDWINDOW | WS_MAXIMIZE)) | WS_POPUP);
        SetWindowLongPtrW(I.Window, GWL_EXSTYLE,
                          I.SavedExStyle & ~(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
        I.ApplyMode();
        if (I.InClientArea()) SetCursor(nullptr);
    } else {
        I.Fullscreen = false;
        SetWindowLongPtrW(I.Window, GWL_STYLE,
                          I.SavedStyle & ~WS_MAXIMIZE); // the placement maximises
        SetWindowLongPtrW(I.Window, GWL_EXSTYLE, I.SavedExStyle);
        I.ApplyMode();
        if (I.InClientArea()) SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    }
    I.UndoesLeft = TNativeWindow::LateAnswersUndone;
    I.ScreenSpoilt = true;
}

bool IsFullscreen(TNativeWindow& Window) {
    return Window.Fullscreen;
}

} // namespace Backend

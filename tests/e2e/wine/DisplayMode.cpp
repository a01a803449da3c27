// Changes the display and the game's window under the running game, for the
// end-to-end tests under Wine. Run in the game's desktop, it takes steps:
//
//   mode=WxH     sets the display to W x H (the system then tells every window)
//   client=WxH   gives the game's main window a client area of W x H, as the
//                player dragging its border would
//   first        gives it back the client area it had when this program began
//   missed=WxH   sets the display to W x H while the game's thread is held long
//                enough for the system to count it hung, so that the note of
//                the change passes it by, and waits up to 10 s for its
//                client area to change
//
// and prints the window's client area at the start and after each step, once
// the window has handled what the step sent it:
//
//   start 988x741
//   mode=1280x1024 1024x768
//
// or a line starting "error:". Its exit status is not what the tests read:
// started through Wine's explorer, nobody waits for it.
//
//   DisplayMode.exe STEP...
#include <cstdio>
#include <cstring>
#include <windows.h>

namespace {

struct TSizeArg {
    int Width = 0, Height = 0;
};

bool ParseSize(const char* Text, TSizeArg& Size) {
    return std::sscanf(Text, "%dx%d", &Size.Width, &Size.Height) == 2 && Size.Width > 0 &&
           Size.Height > 0;
}

SIZE ClientOf(HWND Window) {
    RECT Client{};
    GetClientRect(Window, &Client);
    return {Client.right - Client.left, Client.bottom - Client.top};
}

int Error(const char* What, const char* Step) {
    std::printf("error: %s%s%s (%lu)\n", What, Step ? ": " : "", Step ? Step : "", GetLastError());
    std::fflush(stdout);
    return 1;
}

bool SetClient(HWND Window, SIZE Size) {
    RECT Outer;
    if (!GetWindowRect(Window, &Outer)) return false;
    const SIZE Now = ClientOf(Window);
    return SetWindowPos(Window, nullptr, 0, 0, Outer.right - Outer.left + Size.cx - Now.cx,
                        Outer.bottom - Outer.top + Size.cy - Now.cy,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool SetMode(TSizeArg Size) {
    DEVMODEW Mode{};
    Mode.dmSize = sizeof Mode;
    Mode.dmPelsWidth = static_cast<DWORD>(Size.Width);
    Mode.dmPelsHeight = static_cast<DWORD>(Size.Height);
    Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsExW(nullptr, &Mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

// The display changed while the window's thread is held: a window that has
// not looked for messages for 5 s counts as hung, and the note of the change
// (sent with SMTO_ABORTIFHUNG) does not wait for it.
bool SetModeUnnoticed(HWND Window, TSizeArg Size) {
    HANDLE Thread =
        OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(Window, nullptr));
    if (!Thread || SuspendThread(Thread) == static_cast<DWORD>(-1)) return false;
    const ULONGLONG Deadline = GetTickCount64() + 30000;
    while (!IsHungAppWindow(Window) && GetTickCount64() < Deadline)
        Sleep(100);
    const bool Done = IsHungAppWindow(Window) && SetMode(Size);
    ResumeThread(Thread);
    CloseHandle(Thread);
    return Done;
}

// Waits up to 10 s for the window's client area to be other than Before.
void WaitForOtherClient(HWND Window, SIZE Before) {
    const ULONGLONG Deadline = GetTickCount64() + 10000;
    for (SIZE Now = ClientOf(Window);
         Now.cx == Before.cx && Now.cy == Before.cy && GetTickCount64() < Deadline;
         Now = ClientOf(Window))
        Sleep(50);
}

} // namespace

int main(int Argc, char** Argv) {
    HWND Game = FindWindowW(L"GorvaldWindow", L"Gorvald");
    if (!Game || !IsWindowVisible(Game))
        return Error("no visible window of the game in this desktop", nullptr);
    const SIZE First = ClientOf(Game);
    std::printf("start %ldx%ld\n", First.cx, First.cy);
    for (int I = 1; I < Argc; ++I) {
        const char* Step = Argv[I];
        TSizeArg Size;
        bool Done = false;
        if (std::strncmp(Step, "mode=", 5) == 0 && ParseSize(Step + 5, Size))
            Done = SetMode(Size);
        else if (std::strncmp(Step, "client=", 7) == 0 && ParseSize(Step + 7, Size))
            Done = SetClient(Game, {Size.Width, Size.Height});
        else if (std::strcmp(Step, "first") == 0)
            Done = SetClient(Game, First);
        else if (std::strncmp(Step, "missed=", 7) == 0 && ParseSize(Step + 7, Size)) {
            const SIZE Before = ClientOf(Game);
            Done = SetModeUnnoticed(Game, Size);
            if (Done) WaitForOtherClient(Game, Before);
        } else
            return Error("not a step", Step);
        if (!Done) return Error("the system refused the step", Step);
        // What the step sent the game (a display change goes to every window)
        // came before this message, and a thread handles the messages sent
        // to it in order: once this one is answered, so were those, however
        // long a busy machine took.
        DWORD_PTR Answer = 0;
        if (!SendMessageTimeoutW(Game, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &Answer))
            return Error("the game's window did not answer within 60 s", Step);
        const SIZE Client = ClientOf(Game);
        std::printf("%s %ldx%ld\n", Step, Client.cx, Client.cy);
        std::fflush(stdout);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

/*
 * Each call looks up a newer user32 function by name and takes an older route when the lookup
 * gives null, so no newer name becomes a load-time import. Nothing is cached between calls.
 */
#include "platform/win32/Dpi.h"

namespace {

template <class TFunction>
TFunction User32Function(const char* Name) {
    // This takes no reference on the module, so there is nothing to free.
    HMODULE User32 = GetModuleHandleW(L"user32.dll");
    return User32
               ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(User32, Name)))
               : nullptr;
}

} // namespace

void BecomeDpiAware() {
    using TSetContext = BOOL(WINAPI*)(HANDLE);
    if (auto SetContext = User32Function<TSetContext>("SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        SetContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
        return;
    }
    using TSetAware = BOOL(WINAPI*)();
    if (auto SetAware = User32Function<TSetAware>("SetProcessDPIAware")) SetAware();
}

UINT DpiOfWindow(HWND Window) {
    using TGetDpi = UINT(WINAPI*)(HWND);
    if (auto GetDpi = User32Function<TGetDpi>("GetDpiForWindow"))
        if (const UINT Dpi = GetDpi(Window); Dpi > 0) return Dpi;
    HDC Screen = GetDC(nullptr);
    const int Dpi = Screen ? GetDeviceCaps(Screen, LOGPIXELSX) : 96;
    if (Screen) ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? static_cast<UINT>(Dpi) : 96;
}

RECT WindowRectForClient(const RECT& Client, DWORD Style, DWORD ExStyle, UINT Dpi) {
    RECT Rect = Client;
    using TAdjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (auto Adjust = User32Function<TAdjust>("AdjustWindowRectExForDpi")) {
        if (Adjust(&Rect, Style, FALSE, ExStyle, Dpi)) return Rect;
        // Starts again from Client, so nothing of the failed attempt is added twice.
        Rect = Client;
    }
    // Dpi has no part here; FALSE means no menu bar is allowed for.
    AdjustWindowRectEx(&Rect, Style, FALSE, ExStyle);
    return Rect;
}

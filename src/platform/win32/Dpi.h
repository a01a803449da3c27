// Per-monitor DPI awareness and the DPI of a window, through the functions of
// Windows 10 where they exist (found at run time, so the program still starts
// on a system without them) and the system-wide figure otherwise.
#pragma once

#include "platform/win32/Win32.h"

// Makes the process per-monitor DPI aware (version 2) unless its manifest
// already did; later calls change nothing.
void BecomeDpiAware();

// The DPI of the monitor the window is on: 96 at 100 %.
UINT DpiOfWindow(HWND Window);

// The window size that gives a client area of Client, for the window's
// styles at that DPI.
RECT WindowRectForClient(const RECT& Client, DWORD Style, DWORD ExStyle, UINT Dpi);

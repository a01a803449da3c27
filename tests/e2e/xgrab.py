#!/usr/bin/env python3
"""Grabs the keyboard on the root window, as a screen locker or an open menu
does, and holds it until SIGTERM or the seconds given have passed. Prints
"grabbed" once the X server has given it the keyboard. Needs only the X11
runtime library."""
import ctypes
import signal
import sys
import time

seconds = float(sys.argv[1])
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_int, ctypes.c_ulong]
x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
GRAB_MODE_ASYNC, GRAB_SUCCESS, CURRENT_TIME = 1, 0, 0

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xgrab: cannot open the display")
root = x11.XDefaultRootWindow(display)
# Another client may hold it for a moment; a locker tries again too.
deadline = time.monotonic() + 10
while x11.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC,
                        CURRENT_TIME) != GRAB_SUCCESS:
    if time.monotonic() > deadline:
        sys.exit("xgrab: the keyboard stayed grabbed by another client")
    time.sleep(0.05)
print("grabbed", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    time.sleep(seconds)
finally:
    x11.XUngrabKeyboard(display, CURRENT_TIME)
    x11.XCloseDisplay(display)

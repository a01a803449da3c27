#!/usr/bin/env python3
"""Floods the X server with key events through XTest, as fast as it can, for
the seconds given (a press and a release of the key named, 1000 to a flush).
Named "motion", it sends pointer moves instead (one pixel right and back, 1000
to a flush and a flush every 20 ms, as a burst of moves that SDL reads as they
come), where the pointer is; a third argument gives another pause between
two flushes, in seconds. Prints how many it sent. Needs only the X11 and
XTest runtime libraries."""
import ctypes
import sys
import time

seconds = float(sys.argv[1])
key = (sys.argv[2] if len(sys.argv) > 2 else "x").encode()
pause = float(sys.argv[3]) if len(sys.argv) > 3 else 0.02 if key == b"motion" else 0
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                              ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xflood: cannot open the display")
if key == b"motion":
    def fake(display, _code, there, _delay):
        xtst.XTestFakeRelativeMotionEvent(display, 1 if there else -1, 0, 0)
    code = None
else:
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(key))
    fake = xtst.XTestFakeKeyEvent
sent = 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    for _ in range(500):
        fake(display, code, 1, 0)
        fake(display, code, 0, 0)
    sent += 1000
    x11.XFlush(display)
    if pause:
        time.sleep(pause)
x11.XCloseDisplay(display)
print(f"{sent} {'pointer' if code is None else 'key'} events in {seconds:g} s, {sent / seconds:.0f} a second")

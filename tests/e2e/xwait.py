#!/usr/bin/env python3
"""Waits for a window that may last only a moment (the splash's three
seconds) and holds it there: once the X server reports a viewable window of
process PID of the size WIDTHxHEIGHT (looked for at the start and again at
every change of the windows' structure it reports: a window made, mapped,
moved, sized or reparented, on the root or in a window manager's frame), the
process is stopped with SIGSTOP. The window then counts as drawn once at
least LIT of its pixels are not black: until then the process goes on again
until the X server reports drawing in the window (DAMAGE) and is stopped once
more. Prints the window's id, the process left stopped for the caller to
continue (SIGCONT). Fails at once with a line on stderr when the process ends
first, and after SECONDS.
    xwait.py PID WIDTHxHEIGHT LIT SECONDS
Needs only the X11 and XDamage runtime libraries."""
import array
import ctypes
import os
import select
import signal
import sys
import time

pid = int(sys.argv[1])
want_w, want_h = (int(v) for v in sys.argv[2].split("x"))
lit_wanted = int(sys.argv[3])
deadline = time.monotonic() + float(sys.argv[4])

x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                           ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, c_ulong_p, ctypes.POINTER(ctypes.c_int), c_ulong_p, c_ulong_p,
    ctypes.POINTER(ctypes.c_void_p)]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(XWindowAttributes)]
# A window gone between two requests is no fault here: X errors are ignored.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda _display, _error: 0)
x11.XSetErrorHandler(ignore_errors)

SUBSTRUCTURE_NOTIFY = 1 << 19
STRUCTURE_NOTIFY = 1 << 17
IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
DAMAGE_REPORT_NON_EMPTY = 3
stopped = False


def give_up(message):
    if stopped:
        os.kill(pid, signal.SIGCONT)
    sys.exit(f"xwait: {message}")


def process_runs():
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


display = x11.XOpenDisplay(None)
if not display:
    give_up("cannot open the display")
root = x11.XDefaultRootWindow(display)
damage_event, damage_error = ctypes.c_int(), ctypes.c_int()
if not xdamage.XDamageQueryExtension(display, ctypes.byref(damage_event),
                                     ctypes.byref(damage_error)):
    give_up("the X server has no DAMAGE extension")
pid_atom = x11.XInternAtom(display, b"_NET_WM_PID", False)
watched = set()


def children(window):
    root_ret, parent, kids, count = ctypes.c_ulong(), ctypes.c_ulong(), c_ulong_p(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root_ret), ctypes.byref(parent),
                          ctypes.byref(kids), ctypes.byref(count)):
        return []
    result = [kids[i] for i in range(count.value)]
    if kids:
        x11.XFree(kids)
    return result


def window_pid(window):
    kind, fmt, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x11.XGetWindowProperty(display, window, pid_atom, 0, 1, False, 0, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or not data.value:
        return None
    value = ctypes.cast(data, c_ulong_p)[0] if count.value else None
    x11.XFree(data)
    return value


def find_window():
    """The window wanted, if there is one now: among the root's children and
    theirs (a window manager's frames), selecting structure events on each
    as it is met, so that the next change is reported."""
    for top in children(root):
        for window in [top] + children(top):
            if window not in watched:
                watched.add(window)
                x11.XSelectInput(display, window, SUBSTRUCTURE_NOTIFY | STRUCTURE_NOTIFY)
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
                continue
            if (attributes.map_state == IS_VIEWABLE and attributes.width == want_w
                    and attributes.height == want_h and window_pid(window) == pid):
                return window
    return None


def lit_pixels(window):
    image_p = x11.XGetImage(display, window, 0, 0, want_w, want_h, ALL_PLANES, Z_PIXMAP)
    if not image_p:
        return 0
    image = XImage.from_address(image_p)
    try:
        if image.bits_per_pixel != 32:
            give_up(f"{image.bits_per_pixel} bits a pixel, not 32")
        pixels = bytearray(ctypes.string_at(image.data, image.bytes_per_line * image.height))
        pixels[3::4] = bytes(len(pixels) // 4)  # the unused byte
        return len(pixels) // 4 - array.array("I", bytes(pixels)).count(0)
    finally:
        image.destroy_image(image_p)


def next_events(seconds):
    """Waits up to the seconds given for events and takes them all."""
    x11.XFlush(display)
    if not x11.XPending(display):
        select.select([x11.XConnectionNumber(display)], [], [], seconds)
    event = ctypes.create_string_buffer(192)
    while x11.XPending(display):
        x11.XNextEvent(display, event)


x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
x11.XSync(display, False)
window = None
while window is None:
    if not process_runs():
        give_up(f"process {pid} ended before a {sys.argv[2]} window of it showed")
    if time.monotonic() > deadline:
        give_up(f"no {sys.argv[2]} window of process {pid} within {sys.argv[4]} s")
    window = find_window()
    if window is None:
        # Events wake it at once; the pause only bounds a missed one.
        next_events(0.5)

os.kill(pid, signal.SIGSTOP)
stopped = True
damage = xdamage.XDamageCreate(display, window, DAMAGE_REPORT_NON_EMPTY)
x11.XSync(display, False)
while (lit := lit_pixels(window)) < lit_wanted:
    if not process_runs():
        give_up(f"process {pid} ended before its window was drawn")
    attributes = XWindowAttributes()
    if (not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            or attributes.map_state != IS_VIEWABLE):
        give_up(f"the window {window:#x} closed before it was drawn ({lit} lit pixels)")
    if time.monotonic() > deadline:
        give_up(f"the window {window:#x} has {lit} lit pixels, not {lit_wanted}, "
                f"after {sys.argv[4]} s")
    xdamage.XDamageSubtract(display, damage, 0, 0)
    os.kill(pid, signal.SIGCONT)
    next_events(0.2)
    os.kill(pid, signal.SIGSTOP)
    x11.XSync(display, False)
print(window, flush=True)

#!/usr/bin/env python3
"""A host's window for the saver to draw into, as XScreenSaver or a locker
makes one: a plain mapped X window of the given size in the given colour.
Prints its id in hex on the first line, then obeys commands on stdin, one a
line, answering each with one line:
  resize W H   resizes the window            -> "ok"
  masks        the event masks every client selected on it, in hex -> "0x..."
  destroy      destroys it                   -> "ok"
It ends, destroying the window, at "quit" or the end of stdin.
  host_window.py WIDTH HEIGHT [RRGGBB|input-only] [X Y]   (DISPLAY names the server)
"input-only" makes an InputOnly window, as some hosts use to catch input.
The window selects ButtonPress itself, as a host does: X lets only one client
select it, so a saver that selected it too would be refused with an error."""
import ctypes
import ctypes.util
import sys

BUTTON_PRESS_MASK = 1 << 2
INPUT_ONLY = 2


class WindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


def load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                        ctypes.c_ulong]
    x11.XCreateWindow.restype = ctypes.c_ulong
    x11.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                  ctypes.c_ulong, ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    input_only = len(sys.argv) > 3 and sys.argv[3] == "input-only"
    colour = int(sys.argv[3], 16) if len(sys.argv) > 3 and not input_only else 0x2040C0
    x, y = (int(sys.argv[4]), int(sys.argv[5])) if len(sys.argv) > 5 else (0, 0)
    x11 = load_x11()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    root = x11.XDefaultRootWindow(display)
    if input_only:
        window = x11.XCreateWindow(display, root, x, y, width, height, 0, 0, INPUT_ONLY, None, 0, None)
    else:
        window = x11.XCreateSimpleWindow(display, root, x, y, width, height, 0, 0, colour)
    x11.XStoreName(display, window, b"host window")
    x11.XSelectInput(display, window, BUTTON_PRESS_MASK)
    x11.XMapWindow(display, window)
    x11.XSync(display, 0)
    print(hex(window), flush=True)
    alive = True
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "resize" and alive:
            x11.XResizeWindow(display, window, int(words[1]), int(words[2]))
            x11.XSync(display, 0)
            print("ok", flush=True)
        elif words[0] == "masks" and alive:
            attributes = WindowAttributes()
            x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            print(hex(attributes.all_event_masks), flush=True)
        elif words[0] == "destroy" and alive:
            x11.XDestroyWindow(display, window)
            x11.XSync(display, 0)
            alive = False
            print("ok", flush=True)
        elif words[0] == "quit":
            break
        else:
            print("unknown", flush=True)
    x11.XCloseDisplay(display)


main()

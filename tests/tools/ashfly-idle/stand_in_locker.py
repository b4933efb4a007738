#!/usr/bin/python3
"""A stand-in for an X locker such as xsecurelock: it takes the keyboard
and the pointer, covers the screen with a grey window, writes "locked" and
the time to the file given, and stays until it is ended (the unlock)."""
import ctypes
import sys
import time

xlib = ctypes.CDLL('libX11.so.6')
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
for name in ('XDefaultRootWindow', 'XCreateSimpleWindow', 'XDisplayWidth', 'XDisplayHeight'):
    getattr(xlib, name).restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XDisplayWidth.argtypes = xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_ulong]
xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class Attributes(ctypes.Structure):
    _fields_ = [('background_pixmap', ctypes.c_ulong), ('background_pixel', ctypes.c_ulong),
                ('border_pixmap', ctypes.c_ulong), ('border_pixel', ctypes.c_ulong), ('bit_gravity', ctypes.c_int),
                ('win_gravity', ctypes.c_int), ('backing_store', ctypes.c_int), ('backing_planes', ctypes.c_ulong),
                ('backing_pixel', ctypes.c_ulong), ('save_under', ctypes.c_int), ('event_mask', ctypes.c_long),
                ('do_not_propagate_mask', ctypes.c_long), ('override_redirect', ctypes.c_int),
                ('colormap', ctypes.c_ulong), ('cursor', ctypes.c_ulong)]


display = xlib.XOpenDisplay(None)
if not display:
    raise SystemExit('no X display')
root = xlib.XDefaultRootWindow(display)
window = xlib.XCreateSimpleWindow(display, root, 0, 0, xlib.XDisplayWidth(display, 0),
                                  xlib.XDisplayHeight(display, 0), 0, 0, 0x808080)
attributes = Attributes(override_redirect=1)
xlib.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.POINTER(Attributes)]
xlib.XChangeWindowAttributes(display, window, 1 << 9, ctypes.byref(attributes))  # CWOverrideRedirect
xlib.XMapRaised(display, window)
# GrabModeAsync, CurrentTime; retried while another client holds it.
while xlib.XGrabKeyboard(display, root, 0, 1, 1, 0) != 0:
    time.sleep(0.05)
xlib.XSync(display, 0)
with open(sys.argv[1], 'a') as log:
    log.write('locked %.3f\n' % time.monotonic())
time.sleep(10 ** 6)

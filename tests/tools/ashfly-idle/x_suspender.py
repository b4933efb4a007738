#!/usr/bin/python3
"""An X client that holds the server's screen saver off with
XScreenSaverSuspend, as video players do on X, until it is ended (its
suspension ends with its connection). Says "ready" once it holds it."""
import ctypes
import time

xlib = ctypes.CDLL('libX11.so.6')
xss = ctypes.CDLL('libXss.so.1')
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xss.XScreenSaverSuspend.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = xlib.XOpenDisplay(None)
if not display:
    raise SystemExit('no X display')
xss.XScreenSaverSuspend(display, 1)
xlib.XSync(display, 0)
print('ready', flush=True)
time.sleep(10 ** 6)

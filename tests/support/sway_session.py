#!/usr/bin/python3
"""Pointer devices on a wlroots compositor's seat (sway), through its
virtual-pointer protocol, run as the session's user with its
XDG_RUNTIME_DIR and WAYLAND_DISPLAY:

  sway_session.py rest X Y WIDTH HEIGHT
      a pointer put at X, Y of the WIDTH x HEIGHT layout, which stays on the
      seat until the process is ended; "ready" once it is there
  sway_session.py move DX DY
      the seat's pointer moved by DX, DY
"""
import struct
import sys
import time

from wayland_wire import Wayland, bind


def stamp():
    return struct.pack('<I', int(time.monotonic() * 1000) & 0xffffffff)


def fixed(value):
    return struct.pack('<i', round(float(value) * 256))


def new_pointer(wayland):
    manager = bind(wayland, 'zwlr_virtual_pointer_manager_v1', 1)
    if manager is None:
        raise SystemExit('no zwlr_virtual_pointer_manager_v1')
    device = wayland.new_id()
    wayland.send(manager, 0, struct.pack('<II', 0, device))  # create_virtual_pointer, the default seat
    wayland.roundtrip()
    return device


def rest(x, y, width, height):
    wayland = Wayland()
    device = new_pointer(wayland)
    wayland.send(device, 1, stamp() + struct.pack('<IIII', x, y, width, height))  # motion_absolute
    wayland.send(device, 4)  # frame
    wayland.roundtrip()
    print('ready', flush=True)
    time.sleep(10 ** 6)


def move(dx, dy):
    wayland = Wayland()
    device = new_pointer(wayland)
    wayland.send(device, 0, stamp() + fixed(dx) + fixed(dy))  # motion
    wayland.send(device, 4)
    wayland.roundtrip()


if __name__ == '__main__':
    if len(sys.argv) == 6 and sys.argv[1] == 'rest':
        rest(*(int(word) for word in sys.argv[2:]))
    elif len(sys.argv) == 4 and sys.argv[1] == 'move':
        move(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)

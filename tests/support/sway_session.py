#!/usr/bin/python3
"""Pointer devices on a wlroots compositor's seat (sway), through its
virtual-pointer protocol, run as the session's user with its
XDG_RUNTIME_DIR and WAYLAND_DISPLAY:

  sway_session.py rest X Y WIDTH HEIGHT
      a pointer put at X, Y of the WIDTH x HEIGHT layout, which stays on the
      seat until the process is ended; "ready" once it is there
  sway_session.py move DX DY
      the seat's pointer moved by DX, DY
  sway_session.py capture OUTPUT FILE
      the output's own pixels, as the compositor shows them, as a PPM picture
      in FILE (through the screencopy protocol, with no scaling of grim's)
"""
import mmap
import os
import struct
import sys
import time

from wayland_wire import Wayland, bind, bind_all, read_string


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


def output_named(wayland, wanted):
    outputs = bind_all(wayland, 'wl_output', 4)
    names = {}
    for target, opcode, body in wayland.roundtrip():
        if target in outputs and opcode == 4:  # wl_output.name
            names[read_string(body)[0]] = target
    if wanted not in names:
        raise SystemExit('no output %s among %s' % (wanted, sorted(names)))
    return names[wanted]


def capture(output_name, file_name):
    wayland = Wayland()
    output = output_named(wayland, output_name)
    shm = bind(wayland, 'wl_shm', 1)
    manager = bind(wayland, 'zwlr_screencopy_manager_v1', 1)
    if shm is None or manager is None:
        raise SystemExit('no wl_shm or no zwlr_screencopy_manager_v1')
    frame = wayland.new_id()
    wayland.send(manager, 0, struct.pack('<IiI', frame, 0, output))  # capture_output, without the cursor
    layout = None
    while layout is None:
        target, opcode, body = wayland.message()
        if target == 1 and opcode == 0:
            raise SystemExit('Wayland error: %r' % body)
        if target == frame and opcode == 0:  # buffer(format, width, height, stride)
            layout = struct.unpack_from('<IIII', body)
        elif target == frame and opcode == 3:
            raise SystemExit('the capture failed')
    pixel_format, width, height, stride = layout
    if pixel_format not in (0, 1):  # ARGB8888, XRGB8888
        raise SystemExit('pixels of format %#x' % pixel_format)
    memory = os.memfd_create('capture')
    os.ftruncate(memory, stride * height)
    pool = wayland.new_id()
    wayland.send_with_file(shm, 0, struct.pack('<II', pool, stride * height), memory)  # create_pool
    buffer = wayland.new_id()
    wayland.send(pool, 0, struct.pack('<IiiiiI', buffer, 0, width, height, stride, pixel_format))
    wayland.send(frame, 0, struct.pack('<I', buffer))  # copy
    upside_down = False
    while True:
        target, opcode, body = wayland.message()
        if target == 1 and opcode == 0:
            raise SystemExit('Wayland error: %r' % body)
        if target == frame and opcode == 1:  # flags
            upside_down = struct.unpack_from('<I', body)[0] & 1 != 0
        elif target == frame and opcode == 2:  # ready
            break
        elif target == frame and opcode == 3:
            raise SystemExit('the copy failed')
    pixels = mmap.mmap(memory, stride * height, prot=mmap.PROT_READ)
    rows = [bytes(pixels[y * stride:y * stride + width * 4]) for y in range(height)]
    if upside_down:
        rows.reverse()
    with open(file_name, 'wb') as picture:
        picture.write(b'P6\n%d %d\n255\n' % (width, height))
        for row in rows:
            rgb = bytearray(width * 3)
            rgb[0::3] = row[2::4]
            rgb[1::3] = row[1::4]
            rgb[2::3] = row[0::4]
            picture.write(rgb)


if __name__ == '__main__':
    if len(sys.argv) == 6 and sys.argv[1] == 'rest':
        rest(*(int(word) for word in sys.argv[2:]))
    elif len(sys.argv) == 4 and sys.argv[1] == 'move':
        move(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == 'capture':
        capture(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)

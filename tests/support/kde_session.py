#!/usr/bin/python3
"""What the end-to-end tests ask of a headless KWin session, run as its user
with its XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS:

  kde_session.py screenshot FILE   the whole workspace as a PNG, through
                                   org.kde.KWin.ScreenShot2 (KWin started with
                                   KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1)
  kde_session.py key KEY           one key typed (a letter, a digit, space,
                                   Escape or Return) through KWin's fake-input
                                   protocol (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)
  kde_session.py pointer DX DY     the pointer moved by DX, DY the same way (the
                                   seat has a pointer from then on)
"""
import os
import struct
import sys
import threading
import time
import zlib

from wayland_wire import Wayland, bind, string

# The kernel's key numbers of the keys a test types.
KEY_CODES = {'space': 57, 'Escape': 1, 'Return': 28}
for row, first in (('1234567890', 2), ('qwertyuiop', 16), ('asdfghjkl', 30), ('zxcvbnm', 44)):
    for offset, letter in enumerate(row):
        KEY_CODES[letter] = first + offset


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    body = zlib.compress(b''.join(b'\0' + row for row in rows), 1)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', body) + chunk(b'IEND', b'')


def screenshot(path):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    pixels = bytearray()

    def drain():
        with os.fdopen(read_end, 'rb') as source:
            while True:
                block = source.read(1 << 20)
                if not block:
                    return
                pixels.extend(block)
    reader = threading.Thread(target=drain)
    reader.start()
    options = {'include-cursor': GLib.Variant('b', False), 'native-resolution': GLib.Variant('b', True)}
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            'org.kde.KWin.ScreenShot2', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2',
            'CaptureWorkspace', GLib.Variant('(a{sv}h)', (options, index)), GLib.VariantType('(a{sv})'),
            Gio.DBusCallFlags.NONE, 30000, fds, None)
    finally:
        # Our copy of the write end goes, so that the reader sees the end.
        for fd in fds.steal_fds():
            os.close(fd)
    reader.join()
    meta = reply.unpack()[0]
    width, height, stride = meta['width'], meta['height'], meta['stride']
    # QImage's 32-bit formats: B, G, R, A in memory.
    rows = []
    for y in range(height):
        line = pixels[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    with open(path, 'wb') as out:
        out.write(png(width, height, rows))


def fake_input():
    """A connection and its authenticated fake-input device."""
    wayland = Wayland()
    device = bind(wayland, 'org_kde_kwin_fake_input', 4)
    if device is None:
        raise SystemExit('no org_kde_kwin_fake_input 4 (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 for kwin?)')
    wayland.send(device, 0, string('ashfly tests') + string('end-to-end tests'))  # authenticate
    wayland.roundtrip()
    return wayland, device


def key(name):
    wayland, device = fake_input()
    code = KEY_CODES[name]
    for state in (1, 0):
        wayland.send(device, 10, struct.pack('<II', code, state))  # keyboard_key
        wayland.roundtrip()
        time.sleep(0.05)


def fixed(value):
    return struct.pack('<i', round(float(value) * 256))


def pointer(dx, dy):
    wayland, device = fake_input()
    wayland.send(device, 1, fixed(dx) + fixed(dy))  # pointer_motion
    wayland.roundtrip()


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'screenshot':
        screenshot(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'key':
        key(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == 'pointer':
        pointer(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)

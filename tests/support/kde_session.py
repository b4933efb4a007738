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
import socket
import struct
import sys
import threading
import time
import zlib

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


class Wayland:
    """Just enough of the Wayland wire protocol for one global's requests."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(os.path.join(os.environ['XDG_RUNTIME_DIR'], os.environ['WAYLAND_DISPLAY']))
        self.received = b''
        self.next_id = 2

    def new_id(self):
        made = self.next_id
        self.next_id += 1
        return made

    def send(self, target, opcode, arguments=b''):
        self.socket.sendall(struct.pack('<II', target, (8 + len(arguments)) << 16 | opcode) + arguments)

    def message(self):
        while len(self.received) < 8 or len(self.received) < struct.unpack_from('<I', self.received, 4)[0] >> 16:
            block = self.socket.recv(65536)
            if not block:
                raise SystemExit('the compositor closed the connection')
            self.received += block
        target, size_and_opcode = struct.unpack_from('<II', self.received)
        size = size_and_opcode >> 16
        body, self.received = self.received[8:size], self.received[size:]
        return target, size_and_opcode & 0xffff, body

    def roundtrip(self):
        """Every event until the compositor answered a sync (wl_display 1)."""
        callback = self.new_id()
        self.send(1, 0, struct.pack('<I', callback))
        events = []
        while True:
            target, opcode, body = self.message()
            if target == 1 and opcode == 0:
                raise SystemExit('Wayland error: %r' % body)
            if target == callback:
                return events
            events.append((target, opcode, body))


def string(text):
    data = text.encode() + b'\0'
    return struct.pack('<I', len(data)) + data + b'\0' * (-len(data) % 4)


def fake_input():
    """A connection and its authenticated fake-input device."""
    wayland = Wayland()
    registry = wayland.new_id()
    wayland.send(1, 1, struct.pack('<I', registry))
    offered = None
    for target, opcode, body in wayland.roundtrip():
        if target == registry and opcode == 0:
            global_name, length = struct.unpack_from('<II', body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from('<I', body, 8 + length + (-length % 4))[0]
            if interface == 'org_kde_kwin_fake_input':
                offered = (global_name, version)
    if offered is None or offered[1] < 4:
        raise SystemExit('no org_kde_kwin_fake_input 4 (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 for kwin?)')
    device = wayland.new_id()
    wayland.send(registry, 0, struct.pack('<I', offered[0]) + string('org_kde_kwin_fake_input') +
                 struct.pack('<II', 4, device))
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

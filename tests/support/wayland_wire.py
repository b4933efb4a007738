"""Just enough of the Wayland wire protocol for a test's driver to bind one
global and send it requests: the session's socket from XDG_RUNTIME_DIR and
WAYLAND_DISPLAY, messages as the protocol lays them out."""
import os
import socket
import struct


class Wayland:
    """A connection to the compositor, with its own object ids."""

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


def bind(wayland, interface, version):
    """The new object's id for the global of that interface at that version,
    or None where the compositor offers none (or an older one)."""
    registry = wayland.new_id()
    wayland.send(1, 1, struct.pack('<I', registry))  # wl_display.get_registry
    offered = None
    for target, opcode, body in wayland.roundtrip():
        if target == registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from('<II', body)
            if body[8:8 + length - 1].decode() == interface:
                offered = (name, struct.unpack_from('<I', body, 8 + length + (-length % 4))[0])
    if offered is None or offered[1] < version:
        return None
    made = wayland.new_id()
    wayland.send(registry, 0, struct.pack('<I', offered[0]) + string(interface) + struct.pack('<II', version, made))
    return made

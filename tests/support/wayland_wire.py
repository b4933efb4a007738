"""Just enough of the Wayland wire protocol for a test's driver to bind one
global and send it requests: the session's socket from XDG_RUNTIME_DIR and
WAYLAND_DISPLAY, messages as the protocol lays them out."""
import array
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

    def send_with_file(self, target, opcode, arguments, file):
        """A request whose fd argument is file, which goes beside the message."""
        message = struct.pack('<II', target, (8 + len(arguments)) << 16 | opcode) + arguments
        self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array('i', [file]))])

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


def read_string(body, offset=0):
    """The string at offset of a message's body, and the offset after it."""
    length = struct.unpack_from('<I', body, offset)[0]
    return body[offset + 4:offset + 4 + length - 1].decode(), offset + 4 + length + (-length % 4)


def offered(wayland, interface, version):
    """The registry, and the names of the globals of that interface it offers
    at that version or a later one, in its order."""
    registry = wayland.new_id()
    wayland.send(1, 1, struct.pack('<I', registry))  # wl_display.get_registry
    names = []
    for target, opcode, body in wayland.roundtrip():
        if target == registry and opcode == 0:  # wl_registry.global
            name = struct.unpack_from('<I', body)[0]
            named, after = read_string(body, 4)
            if named == interface and struct.unpack_from('<I', body, after)[0] >= version:
                names.append(name)
    return registry, names


def bind_global(wayland, registry, name, interface, version):
    made = wayland.new_id()
    wayland.send(registry, 0, struct.pack('<I', name) + string(interface) + struct.pack('<II', version, made))
    return made


def bind_all(wayland, interface, version):
    """The new objects' ids for every global of that interface offered at
    that version or a later one."""
    registry, names = offered(wayland, interface, version)
    return [bind_global(wayland, registry, name, interface, version) for name in names]


def bind(wayland, interface, version):
    """The new object's id for the global of that interface at that version,
    or None where the compositor offers none (or an older one)."""
    registry, names = offered(wayland, interface, version)
    return bind_global(wayland, registry, names[-1], interface, version) if names else None

#!/usr/bin/python3
"""A visible Wayland window that holds an idle inhibitor
(zwp_idle_inhibit_manager_v1), as a video player's does, until it is ended;
run as the session's user with its XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
Says "ready" once the window shows and the inhibitor is made."""
import array
import os
import socket
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from wayland_wire import Wayland, bind  # noqa: E402

SIZE = 256


def send_with_fd(wayland, target, opcode, arguments, fd):
    message = struct.pack('<II', target, (8 + len(arguments)) << 16 | opcode) + arguments
    wayland.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array('i', [fd]))])


def main():
    wayland = Wayland()
    compositor = bind(wayland, 'wl_compositor', 4)
    shm = bind(wayland, 'wl_shm', 1)
    shell = bind(wayland, 'xdg_wm_base', 1)
    manager = bind(wayland, 'zwp_idle_inhibit_manager_v1', 1)
    if None in (compositor, shm, shell, manager):
        raise SystemExit('the compositor lacks a global this window needs')
    surface, xdg_surface, toplevel = wayland.new_id(), wayland.new_id(), wayland.new_id()
    wayland.send(compositor, 0, struct.pack('<I', surface))  # create_surface
    wayland.send(shell, 2, struct.pack('<II', xdg_surface, surface))  # get_xdg_surface
    wayland.send(xdg_surface, 1, struct.pack('<I', toplevel))  # get_toplevel
    wayland.send(surface, 6)  # commit
    serial = None
    while serial is None:
        target, opcode, body = wayland.message()
        if target == xdg_surface and opcode == 0:  # configure
            serial = struct.unpack('<I', body)[0]
        elif target == 1 and opcode == 0:
            raise SystemExit('Wayland error: %r' % body)
    wayland.send(xdg_surface, 4, struct.pack('<I', serial))  # ack_configure
    fd = os.memfd_create('inhibitor-window')
    os.write(fd, b'\x40\x40\x40\x00' * SIZE * SIZE)
    pool, buffer = wayland.new_id(), wayland.new_id()
    send_with_fd(wayland, shm, 0, struct.pack('<Ii', pool, SIZE * SIZE * 4), fd)  # create_pool
    wayland.send(pool, 0, struct.pack('<IiiiiI', buffer, 0, SIZE, SIZE, SIZE * 4, 1))  # create_buffer, xrgb8888
    wayland.send(surface, 1, struct.pack('<Iii', buffer, 0, 0))  # attach
    wayland.send(surface, 2, struct.pack('<iiii', 0, 0, SIZE, SIZE))  # damage
    inhibitor = wayland.new_id()
    wayland.send(manager, 1, struct.pack('<II', inhibitor, surface))  # create_inhibitor
    wayland.send(surface, 6)
    wayland.roundtrip()
    print('ready', flush=True)
    while True:
        target, opcode, body = wayland.message()
        if target == shell and opcode == 0:  # ping
            wayland.send(shell, 3, body)  # pong
        elif target == xdg_surface and opcode == 0:
            wayland.send(xdg_surface, 4, body)
            wayland.send(surface, 6)


if __name__ == '__main__':
    main()

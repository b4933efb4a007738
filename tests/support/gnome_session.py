#!/usr/bin/python3
"""What the end-to-end tests ask of a headless GNOME Shell session, run as its
user with its DBUS_SESSION_BUS_ADDRESS:

  gnome_session.py leave-overview   out of the overview GNOME Shell starts in
  gnome_session.py screenshot FILE  the whole desktop as a PNG
  gnome_session.py key KEY          one key typed (a letter, a digit, space,
                                    Escape or Return), through mutter's
                                    remote desktop
"""
import sys
import time

from gi.repository import Gio, GLib

KEYSYMS = {'space': 0x20, 'Escape': 0xff1b, 'Return': 0xff0d}
# F10 ends no saver, on X or on Wayland: a key to spend.
F10 = 0xffc7


def call(bus, name, path, interface, method, arguments=None, reply=None):
    return bus.call_sync(name, path, interface, method, arguments, reply, Gio.DBusCallFlags.NONE, 30000,
                         None).unpack()


def leave_overview(bus):
    call(bus, 'org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Set',
         GLib.Variant('(ssv)', ('org.gnome.Shell', 'OverviewActive', GLib.Variant('b', False))))


def screenshot(bus, path):
    # GNOME Shell takes screenshots only for callers that own one of the
    # names it trusts.
    owned = call(bus, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
                 GLib.Variant('(su)', ('org.gnome.Screenshot', 4)), GLib.VariantType('(u)'))[0]
    if owned not in (1, 4):
        raise SystemExit('the name org.gnome.Screenshot is taken')
    done, _ = call(bus, 'org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot', 'org.gnome.Shell.Screenshot',
                   'Screenshot', GLib.Variant('(bbs)', (False, False, path)))
    if not done:
        raise SystemExit('no screenshot')


def key(bus, name):
    keysym = KEYSYMS.get(name, ord(name[0]))
    remote = 'org.gnome.Mutter.RemoteDesktop'
    session = call(bus, remote, '/org/gnome/Mutter/RemoteDesktop', remote, 'CreateSession')[0]
    call(bus, remote, session, remote + '.Session', 'Start')
    # The first key of a remote-desktop session never reaches an X client,
    # while a Wayland client may get it: the key spent is one that ends
    # nothing.
    for sym in (F10, keysym):
        for pressed in (True, False):
            call(bus, remote, session, remote + '.Session', 'NotifyKeyboardKeysym',
                 GLib.Variant('(ub)', (sym, pressed)))
            time.sleep(0.05)
    time.sleep(0.2)
    call(bus, remote, session, remote + '.Session', 'Stop')


if __name__ == '__main__':
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if len(sys.argv) == 2 and sys.argv[1] == 'leave-overview':
        leave_overview(connection)
    elif len(sys.argv) == 3 and sys.argv[1] == 'screenshot':
        screenshot(connection, sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'key':
        key(connection, sys.argv[2])
    else:
        sys.exit(__doc__)

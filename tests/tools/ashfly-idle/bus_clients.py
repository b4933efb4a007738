#!/usr/bin/python3
"""Session-bus peers of the watch in the end-to-end tests, run with the
session's DBUS_SESSION_BUS_ADDRESS:

  bus_clients.py inhibit PATH
      org.freedesktop.ScreenSaver.Inhibit at PATH (/ScreenSaver or
      /org/freedesktop/ScreenSaver) as a video player calls it, then
      held until the process is ended (a crash lifts it); "ready COOKIE"
  bus_clients.py take-service
      the desktop's own org.freedesktop.ScreenSaver starting late: it takes
      the name over from whoever allows it (REPLACE_EXISTING); "ready" once
      it owns it, then held until the process is ended
  bus_clients.py desktop-lock LOG
      a stand-in for GNOME Shell's lock, org.gnome.ScreenSaver: Lock() makes
      it active (written to LOG as "locked TIME"), SIGUSR1 unlocks it;
      GetActive and ActiveChanged as GNOME's; "ready" once the name is owned
"""
import signal
import sys
import time

from gi.repository import Gio, GLib

LOCK_XML = '''<node><interface name="org.gnome.ScreenSaver">
<method name="Lock"/><method name="GetActive"><arg type="b" direction="out"/></method>
<signal name="ActiveChanged"><arg type="b"/></signal></interface></node>'''


def inhibit(bus, path):
    reply = bus.call_sync('org.freedesktop.ScreenSaver', path,
                          'org.freedesktop.ScreenSaver', 'Inhibit', GLib.Variant('(ss)', ('a player', 'a video')),
                          GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, 5000, None)
    print('ready %d' % reply.unpack()[0], flush=True)
    time.sleep(10 ** 6)


def take_service(bus):
    reply = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
                          GLib.Variant('(su)', ('org.freedesktop.ScreenSaver', 2 | 4)), GLib.VariantType('(u)'),
                          Gio.DBusCallFlags.NONE, 5000, None)
    if reply.unpack()[0] != 1:
        raise SystemExit('org.freedesktop.ScreenSaver was not given up')
    print('ready', flush=True)
    time.sleep(10 ** 6)


def desktop_lock(bus, log):
    state = {'active': False}

    def set_active(active):
        state['active'] = active
        if active:
            with open(log, 'a') as out:
                out.write('locked %.3f\n' % time.monotonic())
        bus.emit_signal(None, '/org/gnome/ScreenSaver', 'org.gnome.ScreenSaver', 'ActiveChanged',
                        GLib.Variant('(b)', (active,)))

    def call(connection, sender, path, interface, method, parameters, invocation):
        if method == 'Lock':
            set_active(True)
            invocation.return_value(None)
        else:
            invocation.return_value(GLib.Variant('(b)', (state['active'],)))

    node = Gio.DBusNodeInfo.new_for_xml(LOCK_XML)
    bus.register_object('/org/gnome/ScreenSaver', node.interfaces[0], call, None, None)
    reply = bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
                          GLib.Variant('(su)', ('org.gnome.ScreenSaver', 4)), GLib.VariantType('(u)'),
                          Gio.DBusCallFlags.NONE, 5000, None)
    if reply.unpack()[0] != 1:
        raise SystemExit('org.gnome.ScreenSaver is taken')
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: set_active(False) or True)
    print('ready', flush=True)
    GLib.MainLoop().run()


if __name__ == '__main__':
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if len(sys.argv) == 3 and sys.argv[1] == 'inhibit':
        inhibit(connection, sys.argv[2])
    elif sys.argv[1:] == ['take-service']:
        take_service(connection)
    elif len(sys.argv) == 3 and sys.argv[1] == 'desktop-lock':
        desktop_lock(connection, sys.argv[2])
    else:
        sys.exit(__doc__)

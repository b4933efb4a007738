#!/usr/bin/python3
"""Keeps only some of a headless GNOME Shell session's monitors on, as
Settings does when a monitor is turned off (org.gnome.Mutter.DisplayConfig,
for this session only); run as the session's user with its
DBUS_SESSION_BUS_ADDRESS:

  gnome_monitors.py CONNECTOR...   e.g. Meta-1: Meta-0 goes off
"""
import sys

from gi.repository import Gio, GLib

NAME = 'org.gnome.Mutter.DisplayConfig'
TEMPORARY = 1


def keep(connectors):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    serial, monitors, _, _ = bus.call_sync(NAME, '/org/gnome/Mutter/DisplayConfig', NAME, 'GetCurrentState', None,
                                           None, Gio.DBusCallFlags.NONE, 10000, None).unpack()
    logical = []
    x = 0
    for (connector, _, _, _), modes, _ in monitors:
        if connector not in connectors:
            continue
        # A monitor that is off has no current mode: its preferred one.
        mode = next((m for m in modes if m[6].get('is-current', False)), None) or \
            next((m for m in modes if m[6].get('is-preferred', False)), modes[0])
        logical.append((x, 0, 1.0, 0, not logical, [(connector, mode[0], {})]))
        x += mode[1]
    if not logical:
        sys.exit('no monitor of ' + ' '.join(connectors))
    bus.call_sync(NAME, '/org/gnome/Mutter/DisplayConfig', NAME, 'ApplyMonitorsConfig',
                  GLib.Variant('(uua(iiduba(ssa{sv}))a{sv})', (serial, TEMPORARY, logical, {})), None,
                  Gio.DBusCallFlags.NONE, 10000, None)


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    keep(sys.argv[1:])

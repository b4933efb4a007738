#!/bin/sh
# Inside `dbus-run-session --`, as the session's user: a private stand-in for
# the system bus (gnome-shell gives up without one where systemd's seat
# directory exists), then the compositor given as the arguments. The session
# bus's address goes to $XDG_RUNTIME_DIR/bus-address for the test's clients.
#   session_bus.sh COMPOSITOR ARGS...
cd "$HOME" || exit 1
system_bus=$XDG_RUNTIME_DIR/system-bus
dbus-daemon --session --nofork --address="unix:path=$system_bus" &
system_bus_pid=$!
while [ ! -S "$system_bus" ]; do
    kill -0 "$system_bus_pid" 2>/dev/null || exit 1
    sleep 0.05
done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$system_bus"
echo "$DBUS_SESSION_BUS_ADDRESS" >"$XDG_RUNTIME_DIR/bus-address"
"$@" &
compositor_pid=$!
trap 'kill "$compositor_pid" 2>/dev/null' TERM INT
wait "$compositor_pid"
# A signal ends the first wait early; the second gives the compositor's status.
wait "$compositor_pid"
status=$?
kill "$system_bus_pid" 2>/dev/null
exit "$status"

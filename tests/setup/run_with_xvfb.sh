#!/bin/sh
# Runs a command on an Xvfb server of its own, started and stopped here:
#   run_with_xvfb.sh DISPLAY_NUMBER WIDTHxHEIGHT COMMAND ARGS...
# An optional window manager is started first when ASHFLY_TEST_WM names one.
# DISPLAY_NUMBER is the preferred number; a busy one gives way to a free one.
number=$1
size=$2
shift 2
. "$(dirname "$0")/../support/xvfb.sh"
xvfb_pid=
wm=
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap finish EXIT INT TERM
if ! start_own_xvfb "$number" "${size}x24" /dev/null; then
    echo "run_with_xvfb: no Xvfb could be started" >&2
    exit 1
fi
# A window mapped before the manager runs is not managed: the command starts
# once the manager has named itself on the root window, as EWMH managers do
# when they have taken the screen.
if [ -n "$ASHFLY_TEST_WM" ] && command -v "$ASHFLY_TEST_WM" >/dev/null 2>&1; then
    "$ASHFLY_TEST_WM" >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ] || ! kill -0 "$wm" 2>/dev/null; then
            echo "run_with_xvfb: $ASHFLY_TEST_WM did not start" >&2
            exit 1
        fi
        sleep 0.05
    done
fi
"$@"

#!/bin/sh
# Runs a command on an Xvfb server of its own, started and stopped here:
#   run_with_xvfb.sh DISPLAY_NUMBER WIDTHxHEIGHT COMMAND ARGS...
# An optional window manager is started first when ASHFLY_TEST_WM names one.
number=$1
size=$2
shift 2
Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -ac >/dev/null 2>&1 &
xvfb=$!
wm=
finish() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
trap finish EXIT INT TERM
tries=0
until xdpyinfo -display ":$number" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "run_with_xvfb: Xvfb :$number did not start" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$number"
if [ -n "$ASHFLY_TEST_WM" ] && command -v "$ASHFLY_TEST_WM" >/dev/null 2>&1; then
    "$ASHFLY_TEST_WM" >/dev/null 2>&1 &
    wm=$!
    sleep 0.5
fi
"$@"

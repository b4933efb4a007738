#!/bin/bash
# The Wayland screen's start where no compositor serves it, and what the
# saver says then: one line of its own for each way, no line of libwayland's.
#   connect_e2e.sh ASHFLY_BINARY CASE
# CASE
#   silent       a socket that takes the connection and never answers: with
#                an X display beside it (an Xvfb of the test's own) the X
#                screen shows the saver; without, and with
#                ASHFLY_SCREEN=wayland, one line and exit status 1, within
#                the bound of a hang
#   signalled    SIGTERM, SIGINT and SIGHUP while the saver waits for that
#                socket's answer, with an X display beside it and without:
#                exit status 0 and nothing said, the X screen never tried
#   environment  XDG_RUNTIME_DIR unset or relative, a 200-character
#                WAYLAND_DISPLAY, an empty one, a socket nobody listens on, a
#                regular file: one line each, saying what is wrong, and exit
#                status 1
set -u

binary=$(realpath "$1")
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
saver_pid=""
xvfb_pid=""
socket_pid=""

. "$here/../../support/xvfb.sh"
. "$here/../../support/saver_process.sh"

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$socket_pid" ] && kill "$socket_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [ -s "$work/stderr" ] && sed 's/^/  saver stderr: /' "$work/stderr" >&2
    exit 1
}

runtime=${XDG_RUNTIME_DIR:?the test scope gives every test a runtime directory}

start_saver() { # start_saver [-u VARIABLE...] [VARIABLE=VALUE...]: /s in this environment
    env "$@" ASHFLY_TIMING=30 "$binary" /s >"$work/stdout" 2>"$work/stderr" &
    saver_pid=$!
}

# The saver ended with 1 and said exactly this one line (but timing figures).
expect_one_line() { # expect_one_line LINE
    expect_exit 1
    local said
    said=$(grep -v '^ashfly timing' "$work/stderr")
    [ "$said" = "$1" ] || fail "not the one line '$1'"
}

# A socket of that name in the runtime directory: silent takes connections
# (a line "connected" for each) and never answers, dead is left by a
# listener that went.
make_socket() { # make_socket NAME silent|dead
    python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(8)
print("ready", flush=True)
taken = []
while sys.argv[2] == "silent":
    taken.append(listener.accept()[0])
    print("connected", flush=True)' "$runtime/$1" "$2" >"$work/socket.out" &
    socket_pid=$!
    eventually grep -q ready "$work/socket.out"
    if [ "$2" = dead ]; then
        wait "$socket_pid"
        socket_pid=""
    fi
}

case $case_name in
silent)
    make_socket silent silent
    start_own_xvfb 140 1280x1024x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    unset ASHFLY_SCREEN
    start_saver WAYLAND_DISPLAY=silent
    shown_through_x() {
        grep -q '^ashfly timing: frames 30 ' "$work/stderr" || fail "no frames shown"
    }
    eventually shown_through_x
    grep -q '^ashfly timing: renderer wayland-shm' "$work/stderr" && fail "drawn by the Wayland screen"
    kill -TERM "$saver_pid"
    expect_exit 0
    [ "$(grep -vc '^ashfly timing' "$work/stderr")" = 0 ] || fail "the saver printed something"
    start_saver -u DISPLAY WAYLAND_DISPLAY=silent
    expect_one_line "ashfly: cannot open the display: DISPLAY is not set, and the Wayland compositor on silent does not answer"
    start_saver WAYLAND_DISPLAY=silent ASHFLY_SCREEN=wayland
    expect_one_line "ashfly: cannot open the display: the Wayland compositor on silent does not answer"
    ;;
signalled)
    make_socket silent silent
    start_own_xvfb 141 1280x1024x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    unset ASHFLY_SCREEN
    connections=0
    connected() { [ "$(grep -c connected "$work/socket.out")" -gt "$connections" ] || fail "the saver never connected"; }
    for signal in TERM INT HUP; do
        for beside in DISPLAY=$DISPLAY "-u DISPLAY"; do
            # shellcheck disable=SC2086
            start_saver $beside WAYLAND_DISPLAY=silent
            eventually connected
            connections=$((connections + 1))
            kill -"$signal" "$saver_pid"
            expect_exit 0
            [ "$(grep -vc '^ashfly timing' "$work/stderr")" = 0 ] || fail "SIG$signal ($beside): the saver said something"
            grep -q '^ashfly timing: renderer' "$work/stderr" && fail "SIG$signal ($beside): a screen showed frames"
        done
    done
    ;;
environment)
    make_socket dead dead
    : >"$runtime/file"
    long=$(printf 'w%.0s' $(seq 200))
    while IFS='|' read -r variables line; do
        # shellcheck disable=SC2086
        start_saver -u DISPLAY $variables ASHFLY_SCREEN=wayland
        expect_one_line "$line"
    done <<EOF
-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-1|ashfly: cannot open the display: XDG_RUNTIME_DIR is not set, so the Wayland socket wayland-1 cannot be found
XDG_RUNTIME_DIR=run WAYLAND_DISPLAY=wayland-1|ashfly: cannot open the display: XDG_RUNTIME_DIR (run) is not an absolute path, so the Wayland socket wayland-1 cannot be found
WAYLAND_DISPLAY=$long|ashfly: cannot open the display: the Wayland socket's path (XDG_RUNTIME_DIR and WAYLAND_DISPLAY) is $((${#runtime} + 201)) bytes long, more than the 107 a socket's path may have
WAYLAND_DISPLAY=|ashfly: cannot open the display: WAYLAND_DISPLAY is empty: it names no Wayland socket
WAYLAND_DISPLAY=dead|ashfly: cannot open the display: no Wayland compositor answers on dead: Connection refused
WAYLAND_DISPLAY=file|ashfly: cannot open the display: no Wayland compositor answers on file: Connection refused
EOF
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

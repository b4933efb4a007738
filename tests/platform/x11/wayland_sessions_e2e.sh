#!/bin/bash
# The saver through the Xwayland of headless Wayland desktops
# (tests/support/wayland_session.sh), run as a new user would run it:
#   wayland_sessions_e2e.sh ASHFLY_BINARY KIND CASE
# KIND sway (two outputs), gnome (two monitors), kde (two outputs).
# CASE
#   saver    it stays until input: the frame on one output and every other
#            black, a key ends it with the key's code, SIGTERM with 0, and
#            the session's Xwayland lives on
#            (on sway the second run has no WAYLAND_DISPLAY)
#   idle     (sway) swayidle's `timeout 1 'ashfly /s'` starts a saver that
#            stays and shows its frames
#   pointer  sway: with a pointer device resting on the second output the
#            saver stays there, and a move of 30 pixels ends it with 0;
#            kde: a pointer device appearing on a seat that had none while
#            the saver runs takes the session's Xwayland down with nothing
#            (and a move of it may end the saver, with 0)
# Skipped, with the reason, where the desktop's packages are not installed
# (exit code 77, CTest's SKIP_RETURN_CODE); a desktop that is installed but
# does not start fails.
set -u

binary=$(realpath "$1")
kind=$2
case_name=$kind.$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
chmod 755 "$work"
saver_pid=""

. "$here/../../support/wayland_session.sh"
. "$here/../../support/pictures.sh"
. "$here/../../support/saver_process.sh"

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    stop_wayland_session
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [ -s "$work/stderr" ] && sed 's/^/  saver stderr: /' "$work/stderr" >&2
    [ -s "$work/session/compositor.log" ] && grep -iE 'fatal|error marshalling|segmentation' \
        "$work/session/compositor.log" | head -3 | sed 's/^/  compositor: /' >&2
    exit 1
}

start_wayland_session "$kind" "$work"
case $? in
0) ;;
2)
    echo "SKIPPED [$case_name]: $session_skip_reason"
    exit 77
    ;;
*) fail "$session_failure" ;;
esac

# The X screen asked for, where the session would choose the Wayland screen
# (tests/platform/wayland's runs).
install_session_saver "$binary" ASHFLY_SCREEN=x11

# The session's Xwayland: the one process of the session by that name.
xwayland_process() {
    local pid
    for pid in $(_session_processes); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xwayland ] && echo "$pid"
    done
}

start_saver() {
    start_session_client "$work/stdout" "$work/stderr" "$session_home/ashfly" /s
    saver_pid=$session_client_pid
}

# The frame on exactly one output (or on the one given), all the others
# black: a check for eventually.
frame_on_one_output() { # frame_on_one_output [FRAMED_OUTPUT]
    session_screenshot "$work/shot.png" || fail "no screenshot"
    expect_frame_on_one_of "$work/shot.png" $session_outputs
    [ -z "${1:-}" ] || [ "$framed_output" = "$1" ] || fail "the frame is on $framed_output, not $1"
}

xwayland=$(xwayland_process)
[ -n "$xwayland" ] || fail "no Xwayland in the session"

case "$3" in
saver)
    start_saver
    expect_running 2.5
    eventually frame_on_one_output
    session_key a
    expect_exit 65
    # A user may have WAYLAND_DISPLAY unset; the X screen is the same. The
    # screenshots still need it.
    compositor=$WAYLAND_DISPLAY
    [ "$kind" = sway ] && unset WAYLAND_DISPLAY
    start_saver
    export WAYLAND_DISPLAY=$compositor
    # Signalled once it shows, when its own handling of the signal stands.
    eventually frame_on_one_output
    kill -TERM "$saver_pid"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    ;;
idle)
    [ "$kind" = sway ] || fail "only sway's swayidle is tried"
    command -v swayidle >/dev/null || {
        echo "SKIPPED [$case_name]: swayidle is not installed"
        exit 77
    }
    start_idle_saver "$session_home/ashfly"
    saver_pid=$idle_saver_pid
    [ -n "$saver_pid" ] || fail "swayidle started no saver: $(cat "$work/session/idle.err")"
    sleep 2.5
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver swayidle started ended on its own"
    eventually frame_on_one_output
    # Not a child of this script: its end is seen, not waited for.
    kill -TERM "$saver_pid"
    expect_gone "$saver_pid" "the saver did not end on SIGTERM"
    saver_pid=""
    kill -TERM "$idle_pid"
    wait "$idle_pid"
    ;;
pointer)
    if [ "$kind" = sway ]; then
        start_session_client "$work/rest.out" "$work/rest.err" python3 "$here/../../support/sway_session.py" \
            rest 2560 540 3200 1080
        rest_pid=$session_client_pid
        pointer_ready() { grep -q ready "$work/rest.out" || fail "no pointer: $(cat "$work/rest.err")"; }
        eventually pointer_ready
        start_saver
        expect_running 2.5
        # On the output under the pointer.
        eventually frame_on_one_output 1280x1024+1920+0
        as_session python3 "$here/../../support/sway_session.py" move 30 0 || fail "the pointer did not move"
        expect_exit 0
        kill "$rest_pid"
        wait "$rest_pid"
        exit 0
    fi
    [ "$kind" = kde ] || fail "a pointer is tried on sway and KDE only"
    start_saver
    expect_running 2
    eventually frame_on_one_output
    as_session python3 "$here/../../support/kde_session.py" pointer 10 10 >/dev/null || fail "no pointer made"
    sleep 1
    [ "$(xwayland_process)" = "$xwayland" ] || fail "Xwayland died when a pointer appeared"
    as_session xdpyinfo >/dev/null 2>&1 || fail "Xwayland does not answer"
    if kill -0 "$saver_pid" 2>/dev/null; then
        kill -TERM "$saver_pid"
    fi
    expect_exit 0
    ;;
*)
    fail "unknown case"
    ;;
esac
# sway ends its Xwayland with its last X client and starts one again for
# the next; a crash shows in the log.
grep -qE 'Fatal server error|Segmentation fault' "$work/session/compositor.log" && fail "Xwayland crashed"
exit 0

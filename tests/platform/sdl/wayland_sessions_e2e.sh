#!/bin/bash
# The saver through the Xwayland of headless Wayland desktops
# (tests/support/wayland_session.sh), run as a new user would run it:
#   wayland_sessions_e2e.sh ASHFLY_BINARY KIND CASE
# KIND sway (two outputs), gnome (two monitors), kde (two outputs).
# CASE
#   saver    it stays until input: the frame on one output and every other
#            black, a key ends it with the key's code, SIGTERM with 0, and
#            the session's Xwayland lives on
#   idle     (sway) swayidle's `timeout 1 'ashfly /s'` starts a saver that
#            stays and shows its frames
#   pointer  (kde) a pointer device appearing on a seat that had none while
#            the saver runs takes the session's Xwayland down with nothing
#            (and a move of it may end the saver, with 0)
# Skipped, with the reason, where the desktop's packages are not installed.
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
    exit 0
    ;;
*) fail "$session_failure" ;;
esac

# The program, its settings (trail None, two systems, red and green, so that
# a swap of red and blue shows as blue) where the session's user reads them.
cp "$binary" "$session_home/ashfly"
mkdir -p "$session_home/config"
printf '\x01\x02\xff\x00\x00\x00\xff\x00' >"$session_home/config/ashfly.ini"
[ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session_home"
session_extra_environment="XDG_CONFIG_HOME=$session_home/config"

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

expect_running() { # expect_running SECONDS
    sleep "$1"
    kill -0 "$saver_pid" 2>/dev/null || {
        wait "$saver_pid"
        fail "the saver ended on its own, with $?"
    }
}

expect_exit_within() { # expect_exit_within SECONDS CODE
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$saver_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$saver_pid" 2>/dev/null && fail "the saver is still running after $1 s"
    wait "$saver_pid"
    local code=$?
    saver_pid=""
    [ "$code" = "$2" ] || fail "exit code $code, expected $2"
}

# The frame on exactly one output, all the others black (no desktop in the
# session's blue, no window).
expect_frame_on_one_output() {
    session_screenshot "$work/shot.png" || fail "no screenshot"
    local output framed=0 counts
    for output in $session_outputs; do
        counts=$(count_colours "$work/shot.png" "$output")
        eval "$counts"
        echo "$case_name: $output: $counts"
        if [ "$RED" -ge 300 ] && [ "$GREEN" -ge 300 ]; then
            framed=$((framed + 1))
            [ "$BLUE" = 0 ] || fail "the desktop shows beside the frame on $output ($counts)"
        else
            [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "$output is neither the frame's nor black ($counts)"
        fi
    done
    [ "$framed" = 1 ] || fail "the frame is on $framed outputs"
}

xwayland=$(xwayland_process)
[ -n "$xwayland" ] || fail "no Xwayland in the session"

case "$3" in
saver)
    start_saver
    expect_running 2.5
    expect_frame_on_one_output
    session_key a
    expect_exit_within 3 65
    start_saver
    expect_running 1.5
    kill -TERM "$saver_pid"
    expect_exit_within 2 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    ;;
idle)
    [ "$kind" = sway ] || fail "only sway's swayidle is tried"
    command -v swayidle >/dev/null || {
        echo "SKIPPED [$case_name]: swayidle is not installed"
        exit 0
    }
    # A seat without input devices counts as idle from the start.
    start_session_client "$work/idle.out" "$work/idle.err" swayidle -w timeout 1 "$session_home/ashfly /s"
    idle_pid=$session_client_pid
    saver_pid=""
    for _ in $(seq 60); do
        for pid in $(_session_processes); do
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ashfly ] && saver_pid=$pid
        done
        [ -n "$saver_pid" ] && break
        sleep 0.1
    done
    [ -n "$saver_pid" ] || fail "swayidle started no saver: $(cat "$work/idle.err")"
    sleep 2.5
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver swayidle started ended on its own"
    expect_frame_on_one_output
    # Not a child of this script: its end is seen, not waited for.
    kill -TERM "$saver_pid"
    for _ in $(seq 20); do
        kill -0 "$saver_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$saver_pid" 2>/dev/null && fail "the saver did not end on SIGTERM"
    saver_pid=""
    kill -TERM "$idle_pid"
    wait "$idle_pid"
    ;;
pointer)
    [ "$kind" = kde ] || fail "only KWin's fake pointer is tried"
    start_saver
    expect_running 2
    as_session python3 "$here/../../support/kde_session.py" pointer 10 10 >/dev/null || fail "no pointer made"
    sleep 1
    [ "$(xwayland_process)" = "$xwayland" ] || fail "Xwayland died when a pointer appeared"
    as_session xdpyinfo >/dev/null 2>&1 || fail "Xwayland does not answer"
    if kill -0 "$saver_pid" 2>/dev/null; then
        kill -TERM "$saver_pid"
    fi
    expect_exit_within 2 0
    ;;
*)
    fail "unknown case"
    ;;
esac
# sway ends its Xwayland with its last X client and starts one again for
# the next; a crash shows in the log.
grep -qE 'Fatal server error|Segmentation fault' "$work/session/compositor.log" && fail "Xwayland crashed"
exit 0

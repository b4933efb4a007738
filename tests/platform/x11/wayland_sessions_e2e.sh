#!/bin/bash
# The saver through the Xwayland of headless Wayland desktops
# (tests/support/wayland_session.sh), run as a new user would run it:
#   wayland_sessions_e2e.sh ASHFLY_BINARY KIND CASE
# KIND sway (two outputs), phoc (two outputs), gnome (two monitors), kde (two
# outputs), cage (a kiosk that gives the saver's window the whole layout of
# its two outputs).
# CASE
#   saver    it stays until input: the frame whole on one output and every
#            other black, a key ends it with the key's code (cage lets a test
#            type none: SIGTERM then), SIGTERM with 0, and the session's
#            Xwayland lives on (on sway the second run has no WAYLAND_DISPLAY)
#   idle     (sway) swayidle's `timeout 1 'ashfly /s'` starts a saver that
#            stays and shows its frames
#   host_window  (sway) a screen-saver host's X window named in
#            XSCREENSAVER_WINDOW, with ASHFLY_SCREEN=wayland: the frame goes
#            into that window and the other output still shows the desktop;
#            a value that names no window, and the same without DISPLAY, give
#            one line each and exit 1
#   outputs  monitors followed through Xwayland: on sway an output added
#            while the saver runs is covered; on phoc and GNOME the frame's
#            output switched off moves the frame to the other, and with it
#            switched on again the frame is on one and the other covered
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
host_pid=""

. "$here/../../support/wayland_session.sh"
. "$here/../../support/pictures.sh"
. "$here/../../support/saver_process.sh"

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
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
    start_saver_with /s
}

start_saver_with() { # start_saver_with ARGUMENT...
    start_session_client "$work/stdout" "$work/stderr" "$session_home/ashfly" "$@"
    saver_pid=$session_client_pid
}

# SIGTERM ends the saver with 0 and nothing said.
end_with_sigterm() {
    kill -TERM "$saver_pid"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    return 0
}

# Stderr holds exactly one line, and it says TEXT.
said_one_line() { # said_one_line TEXT
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "not one line on stderr"
    grep -qF "$1" "$work/stderr" || fail "the line does not say '$1'"
}

# The frame on exactly one output (or on the one given), all the others
# black: a check for eventually.
frame_on_one_output() { # frame_on_one_output [FRAMED_OUTPUT]
    session_screenshot "$work/shot.png" || fail "no screenshot"
    expect_frame_on_one_of "$work/shot.png" $session_outputs
    [ -z "${1:-}" ] || [ "$framed_output" = "$1" ] || fail "the frame is on $framed_output, not $1"
    echo "$framed_output" >"$work/framed"
}

xwayland=$(xwayland_process)
[ -n "$xwayland" ] || fail "no Xwayland in the session"

case "$3" in
saver)
    start_saver
    expect_running 2.5
    eventually frame_on_one_output
    session_key a
    case $? in
    0) expect_exit 65 ;;
    3) end_with_sigterm ;;
    *) fail "no key typed" ;;
    esac
    # A user may have WAYLAND_DISPLAY unset; the X screen is the same. The
    # screenshots still need it.
    compositor=$WAYLAND_DISPLAY
    [ "$kind" = sway ] && unset WAYLAND_DISPLAY
    start_saver
    export WAYLAND_DISPLAY=$compositor
    # Signalled once it shows, when its own handling of the signal stands.
    eventually frame_on_one_output
    end_with_sigterm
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
outputs)
    start_saver
    expect_running 2
    eventually frame_on_one_output
    if [ "$kind" = sway ]; then
        # sway 1.7's headless outputs stay on when told to turn off: here an
        # output comes (right of the others), and the frame stays where it is.
        framed=$(cat "$work/framed")
        as_session swaymsg create_output >/dev/null || fail "no output added"
        session_outputs="$session_outputs 1920x1080+3200+0"
        eventually frame_on_one_output "$framed"
    elif [ "$kind" = phoc ]; then
        # The frame's output switched off: phoc moves the window to the
        # other, which is then the frame's; switched on again at its place,
        # it is covered (phoc keeps the window where it is).
        framed=$(cat "$work/framed")
        output=HEADLESS-2
        remaining="1920x1080+0+0"
        place=1920,0
        if [ "$framed" = 1920x1080+0+0 ]; then
            output=HEADLESS-1
            remaining="1280x1024+0+0"
            place=0,0
        fi
        # wlr-randr says it failed, headless, and switches the output off all the same.
        as_session wlr-randr --output "$output" --off >/dev/null 2>&1
        session_outputs=$remaining
        eventually frame_on_one_output
        as_session wlr-randr --output "$output" --on --pos "$place" >/dev/null 2>&1
        session_outputs="1920x1080+0+0 1280x1024+1920+0"
        eventually frame_on_one_output
    else
        [ "$kind" = gnome ] || fail "only sway, phoc and GNOME change their outputs here"
        as_session python3 "$here/../wayland/gnome_monitors.py" Meta-1 || fail "Meta-0 not turned off"
        session_outputs="1280x1024+0+0"
        eventually frame_on_one_output
        as_session python3 "$here/../wayland/gnome_monitors.py" Meta-0 Meta-1 || fail "Meta-0 not turned on"
        # The compositor puts the window back on the monitor it came from:
        # wherever it is, the other monitor is covered.
        session_outputs="1920x1080+0+0 1280x1024+1920+0"
        eventually frame_on_one_output
    fi
    end_with_sigterm
    ;;
host_window)
    [ "$kind" = sway ] || fail "a host's window is tried on sway only"
    # The host's window in a colour of its own, made by the session's user
    # and driven through descriptor 3.
    mkfifo -m 666 "$work/host.fifo"
    _session_command python3 "$here/host_window.py" 640 480 00c0c0
    "${_session_line[@]}" <"$work/host.fifo" >"$work/host.out" 2>"$work/host.err" &
    host_pid=$!
    exec 3>"$work/host.fifo"
    host_named() { [ -s "$work/host.out" ] || fail "no host's window: $(cat "$work/host.err")"; }
    eventually host_named
    host_window=$(head -n 1 "$work/host.out")
    # A forced Wayland screen gives way to the host's window, which is X's.
    install_session_saver "$binary" ASHFLY_SCREEN=wayland XSCREENSAVER_WINDOW="$host_window"
    start_session_client "$work/stdout" "$work/stderr" "$session_home/ashfly" -root
    saver_pid=$session_client_pid
    drawn_in_the_host_window() {
        session_screenshot "$work/shot.png" || fail "no screenshot"
        expect_both_colours "$work/shot.png" "" 300
        # The second output is the desktop's still: no surface of the saver's.
        eval "$(count_colours "$work/shot.png" 1280x1024+1920+0)"
        [ "$BLUE" -ge $((1280 * 1024 * 9 / 10)) ] || fail "the second output is covered ($BLUE of the desktop's blue)"
    }
    eventually drawn_in_the_host_window
    end_with_sigterm
    # A window that names nothing, and a host's window with no X to reach it.
    install_session_saver "$binary" ASHFLY_SCREEN=wayland XSCREENSAVER_WINDOW=0x1234
    start_saver_with -root
    expect_exit 1
    said_one_line "XSCREENSAVER_WINDOW=0x1234 names no window"
    install_session_saver "$binary" XSCREENSAVER_WINDOW="$host_window"
    x_display=$DISPLAY
    unset DISPLAY
    start_saver_with -root
    export DISPLAY=$x_display
    expect_exit 1
    said_one_line "XSCREENSAVER_WINDOW names a screen-saver host's X window, and DISPLAY is not set"
    exec 3>&-
    wait "$host_pid"
    host_pid=""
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

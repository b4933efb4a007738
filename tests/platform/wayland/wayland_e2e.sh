#!/bin/bash
# The Wayland screen end to end, in headless Wayland desktops
# (tests/support/wayland_session.sh), run as a new user would run it: with
# WAYLAND_DISPLAY and DISPLAY both set, the session decides.
#   wayland_e2e.sh ASHFLY_BINARY KIND CASE
# KIND sway (layer shell, two outputs), weston (xdg-shell), gnome (xdg-shell,
# two monitors), kde (layer shell, two outputs), cage (a kiosk: xdg-shell,
# every toplevel over the whole layout of two outputs).
# CASE
#   saver       the frame on one output and every other black, drawn by the
#               Wayland screen; 'a' ends it with 65 where the session can
#               type, and by wtype's keys at places of its own space with 32
#               and '/' with 191 (VK_OEM_2), Alt+X and F10 not at all, Alt+F4
#               with 0; SIGTERM, SIGINT and SIGHUP with 0; no
#               surface stays
#   outputs     (sway, gnome) an output added is covered black and the frame
#               stays; the frame's own output going away moves the frame to
#               another (gnome); keys still end it
#   idle        (sway) swayidle's `timeout 1 'ashfly /s'` starts a saver that
#               stays and shows its frames
#   gone        (sway) the compositor's end: exit 1 and one line on stderr
#   stopped     (sway) the compositor stopped (SIGSTOP): SIGTERM, SIGINT and
#               SIGHUP still end the saver, with 0, and it carries on after
#               SIGCONT
#   scale_2     (weston) outputs at scale 2: the frame's buffers at the
#               output's real pixels, frames shown, SIGTERM ends it
#   fractional  (kde) outputs at scale 1.5: the frame's buffers at the
#               outputs' real pixels, on one output, the other black;
#               (sway, which has no fractional-scale protocol and says 2 for
#               1.75 and 1.5) the frame output's 1920 x 1080 pixels drawn as
#               they are, through the viewport: by the integer scaler every
#               frame pixel a whole 2 x 2 block on the output, at 1.75 and
#               after a change to 1.5, with no black picture in between
# weston 10's screenshooter takes the unused fourth byte of an XRGB pixel for
# its alpha, and the frame's is zero: its pictures of the saver are black
# though weston shows the frame, so weston's runs count the frames shown.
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
idle_pid=""

. "$here/../../support/wayland_session.sh"
. "$here/../../support/pictures.sh"
. "$here/../../support/saver_process.sh"

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$idle_pid" ] && kill -KILL "$idle_pid" 2>/dev/null
    stop_wayland_session
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [ -s "$work/stderr" ] && sed 's/^/  saver stderr: /' "$work/stderr" >&2
    [ -s "$work/session/compositor.log" ] && tail -n 5 "$work/session/compositor.log" | sed 's/^/  compositor: /' >&2
    exit 1
}

case $3 in
scale_2) session_scale=2 ;;
fractional) session_scale=1.5 ;;
esac
start_wayland_session "$kind" "$work"
case $? in
0) ;;
2)
    echo "SKIPPED [$case_name]: $session_skip_reason"
    exit 77
    ;;
*) fail "$session_failure" ;;
esac

# The timing line names the screen that draws.
install_session_saver "$binary" ASHFLY_TIMING=30

# Started, and shown: a loaded machine can take seconds over the first
# frame, and a key or a signal sent before it tests the start-up, not the saver.
start_saver() {
    start_session_client "$work/stdout" "$work/stderr" "$session_home/ashfly" /s
    saver_pid=$session_client_pid
    eventually first_frame_shown
}

first_frame_shown() {
    grep -q '^ashfly timing: renderer .* first_present_ms ' "$work/stderr" 2>/dev/null && return 0
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended before its first frame"
    fail "no first frame"
}

# Drawn by the Wayland screen, and nothing said but the timing figures.
expect_wayland_screen() {
    grep -q '^ashfly timing: renderer wayland-shm ' "$work/stderr" || fail "not drawn by the Wayland screen"
    [ "$(grep -vc '^ashfly timing' "$work/stderr")" = 0 ] && return 0
    fail "the saver printed something"
}

# Checks for eventually: 30 frames shown; the frame on exactly one output
# (framed_output, or the one given), all the others black.
frames_shown() {
    grep -q '^ashfly timing: frames 30 ' "$work/stderr" || fail "not 30 frames shown"
}

frame_on_one_output() { # frame_on_one_output [FRAMED_OUTPUT]
    session_screenshot "$work/shot.png" || fail "no screenshot"
    expect_frame_on_one_of "$work/shot.png" $session_outputs
    [ -z "${1:-}" ] || [ "$framed_output" = "$1" ] || fail "the frame is on $framed_output, not $1"
}

# sway's active outputs as X geometries in grim's picture of them all,
# leftmost first.
sway_outputs() {
    as_session swaymsg -r -t get_outputs | python3 -c '
import json, sys
rects = sorted((o["rect"] for o in json.load(sys.stdin) if o["active"]), key=lambda r: (r["x"], r["y"]))
left = min(r["x"] for r in rects)
top = min(r["y"] for r in rects)
print(" ".join("%dx%d+%d+%d" % (r["width"], r["height"], r["x"] - left, r["y"] - top) for r in rects))'
}

# Nothing of the saver on screen: the desktop's blue shows on sway, whose
# desktop is one colour.
expect_desktop_back() {
    [ "$kind" = sway ] || return 0
    eventually desktop_back
}

desktop_back() {
    session_screenshot "$work/after.png" || fail "no screenshot"
    eval "$(count_colours "$work/after.png")"
    [ "$((BLUE * 100 / $(identify -format '%w*%h' "$work/after.png")))" -gt 95 ] ||
        fail "a surface of the saver stayed (BLUE=$BLUE)"
}

# The frame output's own pixels (sway_session.py capture): with the integer
# scaler at 1920 x 1080 the frame is 1024 x 768 from 448, 156, each of its
# pixels a 2 x 2 block wherever the compositor maps the buffer one to one.
frame_in_whole_blocks() {
    as_session python3 "$here/../../support/sway_session.py" capture HEADLESS-1 "$session_home/capture.ppm" ||
        fail "no capture of HEADLESS-1"
    convert "$session_home/capture.ppm" -crop 1024x768+448+156 +repage "$work/area.png"
    convert "$work/area.png" -sample 50% -sample 200% "$work/blocks.png"
    local off
    off=$(compare -metric AE "$work/area.png" "$work/blocks.png" null: 2>&1)
    echo "$case_name: $off of the frame's 786432 pixels off their 2 x 2 block"
    [ "$off" = 0 ] || fail "$off of the frame's pixels are not in whole blocks: the compositor resampled the buffer"
    eval "$(count_colours "$work/area.png")"
    [ "$((RED + GREEN))" -gt 300 ] || fail "no frame in the capture"
}

sway_fractional() {
    grep -c -- '-> wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, [0-9]*, 1920, 1080, 7680, 1)' \
        "$work/stderr" | grep -qx 2 || fail "not two buffers of the mode's 1920 x 1080"
    grep -q -- '-> wp_viewport@[0-9]*\.set_destination(1097, 617)' "$work/stderr" || fail "no viewport to 1097 x 617"
    eventually frame_in_whole_blocks
    as_session swaymsg output HEADLESS-1 scale 1.5 >/dev/null || fail "no scale 1.5"
    viewport_at_1_5() {
        grep -q -- '-> wp_viewport@[0-9]*\.set_destination(1280, 720)' "$work/stderr" || fail "no viewport to 1280 x 720"
    }
    eventually viewport_at_1_5
    eventually frame_in_whole_blocks
    # The black pictures: the first output's before its first frame, the
    # second's; no other.
    [ "$(grep -c -- '-> wl_shm_pool@[0-9]*\.create_buffer(' "$work/stderr")" = 4 ] ||
        fail "buffers beside the frame's and the first black ones: $(grep -- '-> wl_shm_pool@[0-9]*\.create_buffer(' "$work/stderr")"
    kill -TERM "$saver_pid"
    expect_exit 0
}

case $3 in
saver)
    start_saver
    expect_running 2.5
    if [ "$kind" = weston ]; then
        eventually frames_shown
    else
        eventually frame_on_one_output
    fi
    expect_wayland_screen
    session_key a
    typed=$?
    [ "$typed" = 0 ] || [ "$typed" = 3 ] || fail "no key typed"
    if [ "$typed" = 0 ]; then
        expect_exit 65
        expect_desktop_back
        if [ "$kind" = sway ]; then
            # wtype's keymap is its own, with key codes of its choosing.
            start_saver
            expect_running 1.5
            session_key space
            expect_exit 32
            start_saver
            expect_running 1.5
            as_session wtype -s 300 / || fail "wtype failed"
            expect_exit 191
            # Alt-held keys and F10 are system keys, which end nothing; Alt+F4
            # closes the saver window, as on X with no window manager.
            start_saver
            expect_running 1.5
            as_session wtype -s 300 -M alt x -m alt || fail "wtype failed"
            as_session wtype -s 300 -k F10 || fail "wtype failed"
            expect_running 0.5
            as_session wtype -s 300 -M alt -k F4 -m alt || fail "wtype failed"
            expect_exit 0
        fi
    fi
    for signal in TERM INT HUP; do
        start_saver
        expect_running 1
        kill "-$signal" "$saver_pid"
        expect_exit 0
    done
    expect_desktop_back
    ;;
outputs)
    start_saver
    expect_running 2
    if [ "$kind" = sway ]; then
        # sway 1.7's headless outputs stay on when told to turn off: here an
        # output comes, and the frame stays where it is.
        as_session swaymsg create_output >/dev/null || fail "no output added"
        expect_running 1
        session_outputs=$(sway_outputs)
        eventually frame_on_one_output "${session_outputs%% *}"
    else
        # GNOME turns the frame's monitor off: the frame goes to the other;
        # the monitor back on is covered black, and the frame stays.
        [ "$kind" = gnome ] || fail "only sway and GNOME change their outputs here"
        as_session python3 "$here/gnome_monitors.py" Meta-1 || fail "Meta-0 not turned off"
        expect_running 1.5
        session_outputs="1280x1024+0+0"
        eventually frame_on_one_output
        as_session python3 "$here/gnome_monitors.py" Meta-0 Meta-1 || fail "Meta-0 not turned on"
        expect_running 1.5
        session_outputs="1920x1080+0+0 1280x1024+1920+0"
        eventually frame_on_one_output 1280x1024+1920+0
    fi
    session_key a
    expect_exit 65
    ;;
idle)
    [ "$kind" = sway ] || fail "only sway's swayidle is tried"
    command -v swayidle >/dev/null || {
        echo "SKIPPED [$case_name]: swayidle is not installed"
        exit 77
    }
    start_idle_saver "$session_home/ashfly"
    saver=$idle_saver_pid
    [ -n "$saver" ] || fail "swayidle started no saver: $(cat "$work/session/idle.err")"
    sleep 2.5
    kill -0 "$saver" 2>/dev/null || fail "the saver swayidle started ended on its own"
    eventually frame_on_one_output
    session_key a
    expect_gone "$saver" "'a' did not end the saver swayidle started"
    kill -TERM "$idle_pid"
    wait "$idle_pid"
    idle_pid=""
    ;;
gone)
    start_saver
    expect_running 1.5
    kill "$_session_pid"
    expect_exit 1
    [ "$(grep -vc '^ashfly timing' "$work/stderr")" = 1 ] || fail "not one line on stderr"
    ;;
stopped)
    for signal in TERM INT HUP; do
        start_saver
        expect_running 1
        kill -STOP "$_session_pid"
        kill "-$signal" "$saver_pid"
        started=$(date +%s%N)
        expect_exit 0
        echo "$case_name: SIG$signal with sway stopped: ended after $((($(date +%s%N) - started) / 1000000)) ms"
        kill -CONT "$_session_pid"
    done
    expect_desktop_back
    ;;
scale_2 | fractional)
    # The protocol's log shows the frame's two buffers at the output's real
    # pixels: weston's 1280 x 1024 (in the layout) at buffer scale 2, KWin's
    # 1920 x 1080 at 1.5, shown through the viewport.
    session_extra_environment="$session_extra_environment WAYLAND_DEBUG=1"
    if [ "$kind" = sway ]; then
        as_session swaymsg output HEADLESS-1 scale 1.75 >/dev/null || fail "no scale 1.75"
        session_extra_environment="$session_extra_environment ASHFLY_SCALER=integer"
    fi
    start_saver
    expect_running 2
    eventually frames_shown
    if [ "$kind" = sway ]; then
        sway_fractional
        exit 0
    fi
    if [ "$kind" = weston ]; then
        width=2560 height=2048
        grep -q -- '-> wl_surface@[0-9]*\.set_buffer_scale(2)' "$work/stderr" || fail "no buffer scale 2"
    else
        width=2880 height=1620
        grep -q -- '-> wp_viewport@[0-9]*\.set_destination(1920, 1080)' "$work/stderr" || fail "no viewport"
        eventually frame_on_one_output
    fi
    [ "$(grep -cE -- "-> wl_shm_pool@[0-9]+\.create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, $width, $height, $((width * 4)), 1\)" \
        "$work/stderr")" = 2 ] || fail "not two buffers of $width x $height"
    kill -TERM "$saver_pid"
    expect_exit 0
    grep -q '^ashfly timing: renderer wayland-shm ' "$work/stderr" || fail "not drawn by the Wayland screen"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

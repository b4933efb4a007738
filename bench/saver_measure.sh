#!/bin/bash
# The saver measured on screen: a full-screen run on an Xvfb of its own at
# 1920 x 1080 (24 bits, and 16 as remote desktops run) with the default
# settings, for each renderer, pixel depth and scaler (ASHFLY_SCALER; "sdl" is SDL's own stretch through the texture,
# nearest, on the software renderer too),
# and runs in a screen-saver host's window of the monitor's size (a window
# made here, named in XSCREENSAVER_WINDOW, as XScreenSaver names its own).
#   bench/saver_measure.sh [ASHFLY_BINARY] [FRAMES] [RUNS]
# RUNS, a grep pattern, picks runs from the list below by their line, as in
# 'sharp|accelerated 0' (all by default).
#   ASHFLY_MEASURE_SESSION=sway bench/saver_measure.sh [ASHFLY_BINARY] [FRAMES] [RUNS]
# measures in a headless sway (tests/support/wayland_session.sh) with one
# 1920 x 1080 output instead, sharp: the Wayland screen and the X screen
# through sway's Xwayland side by side, at 32 and 24 bits, taking turns
# three times each (RUNS picks by 'wayland', 'xwayland', '32'...).
# Figures come from the desktop screens' ASHFLY_TIMING=FRAMES line (see
# src/platform/desktop/timing.cpp): CPU per shown frame split into the core's
# drawing, the present, the vertical-blank wait and the poll; frames per
# second; peak resident memory. The time to the first present is measured
# both from this script's launch of the program and from the process's start.
set -u

binary=${1:-$(dirname "$0")/../build/bin/ashfly}
frames=${2:-600}
runs_wanted=${3:-}
display_number=${ASHFLY_MEASURE_DISPLAY:-129}  # another, for runs side by side
session=${ASHFLY_MEASURE_SESSION:-}
work=$(mktemp -d)
xvfb_pid=""
saver_pid=""
host_pid=""

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$session" ] && stop_wayland_session
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ -x "$binary" ] || { echo "no program at $binary" >&2; exit 1; }

value() { # value NAME LINE: the number after NAME in LINE
    echo "$2" | awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'
}

heading() {
    printf "%-8s %-5s %-12s %-5s %-8s %8s %8s %8s %8s %8s %8s %7s %9s %9s\n" where depth renderer bits scaler "cpu/fr" \
        core present wait poll fps "rss MB" "first(l)" "first(p)"
}

# One line of figures from the run's stderr (launched_ns: when it started);
# DEPTH is the X screen's, - where there is none.
report() { # report WHERE DEPTH BITS SCALER STDERR
    local first last first_launch_ms
    first=$(grep "renderer" "$5")
    last=$(grep "ashfly timing: frames" "$5")
    if [ -z "$last" ]; then
        echo "$1 $2 $3 $4: no figures"
        cat "$5"
        return
    fi
    first_launch_ms=$((($(printf "%.0f" "$(value first_present_unix_ns "$first")") - launched_ns) / 1000000))
    printf "%-8s %-5s %-12s %-5s %-8s %8s %8s %8s %8s %8s %8s %7.1f %9s %9s\n" "$1" "$2" "$(value renderer "$first")" \
        "$3" "$4" \
        "$(value cpu_per_frame_ms "$last")" "$(value core_ms "$last")" "$(value present_ms "$last")" \
        "$(value wait_ms "$last")" "$(value poll_ms "$last")" "$(value fps "$last")" \
        "$(awk -v kb="$(value peak_rss_kb "$last")" 'BEGIN { print kb / 1024 }')" "$first_launch_ms" \
        "$(value first_present_ms "$first")"
}

footer() {
    echo "CPU figures in ms per shown frame over $frames frames after the first; first present in ms after"
    echo "this script's launch (l) and after the process's start as the kernel records it (p, 10 ms ticks)."
}

if [ "$session" = sway ]; then
    . "$(dirname "$0")/../tests/support/wayland_session.sh"
    start_wayland_session sway "$work"
    case $? in
    0) ;;
    2) echo "no sway to measure in: $session_skip_reason" >&2; exit 1 ;;
    *) echo "sway did not start: $session_failure" >&2; exit 1 ;;
    esac
    # One output of 1920 x 1080, as on the Xvfb.
    as_session swaymsg output HEADLESS-2 disable >/dev/null
    cp "$binary" "$session_home/ashfly"
    mkdir -p "$session_home/config"
    [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session_home"
    heading
    for round in 1 2 3; do
        for run in "wayland wayland 0" "xwayland x11 0" "wayland wayland 1" "xwayland x11 1"; do
            [ -n "$runs_wanted" ] && ! echo "$run $([ "${run##* }" = 1 ] && echo 24 || echo 32)" |
                grep -Eq -- "$runs_wanted" && continue
            set -- $run
            where=$1 screen=$2 refuse=$3
            bits=$([ "$refuse" = 1 ] && echo 24 || echo 32)
            session_extra_environment="ASHFLY_SCREEN=$screen ASHFLY_X11_RENDERER=software ASHFLY_REFUSE_32BPP=$refuse
                ASHFLY_SCALER=sharp ASHFLY_TIMING=$frames XDG_CONFIG_HOME=$session_home/config"
            launched_ns=$(date +%s%N)
            start_session_client /dev/null "$work/stderr" "$session_home/ashfly" /s
            saver_pid=$session_client_pid
            for _ in $(seq $((frames / 3 + 200))); do
                grep -q "ashfly timing: frames" "$work/stderr" && break
                kill -0 "$saver_pid" 2>/dev/null || break
                sleep 0.05
            done
            kill -TERM "$saver_pid" 2>/dev/null
            wait "$saver_pid"
            saver_pid=""
            report "$where" "$([ "$screen" = x11 ] && echo 24 || echo -)" "$bits" sharp "$work/stderr"
        done
    done
    footer
    exit 0
fi

export DISPLAY=":$display_number"
xdpyinfo >/dev/null 2>&1 && { echo "display $DISPLAY is in use: set ASHFLY_MEASURE_DISPLAY" >&2; exit 1; }
screen_depth=""
# The X screen at DEPTH bits (24, or 16 as remote desktops and VNC run),
# started again when the depth changes from run to run.
use_screen_depth() { # use_screen_depth DEPTH
    [ "$screen_depth" = "$1" ] && return
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 || break; sleep 0.05; done
    fi
    Xvfb "$DISPLAY" -screen 0 "1920x1080x$1" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    screen_depth=$1
}
mkdir -p "$work/config"

heading
# where (screen: the saver's own window; host: a host's window), renderer,
# 32-bit mode refused, scaler, the X screen's depth
for run in "screen software 0 sdl 24" "screen software 0 nearest 24" "screen software 0 sharp 24" \
    "screen software 0 integer 24" "screen software 1 sdl 24" "screen software 1 nearest 24" \
    "screen software 1 sharp 24" "screen accelerated 0 nearest 24" "screen accelerated 0 sharp 24" \
    "screen accelerated 1 sharp 24" "host software 0 sharp 24" "host software 1 sharp 24" \
    "host accelerated 0 sharp 24" "screen software 0 sdl 16" "screen software 0 nearest 16" \
    "screen software 0 sharp 16" "screen software 1 sharp 16" "screen accelerated 0 sharp 16" \
    "host software 0 sharp 16"; do
    [ -n "$runs_wanted" ] && ! echo "$run" | grep -Eq -- "$runs_wanted" && continue
    set -- $run
    where=$1 renderer=$2 refuse=$3 scaler=$4
    use_screen_depth "$5"
    bits=$([ "$refuse" = 1 ] && echo 24 || echo 32)
    host_window=""
    if [ "$where" = host ]; then
        # Its commands' pipe is held open by itself, so it lasts until killed.
        rm -f "$work/host.fifo" "$work/host.out"
        mkfifo "$work/host.fifo"
        python3 "$(dirname "$0")/../tests/platform/x11/host_window.py" 1920 1080 000000 >"$work/host.out" \
            <>"$work/host.fifo" &
        host_pid=$!
        for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.05; done
        host_window=$(head -n 1 "$work/host.out")
    fi
    launched_ns=$(date +%s%N)
    env ${host_window:+XSCREENSAVER_WINDOW=$host_window} ASHFLY_X11_RENDERER=$renderer ASHFLY_REFUSE_32BPP=$refuse \
        ASHFLY_SCALER=$scaler ASHFLY_TIMING=$frames XDG_CONFIG_HOME="$work/config" "$binary" /s \
        2>"$work/stderr" &
    saver_pid=$!
    # Each frame is one refresh at 60 Hz; allow twice that and more.
    for _ in $(seq $((frames / 3 + 200))); do
        grep -q "ashfly timing: frames" "$work/stderr" && break
        kill -0 "$saver_pid" 2>/dev/null || break
        sleep 0.05
    done
    # A host's window hears no key of the saver's: the host ends it so.
    if [ "$where" = host ]; then kill -TERM "$saver_pid"; else xdotool key space; fi
    wait "$saver_pid"
    saver_pid=""
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null
        wait "$host_pid" 2>/dev/null
        host_pid=""
    fi
    report "$where" "$screen_depth" "$bits" "$scaler" "$work/stderr"
done
footer

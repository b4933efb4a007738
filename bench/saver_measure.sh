#!/bin/bash
# The saver measured on screen: a full-screen run on an Xvfb of its own at
# 1920 x 1080 (24 bits, and 16 as remote desktops run) and at 3840 x 2160,
# with the default settings, for each renderer, pixel depth and scaler
# (ASHFLY_SCALER; "sdl" is SDL's own stretch through the texture, nearest, on
# the software renderer too), and runs in a screen-saver host's window of the
# monitor's size (a window made here, named in XSCREENSAVER_WINDOW, as
# XScreenSaver names its own).
#   bench/saver_measure.sh [ASHFLY_BINARY] [FRAMES] [RUNS]
# RUNS, a grep pattern, picks runs from the list below by their line, as in
# 'sharp|accelerated 0' (all by default).
#   ASHFLY_MEASURE_SESSION=sway bench/saver_measure.sh [ASHFLY_BINARY] [FRAMES] [RUNS]
# measures in a headless sway (tests/support/wayland_session.sh) with one
# output instead, sharp: the Wayland screen and the X screen through sway's
# Xwayland side by side, at 32 and 24 bits, on an output of 1920 x 1080 and
# one of 3840 x 2160 (RUNS picks by 'wayland', 'xwayland', ' 32', '3840'...).
#
# Figures come from the desktop screens' ASHFLY_TIMING=FRAMES line (see
# src/platform/desktop/timing.cpp): CPU per shown frame split into the core's
# drawing, the present, the vertical-blank wait and the poll; frames per
# second; peak resident memory. Beside them, the display server's CPU per
# frame over the same frames, from /proc (the time its threads ran, in
# nanoseconds, from schedstat): Xvfb's, or sway's and its Xwayland's. The time
# to the first present is measured both from this script's launch of the
# program and from the process's start.
#
# Settings of the measurement, in the environment:
#   ASHFLY_MEASURE_ROUNDS       how many times the runs take turns (1, or 3 in
#                               sway); with more than one, the medians of each
#                               run's figures follow
#   ASHFLY_MEASURE_SAVER_CPU    a CPU the saver is pinned to (taskset -c)
#   ASHFLY_MEASURE_SERVER_CPU   a CPU the display server is pinned to
#   ASHFLY_MEASURE_DISPLAY      the Xvfb's display number (129), for runs side
#                               by side
set -u

binary=${1:-$(dirname "$0")/../build/bin/ashfly}
frames=${2:-600}
runs_wanted=${3:-}
display_number=${ASHFLY_MEASURE_DISPLAY:-129}
session=${ASHFLY_MEASURE_SESSION:-}
rounds=${ASHFLY_MEASURE_ROUNDS:-$([ "$session" = sway ] && echo 3 || echo 1)}
saver_cpu=${ASHFLY_MEASURE_SAVER_CPU:-}
server_cpu=${ASHFLY_MEASURE_SERVER_CPU:-}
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

# The nanoseconds a process's threads have run, or nothing when it is gone.
# From schedstat where the kernel keeps it, else from the clock ticks of
# stat (fields 14 and 15 after the command's name).
cpu_ns() { # cpu_ns PID
    local total=0 task ran
    [ -n "$1" ] && [ -d "/proc/$1" ] || return
    if [ -r "/proc/$1/schedstat" ]; then
        for task in /proc/"$1"/task/*/schedstat; do
            read -r ran _ <"$task" 2>/dev/null && total=$((total + ran))
        done
        echo "$total"
        return
    fi
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / hz }' "/proc/$1/stat"
}

# The servers whose CPU each run reports: "NAME PID" lines. sway starts its
# Xwayland detached from itself; it is the one serving this session's
# DISPLAY.
servers() {
    if [ "$session" = sway ]; then
        echo "sway ${_session_pid:-}"
        echo "xwayland $(pgrep -f "^Xwayland ${DISPLAY:-none}( |\$)" | head -n 1)"
    else
        echo "xvfb $xvfb_pid"
    fi
}

server_sample() { # server_sample FILE: each server's CPU now
    servers | while read -r name pid; do echo "$name $(cpu_ns "$pid")"; done >"$1"
}

# A server's CPU per frame, in ms, between two samples; - where it is not
# there in both.
server_ms() { # server_ms NAME BEFORE AFTER
    awk -v name="$1" -v frames="$frames" '
        FNR == NR && $1 == name { before = $2 }
        FNR != NR && $1 == name { after = $2 }
        END { if (before != "" && after != "") printf "%.3f", (after - before) / 1e6 / frames; else printf "-" }' \
        "$2" "$3"
}

# Waits for the run's first present and its figures, sampling the servers at
# each, polling often so that a sample is taken within a frame or so.
watch_run() { # watch_run STDERR
    local polls=$(((frames / 60 + 20) * 100))
    rm -f "$work/server.first" "$work/server.last"
    for _ in $(seq "$polls"); do
        if [ ! -e "$work/server.first" ] && grep -q "ashfly timing: renderer" "$1"; then
            server_sample "$work/server.first"
        fi
        if grep -q "ashfly timing: frames" "$1"; then
            server_sample "$work/server.last"
            return
        fi
        kill -0 "$saver_pid" 2>/dev/null || return
        sleep 0.01
    done
}

columns="%-8s %-5s %-9s %-12s %-5s %-8s %8s %8s %8s %8s %8s %8s %8s %8s %7s %9s %9s\n"
heading() {
    # shellcheck disable=SC2059
    printf "$columns" where depth size renderer bits scaler "cpu/fr" core present wait poll server xwl fps \
        "rss MB" "first(l)" "first(p)"
}

# One line of figures from the run's stderr (launched_ns: when it started);
# DEPTH is the X screen's, - where there is none. The same line goes to the
# figures file, for the medians.
report() { # report WHERE DEPTH SIZE BITS SCALER STDERR
    local first last first_launch_ms server xwl line
    first=$(grep "renderer" "$6")
    last=$(grep "ashfly timing: frames" "$6")
    if [ -z "$last" ]; then
        echo "$1 $2 $3 $4 $5: no figures"
        cat "$6"
        return
    fi
    first_launch_ms=$((($(printf "%.0f" "$(value first_present_unix_ns "$first")") - launched_ns) / 1000000))
    if [ "$session" = sway ]; then
        server=$(server_ms sway "$work/server.first" "$work/server.last")
        xwl=$(server_ms xwayland "$work/server.first" "$work/server.last")
    else
        server=$(server_ms xvfb "$work/server.first" "$work/server.last")
        xwl=-
    fi
    # shellcheck disable=SC2059
    line=$(printf "$columns" "$1" "$2" "$3" "$(value renderer "$first")" "$4" "$5" \
        "$(value cpu_per_frame_ms "$last")" "$(value core_ms "$last")" "$(value present_ms "$last")" \
        "$(value wait_ms "$last")" "$(value poll_ms "$last")" "$server" "$xwl" "$(value fps "$last")" \
        "$(awk -v kb="$(value peak_rss_kb "$last")" 'BEGIN { printf "%.1f", kb / 1024 }')" "$first_launch_ms" \
        "$(value first_present_ms "$first")")
    echo "$line"
    echo "$line" >>"$work/figures"
}

# With more than one round, each run's median of every figure.
medians() {
    [ "$rounds" -gt 1 ] && [ -s "$work/figures" ] || return
    echo "medians of $rounds rounds:"
    awk '
        function median(list, n,    sorted, i, j, t) {
            for (i = 1; i <= n; i++) sorted[i] = list[i]
            for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
                t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
            }
            return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
        }
        {
            key = $1 " " $2 " " $3 " " $4 " " $5 " " $6
            if (!(key in count)) order[++keys] = key
            n = ++count[key]
            for (f = 7; f <= 14; f++) values[key, f, n] = $f
        }
        END {
            for (k = 1; k <= keys; k++) {
                key = order[k]
                line = key
                for (f = 7; f <= 14; f++) {
                    if (values[key, f, 1] == "-") { line = line " -"; continue }
                    for (i = 1; i <= count[key]; i++) list[i] = values[key, f, i]
                    line = line sprintf(" %.3f", median(list, count[key]))
                }
                print line
            }
        }' "$work/figures" | while read -r -a fields; do
        # shellcheck disable=SC2059
        printf "$columns" "${fields[@]}" "" "" ""
    done
}

footer() {
    echo "CPU figures in ms per shown frame over $frames frames after the first (server: the display server's,"
    echo "xwl: sway's Xwayland's); first present in ms after this script's launch (l) and after the process's"
    echo "start as the kernel records it (p, 10 ms ticks). Saver on CPU ${saver_cpu:-any}, server on ${server_cpu:-any};"
    echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)."
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/figures"

if [ "$session" = sway ]; then
    . "$(dirname "$0")/../tests/support/wayland_session.sh"
    if [ -n "$server_cpu" ]; then
        # The compositor, and the Xwayland it starts, on their CPU.
        taskset -cp "$server_cpu" $$ >/dev/null
    fi
    start_wayland_session sway "$work"
    case $? in
    0) ;;
    2) echo "no sway to measure in: $session_skip_reason" >&2; exit 1 ;;
    *) echo "sway did not start: $session_failure" >&2; exit 1 ;;
    esac
    # The script itself back on every CPU, and one output, as on the Xvfb.
    [ -n "$server_cpu" ] && taskset -cp "0-$(($(nproc --all) - 1))" $$ >/dev/null
    as_session swaymsg output HEADLESS-2 disable >/dev/null
    cp "$binary" "$session_home/ashfly"
    mkdir -p "$session_home/config"
    [ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$session_home"
    output_size=""
    heading
    for round in $(seq "$rounds"); do
        for run in "wayland wayland 0 1920x1080" "xwayland x11 0 1920x1080" "wayland wayland 1 1920x1080" \
            "xwayland x11 1 1920x1080" "wayland wayland 0 3840x2160" "xwayland x11 0 3840x2160"; do
            set -- $run
            where=$1 screen=$2 refuse=$3 size=$4
            bits=$([ "$refuse" = 1 ] && echo 24 || echo 32)
            [ -n "$runs_wanted" ] && ! echo "$run $bits" | grep -Eq -- "$runs_wanted" && continue
            if [ "$output_size" != "$size" ]; then
                as_session swaymsg output HEADLESS-1 resolution "$size" >/dev/null
                output_size=$size
                sleep 0.5
            fi
            session_extra_environment="ASHFLY_SCREEN=$screen ASHFLY_X11_RENDERER=software ASHFLY_REFUSE_32BPP=$refuse
                ASHFLY_SCALER=sharp ASHFLY_TIMING=$frames XDG_CONFIG_HOME=$session_home/config"
            launched_ns=$(date +%s%N)
            start_session_client /dev/null "$work/stderr" ${saver_cpu:+taskset -c $saver_cpu} "$session_home/ashfly" /s
            saver_pid=$session_client_pid
            watch_run "$work/stderr"
            kill -TERM "$saver_pid" 2>/dev/null
            wait "$saver_pid"
            saver_pid=""
            report "$where" "$([ "$screen" = x11 ] && echo 24 || echo -)" "$size" "$bits" sharp "$work/stderr"
        done
    done
    medians
    footer
    exit 0
fi

export DISPLAY=":$display_number"
xdpyinfo >/dev/null 2>&1 && { echo "display $DISPLAY is in use: set ASHFLY_MEASURE_DISPLAY" >&2; exit 1; }
screen_kind=""
# The X screen at SIZE and DEPTH bits (24, or 16 as remote desktops and VNC
# run), started again when either changes from run to run.
use_screen() { # use_screen SIZE DEPTH
    [ "$screen_kind" = "$1x$2" ] && return
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 || break; sleep 0.05; done
    fi
    # taskset runs Xvfb in its own place, so the id is the server's.
    ${server_cpu:+taskset -c "$server_cpu"} Xvfb "$DISPLAY" -screen 0 "$1x$2" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
    screen_kind="$1x$2"
}
mkdir -p "$work/config"

heading
# where (screen: the saver's own window; host: a host's window), renderer,
# 32-bit mode refused, scaler, the X screen's depth, and its size unless
# 1920 x 1080
for round in $(seq "$rounds"); do
    for run in "screen software 0 sdl 24" "screen software 0 nearest 24" "screen software 0 sharp 24" \
        "screen software 0 integer 24" "screen software 1 sdl 24" "screen software 1 nearest 24" \
        "screen software 1 sharp 24" "screen accelerated 0 nearest 24" "screen accelerated 0 sharp 24" \
        "screen accelerated 1 sharp 24" "host software 0 sharp 24" "host software 1 sharp 24" \
        "host accelerated 0 sharp 24" "screen software 0 sdl 16" "screen software 0 nearest 16" \
        "screen software 0 sharp 16" "screen software 1 sharp 16" "screen accelerated 0 sharp 16" \
        "host software 0 sharp 16" "screen software 0 sharp 24 3840x2160" "screen software 1 sharp 24 3840x2160"; do
        [ -n "$runs_wanted" ] && ! echo "$run" | grep -Eq -- "$runs_wanted" && continue
        set -- $run
        where=$1 renderer=$2 refuse=$3 scaler=$4 size=${6:-1920x1080}
        use_screen "$size" "$5"
        bits=$([ "$refuse" = 1 ] && echo 24 || echo 32)
        host_window=""
        if [ "$where" = host ]; then
            # Its commands' pipe is held open by itself, so it lasts until killed.
            rm -f "$work/host.fifo" "$work/host.out"
            mkfifo "$work/host.fifo"
            python3 "$(dirname "$0")/../tests/platform/x11/host_window.py" "${size%x*}" "${size#*x}" 000000 \
                >"$work/host.out" <>"$work/host.fifo" &
            host_pid=$!
            for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.05; done
            host_window=$(head -n 1 "$work/host.out")
        fi
        launched_ns=$(date +%s%N)
        env ${host_window:+XSCREENSAVER_WINDOW=$host_window} ASHFLY_X11_RENDERER=$renderer \
            ASHFLY_REFUSE_32BPP=$refuse ASHFLY_SCALER=$scaler ASHFLY_TIMING=$frames XDG_CONFIG_HOME="$work/config" \
            ${saver_cpu:+taskset -c $saver_cpu} "$binary" /s 2>"$work/stderr" &
        saver_pid=$!
        watch_run "$work/stderr"
        # A host's window hears no key of the saver's: the host ends it so.
        if [ "$where" = host ]; then kill -TERM "$saver_pid"; else xdotool key space; fi
        wait "$saver_pid"
        saver_pid=""
        if [ -n "$host_pid" ]; then
            kill "$host_pid" 2>/dev/null
            wait "$host_pid" 2>/dev/null
            host_pid=""
        fi
        report "$where" "${screen_kind##*x}" "$size" "$bits" "$scaler" "$work/stderr"
    done
done
medians
footer

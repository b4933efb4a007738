#!/bin/bash
# The saver measured on screen: a full-screen run on an Xvfb of its own at
# 1920 x 1080 with the default settings, for each renderer and pixel depth.
#   bench/saver_measure.sh [ASHFLY_BINARY] [FRAMES]
# Figures come from the SDL screen's ASHFLY_SDL_TIMING=FRAMES line (see
# src/platform/sdl/timing.cpp): CPU per shown frame split into the core's
# drawing, the present, the vertical-blank wait and the poll; frames per
# second; peak resident memory. The time to the first present is measured
# both from this script's launch of the program and from the process's start.
set -u

binary=${1:-$(dirname "$0")/../build/bin/ashfly}
frames=${2:-600}
display_number=129
work=$(mktemp -d)
xvfb_pid=""
saver_pid=""

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

[ -x "$binary" ] || { echo "no program at $binary" >&2; exit 1; }
export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -p "$work/config"

value() { # value NAME LINE: the number after NAME in LINE
    echo "$2" | awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }'
}

printf "%-12s %-5s %-5s %8s %8s %8s %8s %8s %8s %7s %9s %9s\n" renderer bits scaler "cpu/fr" core present wait poll fps \
    "rss MB" "first(l)" "first(p)"
# renderer, 32-bit mode refused, scaler
for run in "software 0 sdl" "software 1 sdl" "software 0 rows" "accelerated 0 sdl" "accelerated 1 sdl"; do
    set -- $run
    renderer=$1 refuse=$2 scaler=$3
    bits=$([ "$refuse" = 1 ] && echo 24 || echo 32)
    launched_ns=$(date +%s%N)
    ASHFLY_SDL_RENDERER=$renderer ASHFLY_REFUSE_32BPP=$refuse ASHFLY_SDL_SCALER=$scaler ASHFLY_SDL_TIMING=$frames \
        XDG_CONFIG_HOME="$work/config" "$binary" /s 2>"$work/stderr" &
    saver_pid=$!
    # Each frame is one refresh at 60 Hz; allow twice that and more.
    for _ in $(seq $((frames / 3 + 200))); do
        grep -q "ashfly timing: frames" "$work/stderr" && break
        kill -0 "$saver_pid" 2>/dev/null || break
        sleep 0.05
    done
    xdotool key space
    wait "$saver_pid"
    saver_pid=""
    first=$(grep "renderer" "$work/stderr")
    last=$(grep "ashfly timing: frames" "$work/stderr")
    if [ -z "$last" ]; then
        echo "$renderer $bits: no figures"; cat "$work/stderr"; continue
    fi
    first_launch_ms=$(( ($(printf "%.0f" "$(value first_present_unix_ns "$first")") - launched_ns) / 1000000 ))
    printf "%-12s %-5s %-5s %8s %8s %8s %8s %8s %8s %7.1f %9s %9s\n" "$(value renderer "$first")" "$bits" "$scaler" \
        "$(value cpu_per_frame_ms "$last")" "$(value core_ms "$last")" "$(value present_ms "$last")" \
        "$(value wait_ms "$last")" "$(value poll_ms "$last")" "$(value fps "$last")" \
        "$(awk -v kb="$(value peak_rss_kb "$last")" 'BEGIN { print kb / 1024 }')" "$first_launch_ms" \
        "$(value first_present_ms "$first")"
done
echo "CPU figures in ms per shown frame over $frames frames after the first; first present in ms after"
echo "this script's launch (l) and after the process's start as the kernel records it (p, 10 ms ticks)."

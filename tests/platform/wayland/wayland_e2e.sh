#!/bin/bash
# The Wayland screen end to end, on compositors of the test's own:
#   wayland_e2e.sh ASHFLY_BINARY CASE
# sway_*: a headless sway 1.7 (layer shell) with two outputs, HEADLESS-1
#   1920 x 1080 at 0,0 and HEADLESS-2 1280 x 1024 at 1920,0, a blue desktop,
#   run as an unprivileged user as sway demands; screenshots by grim, keys
#   by wtype;
# weston_*: a headless weston 10 (xdg-shell only), screenshots by
#   weston-screenshooter; weston offers no virtual keyboard, so signals end
#   the saver there.
# A case is skipped, with the reason, where its compositor is not installed.
set -u

binary=$(realpath "$1")
case_name=$2

work=$(mktemp -d)
chmod 755 "$work"
compositor_pid=""
saver_pid=""
idle_pid=""

cleanup() {
    [ -n "$idle_pid" ] && kill "$idle_pid" 2>/dev/null
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    # The saver itself, whose shell was only its parent.
    [ -s "$home/saver.pid" ] && kill -KILL "$(cat "$home/saver.pid")" 2>/dev/null
    [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    for log in "$work"/home/saver.err "$work"/compositor.log; do
        [ -s "$log" ] && tail -n 15 "$log" | sed "s|^|  $(basename "$log"): |" >&2
    done
    exit 1
}

skip() {
    echo "SKIPPED [$case_name]: $*"
    exit 0
}

# Everything of the session runs as this user: sway refuses to run as root.
runtime=$work/runtime
home=$work/home
mkdir -p "$runtime" "$home/config"
chmod 700 "$runtime"
# The settings file: trail None, two systems, red and green, so that a swap
# of red and blue shows as blue.
printf '\x01\x02\xff\x00\x00\x00\xff\x00' >"$home/config/ashfly.ini"
# A copy the session's user can run wherever the build tree lives.
cp "$binary" "$work/ashfly"
chmod 755 "$work/ashfly"
as_session=()
if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$runtime" "$home"
    as_session=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
session() { # session COMMAND...: in the session's environment, as its user
    "${as_session[@]}" env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/config" \
        ${socket:+WAYLAND_DISPLAY=$socket} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} \
        ${ASHFLY_SDL_TIMING:+ASHFLY_SDL_TIMING=$ASHFLY_SDL_TIMING} "$@"
}

start_compositor() { # start_compositor COMMAND...: its own process id in compositor_pid
    session sh -c 'echo $$ >"$HOME/compositor.pid"; exec env "$@"' compositor "$@" >"$work/compositor.log" 2>&1 &
    for _ in $(seq 50); do
        [ -s "$home/compositor.pid" ] && break
        sleep 0.05
    done
    compositor_pid=$(cat "$home/compositor.pid")
}

start_sway() {
    command -v sway >/dev/null || skip "sway is not installed"
    cat >"$work/sway.config" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0
output HEADLESS-2 resolution 1280x1024 position 1920 0
output * bg #2020c0 solid_color
xwayland disable
EOF
    chmod 644 "$work/sway.config"
    start_compositor WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 \
        sway -c "$work/sway.config"
    for _ in $(seq 100); do
        socket=$(ls "$runtime" 2>/dev/null | grep -m 1 '^wayland-[0-9]*$')
        SWAYSOCK=$(ls "$runtime"/sway-ipc.* 2>/dev/null | head -n 1)
        [ -n "$socket" ] && [ -n "$SWAYSOCK" ] && session swaymsg -t get_outputs >/dev/null 2>&1 && break
        kill -0 "$compositor_pid" 2>/dev/null || fail "sway did not start"
        sleep 0.1
    done
    [ -n "$SWAYSOCK" ] || fail "sway did not answer"
    # The desktop's blue is up before the saver covers it.
    for _ in $(seq 50); do
        session grim -o HEADLESS-2 "$home/before.png" 2>/dev/null && [ "$(blue_share "$work/home/before.png")" -gt 90 ] &&
            break
        sleep 0.1
    done
}

start_weston() { # start_weston [SCALE]
    command -v weston >/dev/null || skip "weston is not installed"
    socket=ashfly-wayland-test
    start_compositor weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 --scale="${1:-1}" \
        --socket="$socket" --idle-time=0 --debug
    for _ in $(seq 100); do
        [ -S "$runtime/$socket" ] && break
        kill -0 "$compositor_pid" 2>/dev/null || fail "weston did not start"
        sleep 0.1
    done
    [ -S "$runtime/$socket" ] || fail "weston made no socket"
    sleep 0.5
}

# The saver as the session's user; its exit code lands in saver.rc.
start_saver() {
    rm -f "$home/saver.rc"
    session sh -c '"$@" 2>"$HOME/saver.err" & echo $! >"$HOME/saver.pid"; wait $!; echo $? >"$HOME/saver.rc"' \
        saver "$work/ashfly" /s &
    saver_pid=$!
    for _ in $(seq 50); do
        [ -s "$home/saver.pid" ] && break
        sleep 0.05
    done
}

expect_exit_within() { # expect_exit_within SECONDS CODE
    local tenths=$(($1 * 10 * ${ASHFLY_TEST_TIME_SCALE:-1}))
    for _ in $(seq "$tenths"); do
        [ -s "$home/saver.rc" ] && break
        sleep 0.1
    done
    [ -s "$home/saver.rc" ] || fail "the saver is still running after $1 s"
    wait "$saver_pid"
    saver_pid=""
    local code
    code=$(cat "$home/saver.rc")
    [ "$code" = "$2" ] || fail "exit code $code, expected $2"
}

expect_running() { # expect_running SECONDS
    sleep "$1"
    [ -s "$home/saver.rc" ] && fail "the saver ended on its own with $(cat "$home/saver.rc")"
    return 0
}

signal_saver() { # signal_saver SIGNAL
    kill "-$1" "$(cat "$home/saver.pid")"
}

# Lit pixels of a picture (or the part CROP, WxH+X+Y, of it) by kind: RED,
# GREEN, BLUE (the desktop, or a red/blue swap), OTHER.
count_colours() { # count_colours PICTURE [CROP]
    convert "$1" ${2:+-crop "$2" +repage} -alpha off -format %c histogram:info:- |
        awk '{ n = $1 + 0; line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line); gsub(/ /, "", line);
               split(line, c, ","); r = c[1] + 0; g = c[2] + 0; b = c[3] + 0;
               if (r > 100 && g < 60 && b < 60) red += n; else if (g > 100 && r < 60 && b < 60) green += n;
               else if (b > 100 && r < 60 && g < 60) blue += n; else if (r + g + b > 0) other += n; }
             END { printf "RED=%d GREEN=%d BLUE=%d OTHER=%d\n", red, green, blue, other }'
}

# The percentage of a picture in the desktop's blue.
blue_share() {
    local counts
    counts=$(count_colours "$1") || return 1
    eval "$counts"
    echo $((BLUE * 100 / $(identify -format '%w*%h' "$1")))
}

expect_frame() { # expect_frame PICTURE: both systems' colours, nothing else lit
    local counts
    counts=$(count_colours "$1") || fail "no colours counted"
    eval "$counts"
    echo "$case_name: $counts in $(basename "$1")"
    [ "$RED" -ge 500 ] && [ "$GREEN" -ge 500 ] || fail "no frame of red and green in $(basename "$1") ($counts)"
    [ "$BLUE" = 0 ] || fail "the desktop shows in $(basename "$1") ($counts)"
}

expect_black() { # expect_black PICTURE
    local counts
    counts=$(count_colours "$1") || fail "no colours counted"
    eval "$counts"
    [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "$(basename "$1") is not black ($counts)"
}

shot() { # shot OUTPUT NAME: one output of sway's
    session grim -o "$1" "$home/$2.png" || fail "no screenshot of $1"
    echo "$home/$2.png"
}

case $case_name in
sway_frame_and_key)
    # The frame on the leftmost output, the other black over the blue
    # desktop; 'a' ends it with its code, and nothing of it stays.
    start_sway
    start_saver
    expect_running 2
    expect_frame "$(shot HEADLESS-1 first)"
    expect_black "$(shot HEADLESS-2 second)"
    [ -s "$home/saver.err" ] && fail "the saver printed something"
    session wtype a || fail "wtype failed"
    expect_exit_within 2 65
    sleep 0.3
    [ "$(blue_share "$(shot HEADLESS-1 after)")" -gt 95 ] || fail "the saver's surface stayed on HEADLESS-1"
    [ "$(blue_share "$(shot HEADLESS-2 after2)")" -gt 95 ] || fail "the saver's surface stayed on HEADLESS-2"
    ;;
sway_signals)
    start_sway
    for signal in TERM INT HUP; do
        start_saver
        expect_running 1
        signal_saver "$signal"
        expect_exit_within 1 0
    done
    [ -s "$home/saver.err" ] && fail "the saver printed something"
    [ "$(blue_share "$(shot HEADLESS-1 after)")" -gt 95 ] || fail "the saver's surface stayed"
    ;;
sway_outputs)
    # An output added while it runs is covered black; one that goes is
    # dropped, and the saver keeps running.
    start_sway
    start_saver
    expect_running 1
    session swaymsg create_output >/dev/null || fail "no output added"
    expect_running 1
    expect_black "$(shot HEADLESS-3 third)"
    session swaymsg output HEADLESS-2 disable >/dev/null || fail "HEADLESS-2 not disabled"
    expect_running 1
    expect_frame "$(shot HEADLESS-1 still)"
    signal_saver TERM
    expect_exit_within 1 0
    ;;
sway_swayidle)
    # The README's line with a timeout of one second: the seat has no
    # input device, so it is idle at once.
    start_sway
    command -v swayidle >/dev/null || skip "swayidle is not installed"
    session swayidle -w timeout 1 "$work/ashfly /s 2>$home/saver.err" >/dev/null 2>&1 &
    idle_pid=$!
    sleep 3
    pgrep -f "^$work/ashfly /s" >/dev/null || fail "swayidle started no saver"
    expect_frame "$(shot HEADLESS-1 idle)"
    sleep 1
    pgrep -f "^$work/ashfly /s" >/dev/null || fail "the saver did not stay"
    session wtype a || fail "wtype failed"
    for _ in $(seq 20); do
        pgrep -f "^$work/ashfly /s" >/dev/null || break
        sleep 0.1
    done
    pgrep -f "^$work/ashfly /s" >/dev/null && fail "'a' did not end the saver"
    ;;
sway_compositor_gone)
    # One line on stderr and exit 1.
    start_sway
    start_saver
    expect_running 1
    kill "$compositor_pid"
    compositor_pid=""
    expect_exit_within 2 1
    [ "$(wc -l <"$home/saver.err")" = 1 ] || fail "not one line on stderr: $(cat "$home/saver.err")"
    ;;
weston_frame_and_signal | weston_scale_2)
    # A full-screen toplevel, paced by weston's frame callbacks: the timing
    # figures count the frames shown. (weston 10's screenshooter reads an
    # empty picture while a client's toplevel is full screen, so the
    # pictures are sway's.)
    scale=1
    [ "$case_name" = weston_scale_2 ] && scale=2
    start_weston "$scale"
    ASHFLY_SDL_TIMING=30 start_saver
    expect_running 3
    grep -q "ashfly timing: frames 30 " "$home/saver.err" || fail "not 30 frames shown in 3 s"
    signal_saver TERM
    expect_exit_within 1 0
    [ "$(grep -vc '^ashfly timing' "$home/saver.err")" = 0 ] || fail "the saver printed something"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

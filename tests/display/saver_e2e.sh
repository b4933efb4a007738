#!/bin/bash
# The saver end to end on its own Xvfb, driven by xdotool.
#   saver_e2e.sh ASHFLY_BINARY DISPLAY_NUMBER CASE
# Each case starts a fresh 1920 x 1080 X server, runs the saver with a
# settings file of its own and checks the exit code, the screen or stderr.
set -u

binary=$1
display_number=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
xvfb_pid=""
saver_pid=""
wm_pid=""
silent_pid=""

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null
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

# A case that cannot run here (a package it needs is not installed) says
# why; CTest reports it as skipped (SKIP_RETURN_CODE 77).
skip() {
    echo "SKIPPED [$case_name]: $*"
    exit 77
}

. "$here/../support/xvfb.sh"
. "$here/../support/saver_process.sh"
. "$here/../support/pictures.sh"

# The display number given is the preferred one; a busy one gives way.
start_xvfb() { # start_xvfb [DEPTH [SERVER_ARGUMENT...]]: 24 bits unless given
    local depth=${1:-24}
    [ $# -gt 0 ] && shift
    start_own_xvfb "$display_number" "1920x1080x$depth" "$work/xvfb.log" "$@" ||
        fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# The settings file: trail mode, system count, colour 1 (r, g, b), colour 2.
# Red and green, so that a swap of red and blue shows as blue.
write_settings() {
    mkdir -p "$work/config"
    printf "\\x$1\\x02\\xff\\x00\\x00\\x00\\xff\\x00" >"$work/config/ashfly.ini"
}

start_saver() {
    # The pointer starts away from the centre, as a user leaves it anywhere.
    [ -n "${DISPLAY:-}" ] && xdotool mousemove 0 0

    XDG_CONFIG_HOME="$work/config" "$binary" "$@" >"$work/stdout" 2>"$work/stderr" &
    saver_pid=$!
}

saver_window() {
    timeout 30 xdotool search --sync --name '^ashfly$' | head -n 1
}

# The saver puts the pointer at the middle of frame pixel (256, 192): x 961,
# y 541 on this screen. Once it is there, moves are the user's.
wait_until_settled() {
    saver_window >/dev/null || fail "no saver window"
    eventually pointer_centred
    sleep 0.3 # the warp's own motion event reaches the saver a little later
}

pointer_centred() {
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended before the pointer was centred"
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -ge 955 ] && [ "$X" -le 967 ] && [ "$Y" -ge 535 ] && [ "$Y" -le 547 ] ||
        fail "the pointer never reached the centre (it is at $X, $Y)"
}

# The window gone and the pointer drawn again.
expect_display_given_back() {
    xdotool search --name '^ashfly$' >/dev/null 2>&1 && fail "the saver window is still there"
    python3 "$here/cursor_is_visible.py" || fail "the pointer is not shown after the saver"
}

# Counts the lit pixels of the screen's frame area by kind, as count_colours
# does (RED, GREEN, BLUE: the colour a red/blue swap would make, OTHER,
# ANY_BLUE), and OUTSIDE (lit pixels in the black bars around the frame's
# area, $1: 1440x1080+240+0, the 4:3 area, unless given).
count_screen_colours() {
    local area=${1:-1440x1080+240+0}
    import -window root "$work/shot.png" || fail "no screenshot"
    count_colours "$work/shot.png" "$area"
    local lit_inside lit_everywhere
    lit_inside=$(convert "$work/shot.png" -crop "$area" +repage -threshold 0 -format "%[fx:int(mean*w*h+0.5)]" info:)
    lit_everywhere=$(convert "$work/shot.png" -threshold 0 -format "%[fx:int(mean*w*h+0.5)]" info:)
    echo "OUTSIDE=$((lit_everywhere - lit_inside))"
}

# Both systems' colours, nothing in a swapped colour, nothing outside the
# frame's area ($2, as for count_screen_colours). With $1 "pure", no pixel of
# any other colour either, as nearest and integer scaling of particles on
# black make none; with "edged", the sharp scaler's mixes at the particles'
# edges are there, and they are mixes of the frame's colours only; with
# "trails", more pixels of other colours than of the particles' own.
# A check for eventually: the saver may not have drawn yet.
expect_screen_colours() {
    local counts
    counts=$(count_screen_colours "${2:-}") || exit 1
    eval "$counts"
    echo "$case_name: $counts" | tr '\n' ' '
    echo
    [ "$RED" -gt 500 ] || fail "too few pixels in system 1's red ($counts)"
    [ "$GREEN" -gt 500 ] || fail "too few pixels in system 2's green ($counts)"
    [ "$BLUE" -eq 0 ] || fail "blue pixels: red and blue swapped? ($counts)"
    [ "$OUTSIDE" -eq 0 ] || fail "lit pixels outside the frame ($counts)"
    case "${1:-}" in
    trails)
        [ "$OTHER" -gt "$((RED + GREEN))" ] || fail "no trails ($OTHER pixels beside the particles)"
        ;;
    pure)
        [ "$OTHER" -eq 0 ] || fail "mixed colours in a frame of lone particles ($counts)"
        ;;
    edged)
        [ "$OTHER" -gt 500 ] || fail "no mixed pixels at the particles' edges: not the sharp scaler? ($counts)"
        [ "$ANY_BLUE" -eq 0 ] || fail "mixed pixels with blue in them, which the frame has not ($counts)"
        ;;
    esac
}

expect_window_covers_screen() {
    local window geometry
    window=$(saver_window) || fail "no saver window"
    geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                            /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
    [ "$geometry" = "1920x1080+0+0" ] || fail "the saver window is $geometry, not the whole screen"
}

# Checks for eventually: the window manager manages windows, and the window
# $1 is one of them.
wm_ready() { [ -e "$work/wm-ready" ] || fail "openbox did not start: $(cat "$work/wm.log")"; }
managed() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "$(printf '0x%x' "$1")" || fail "openbox does not manage the saver window"
}

case "$case_name" in
key_press)
    start_xvfb
    write_settings 01
    start_saver /s
    wait_until_settled
    xdotool key space
    expect_exit 32
    expect_display_given_back
    ;;
unknown_settings)
    # A layer setting with a value it does not know: one line each, once,
    # and the saver runs with the default.
    start_xvfb
    write_settings 01
    ASHFLY_SCALER=bogus ASHFLY_X11_RENDERER=gpu ASHFLY_TIMING=abc start_saver /s
    wait_until_settled
    xdotool key space
    expect_exit 32
    printf '%s\n' 'ashfly: ASHFLY_SCALER=bogus ignored: it takes sharp, nearest, integer or sdl' \
        'ashfly: ASHFLY_X11_RENDERER=gpu ignored: it takes software or accelerated' \
        'ashfly: ASHFLY_TIMING=abc ignored: it takes a whole number of frames' | sort >"$work/expected"
    sort "$work/stderr" | diff "$work/expected" - >"$work/difference" ||
        fail "stderr is not one line per unknown setting: $(cat "$work/difference")"
    ;;
buttons)
    # A press ends the saver with its key-state flags, its own button included.
    start_xvfb
    write_settings 01
    for button_and_code in "1 1" "3 2" "2 16"; do
        set -- $button_and_code
        start_saver /s
        wait_until_settled
        xdotool click "$1"
        expect_exit "$2"
    done
    ;;
alt_keys)
    # Keys held with Alt are system keys, which do not end the saver; Alt+F4
    # closes its window, with no window manager to catch it first.
    start_xvfb
    write_settings 01
    start_saver /s
    wait_until_settled
    xdotool key alt+x
    sleep 0.3
    kill -0 "$saver_pid" 2>/dev/null || fail "Alt+X ended the saver"
    xdotool key alt+F4
    expect_exit 0
    expect_display_given_back
    ;;
pointer_from_corner)
    # Started with the pointer in a corner, the saver keeps running until the
    # pointer really moves; then a move far from the centre ends it with 0.
    start_xvfb
    write_settings 01
    xdotool mousemove 0 0
    start_saver /s
    wait_until_settled
    sleep 0.5
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended without input"
    xdotool mousemove 200 900
    expect_exit 0
    ;;
close_request)
    # The window manager's close request (WM_DELETE_WINDOW), sent as a window
    # manager sends it; no window manager runs here.
    start_xvfb
    write_settings 01
    start_saver /s
    wait_until_settled
    python3 "$here/send_close_request.py" "$(saver_window)" || fail "no close request sent"
    expect_exit 0
    expect_display_given_back
    ;;
signals)
    start_xvfb
    write_settings 01
    for signal in TERM INT HUP; do
        start_saver /s
        saver_window >/dev/null || fail "no saver window"
        kill -"$signal" "$saver_pid"
        expect_exit 0
        expect_display_given_back
        [ -s "$work/stderr" ] && fail "SIG$signal: the saver printed something"
    done
    ;;
signals_at_start)
    # Each signal as soon as the saver catches it, while the X screen starts,
    # and while an X server that takes the connection and never answers
    # holds it (an abstract socket of this case's display number, which no
    # Xvfb of this case takes): exit 0, nothing said, nothing left.
    caught() { # a check for eventually: the saver has its own SIGHUP, SIGINT and SIGTERM
        local mask
        mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$saver_pid/status" 2>/dev/null)
        [ -n "$mask" ] && [ $((16#$mask & 0x4003)) = $((0x4003)) ] || fail "the close signals are not caught"
    }
    python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX)
listener.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
listener.listen(8)
print("ready", flush=True)
taken = []
while True:
    taken.append(listener.accept()[0])
    print("connected", flush=True)' "$((display_number + 1000))" >"$work/silent.out" 2>&1 &
    silent_pid=$!
    eventually grep -q ready "$work/silent.out"
    connections=0
    connected() { [ "$(grep -c connected "$work/silent.out")" -gt "$connections" ] || fail "the saver never connected"; }
    for signal in TERM INT HUP; do
        DISPLAY=:$((display_number + 1000)) XDG_CONFIG_HOME="$work/config" "$binary" /s >"$work/stdout" 2>"$work/stderr" &
        saver_pid=$!
        eventually connected
        connections=$((connections + 1))
        kill -"$signal" "$saver_pid"
        expect_exit 0
        [ -s "$work/stderr" ] && fail "SIG$signal to a saver the silent X server holds: it said something"
    done
    kill "$silent_pid"
    wait "$silent_pid" 2>/dev/null
    silent_pid=""
    start_xvfb
    write_settings 01
    for signal in TERM INT HUP; do
        start_saver /s
        eventually caught
        kill -"$signal" "$saver_pid"
        expect_exit 0
        expect_display_given_back
        [ -s "$work/stderr" ] && fail "SIG$signal at the start: the saver said something"
    done
    ;;
other_modes)
    # A preview request and an unknown switch end at once and open no window.
    start_xvfb
    for switch in "/p 123" "-x"; do
        # shellcheck disable=SC2086
        start_saver $switch
        expect_exit 0
        expect_display_given_back
        # Without any display they still end with 0 and say nothing: they never
        # tried to open one.
        (
            unset DISPLAY WAYLAND_DISPLAY
            XDG_CONFIG_HOME="$work/config" "$binary" $switch >"$work/stdout" 2>"$work/stderr"
        ) || fail "'$switch' without a display: exit code $?"
        [ -s "$work/stderr" ] && fail "'$switch' without a display said something"
    done
    ;;
screenshot)
    # The default scaler, sharp: each particle's edge mixed into the black.
    start_xvfb
    write_settings 01
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours edged
    expect_window_covers_screen
    python3 "$here/cursor_is_visible.py"
    [ $? = 1 ] || fail "the pointer is drawn over the saver"
    xdotool key Escape
    expect_exit 27
    expect_display_given_back
    [ -s "$work/stderr" ] && fail "the saver said something: $(cat "$work/stderr")"
    ;;
screenshot_24_bits)
    start_xvfb
    write_settings 01
    export ASHFLY_REFUSE_32BPP=1
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours edged
    xdotool key Return
    expect_exit 13
    ;;
screenshot_16_bit_screen | screenshot_15_bit_screen | no_shared_memory)
    # Screens of 16 and 15 bits, as VNC and remote desktops run, get the
    # sharp scaler's pixels too (its mixed edges show it drew them); so does
    # an X server without MIT-SHM, as a remote display is, and there the
    # saver says once why the frames cost more.
    case $case_name in
    screenshot_16_bit_screen) start_xvfb 16 ;;
    screenshot_15_bit_screen) start_xvfb 15 ;;
    no_shared_memory) start_xvfb 24 -extension MIT-SHM ;;
    esac
    write_settings 01
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours edged
    xdotool key Escape
    expect_exit 27
    if [ "$case_name" = no_shared_memory ]; then
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "not exactly one line on stderr: $(cat "$work/stderr")"
        grep -q '^ashfly: the X server offers no shared memory (MIT-SHM), as on a remote display' "$work/stderr" ||
            fail "no word of the missing MIT-SHM: $(cat "$work/stderr")"
    fi
    ;;
screenshot_nearest | screenshot_nearest_24_bits)
    start_xvfb
    write_settings 01
    # Under the scaler's older name, which is still read.
    export ASHFLY_SDL_SCALER=nearest
    [ "$case_name" = screenshot_nearest_24_bits ] && export ASHFLY_REFUSE_32BPP=1
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours pure
    xdotool key Escape
    expect_exit 27
    ;;
screenshot_integer)
    # Twice the frame, 1024 x 768 in the middle of 1920 x 1080, black around.
    start_xvfb
    write_settings 01
    export ASHFLY_SCALER=integer
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours pure 1024x768+448+156
    xdotool key Escape
    expect_exit 27
    ;;
screenshot_accelerated | screenshot_accelerated_integer)
    # The accelerated renderer's scalers, drawn under Xvfb by Mesa's llvmpipe:
    # sharp in two GPU steps (whole factor, then linear), integer in one.
    start_xvfb
    write_settings 01
    export ASHFLY_X11_RENDERER=accelerated ASHFLY_TIMING=1000000
    [ "$case_name" = screenshot_accelerated_integer ] && export ASHFLY_SCALER=integer
    start_saver /s
    wait_until_settled
    # The first frame shown names its renderer.
    eventually grep -q "^ashfly timing: renderer " "$work/stderr"
    grep -q "^ashfly timing: renderer opengl" "$work/stderr" ||
        skip "no OpenGL renderer here ($(grep -o 'renderer [^ ]*' "$work/stderr"))"
    if [ "$case_name" = screenshot_accelerated ]; then
        eventually expect_screen_colours edged
    else
        eventually expect_screen_colours pure 1024x768+448+156
    fi
    xdotool key Escape
    expect_exit 27
    ;;
box_trails)
    # Box trails smear the particles into their neighbours: colours that no
    # particle has, far more of them than particles.
    start_xvfb
    write_settings 02
    start_saver /s
    wait_until_settled
    eventually expect_screen_colours trails
    xdotool key a
    expect_exit 65
    ;;
window_manager)
    # Under a window manager the window still covers the screen, and the
    # manager's own Alt+F4 closes it.
    command -v openbox >/dev/null || skip "openbox is not installed"
    start_xvfb
    # A window mapped while openbox is still starting is lost to it; its
    # startup command runs once it manages windows.
    openbox --config-file /etc/xdg/openbox/rc.xml --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    eventually wm_ready
    write_settings 01
    start_saver /s
    wait_until_settled
    window=$(saver_window)
    eventually managed "$window"
    eventually expect_window_covers_screen
    xdotool key alt+F4
    expect_exit 0
    expect_display_given_back
    ;;
input_messages)
    # Here the program is the input probe, which prints each message its
    # window hears: "<message> <wParam> <x> <y> <lParam>".
    start_xvfb
    start_saver
    wait_until_settled
    heard_now() { # heard_now LINE: the probe printed it
        grep -qx -- "$1" "$work/stdout" ||
            fail "the probe never heard '$1'; it heard: $(tr '\n' '|' <"$work/stdout")"
    }
    heard() { eventually heard_now "$1"; }
    # The move to the centre is the first one heard: the place the pointer
    # had before the warp is never reported.
    eventually first_move_heard "0x200 0 256 192 0xc00100"
    # In the black bar left of the frame x is negative, as 16-bit two's complement.
    xdotool mousemove 100 540
    heard "0x200 0 -49 192 0xc0ffcf"
    xdotool mousemove 961 20
    heard "0x200 0 256 7 0x70100"
    # A press includes its own button, a release does not; Shift is MK_SHIFT.
    xdotool keydown shift click 1 keyup shift
    heard "0x100 16 1 0 0x1"
    heard "0x201 5 256 7 0x70100"
    heard "0x202 4 256 7 0x70100"
    heard "0x101 16 1 -16384 0xc0000001"
    xdotool click 2
    heard "0x207 16 256 7 0x70100"
    heard "0x208 0 256 7 0x70100"
    xdotool click 3
    heard "0x204 2 256 7 0x70100"
    # Alt makes system keys, with bit 29 of lParam; F10 is one on its own.
    xdotool key alt+x
    heard "0x104 18 1 8192 0x20000001"
    heard "0x104 88 1 8192 0x20000001"
    xdotool key F10 bracketleft KP_Add Escape Return
    heard "0x104 121 1 0 0x1"
    heard "0x100 219 1 0 0x1"
    heard "0x100 107 1 0 0x1"
    heard "0x100 27 1 0 0x1"
    heard "0x100 13 1 0 0x1"
    # Every key has a code: Menu is VK_APPS, keypad = VK_OEM_NEC_EQUAL, and a
    # key that Windows has no code for gives 0xFF, as Windows reports it.
    xdotool key Menu KP_Equal XF86MonBrightnessUp
    heard "0x100 93 1 0 0x1"
    heard "0x100 146 1 0 0x1"
    heard "0x100 255 1 0 0x1"
    # Keys SDL itself drops, having no scancode for their X key code (a
    # keysym xdotool has to put in the keymap first, F21 and a launch key
    # here), still arrive as a press with 0xFF.
    presses() { grep -c '^0x100 ' "$work/stdout"; }
    more_presses_than() { [ "$(presses)" -gt "$1" ] || fail "no key press heard for $key"; }
    for key in 0x1008ff99 F21 XF86LaunchA; do
        before=$(presses)
        xdotool key "$key"
        eventually more_presses_than "$before"
        [ "$(grep '^0x100 ' "$work/stdout" | tail -n 1)" = "0x100 255 1 0 0x1" ] ||
            fail "$key heard as '$(grep '^0x100 ' "$work/stdout" | tail -n 1)'"
    done
    kill -TERM "$saver_pid"
    expect_exit 0
    heard "0x10 0 0 0 0"
    heard "0x2 0 0 0 0"
    ;;
no_display)
    unset DISPLAY WAYLAND_DISPLAY
    start_saver /s
    expect_exit 1
    [ "$(wc -l <"$work/stderr")" = "1" ] || fail "not exactly one line on stderr"
    grep -q '^ashfly: cannot open the display: ' "$work/stderr" || fail "unexpected stderr: $(cat "$work/stderr")"
    [ -s "$work/stdout" ] && fail "something on stdout"
    # A display that nothing answers on is named, with what went wrong.
    DISPLAY=:4093 start_saver /s
    expect_exit 1
    [ "$(wc -l <"$work/stderr")" = "1" ] || fail "not exactly one line on stderr for DISPLAY=:4093"
    grep -q '^ashfly: cannot open the display :4093 (DISPLAY): no X server there' "$work/stderr" ||
        fail "the display nothing answers on is not named: $(cat "$work/stderr")"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

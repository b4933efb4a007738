#!/bin/bash
# The saver of the Windows build under Wine:
#   saver_cases.sh CASE
# with WINEPREFIX, WINE_TEST_WORK, WINE_TEST_SCR and WINE_TEST_FRAMES (the
# Linux build's ashfly-frames) set by run_cases.sh. Without a settings file
# the saver runs with the defaults, which the frame tool is given by switch.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

settings=(--trail 1 --count 2 --colour1 255,255,255 --colour2 255,255,0)
# The saver is stopped at the first screen that shows a frame, a moment into
# its run however fast the machine is; the search stops at the frame that
# matches, and this many passes bound it when none does.
SEARCHED_PASSES=40000

# Stops the running saver once its screen shows a frame (mostly black, some
# particles lit) and takes the screen as it is; prints the saver's process
# id.
shoot_running_saver() {
    eventually stopped_on_a_frame >&2
    cat "$WINE_TEST_WORK/saver_pid"
}

stopped_on_a_frame() {
    local pid
    [ -s "$WINE_TEST_WORK/exit" ] &&
        fail "the saver ended: exit $(cat "$WINE_TEST_WORK/exit"), $(cat "$WINE_TEST_WORK/stderr" 2>/dev/null)"
    pid=$(program_process)
    [ -n "$pid" ] || fail "the saver is not running"
    kill -STOP "$pid"
    screenshot "$WINE_TEST_WORK/shot"
    if [ "$(pixels_of_colour "$WINE_TEST_WORK/shot.rgb" 000000)" -gt $((512 * 384 / 2)) ] &&
        [ "$(largest_colour_area "$WINE_TEST_WORK/shot.rgb")" -gt 0 ]; then
        echo "$pid" >"$WINE_TEST_WORK/saver_pid"
        return 0
    fi
    kill -CONT "$pid"
    fail "the saver's screen shows no frame yet"
}

# The number of the Linux build's frame that equals the screenshot, or why
# none did.
find_linux_frame() {
    "$WINE_TEST_FRAMES" --passes "$SEARCHED_PASSES" "${settings[@]}" "$@" --raw /dev/stdout 2>/dev/null |
        python3 "$here/find_frame.py" "${find_frame_options[@]}" "$WINE_TEST_WORK/shot.rgb"
}

# A stop can catch the screen while Wine copies a frame to it: then the
# saver runs on a little and is taken again, twice at most.
shoot_and_find() {
    local attempt
    for attempt in 1 2 3; do
        if frame=$(find_linux_frame "$@"); then
            return 0
        fi
        cp "$WINE_TEST_WORK/shot.png" "$WINE_TEST_WORK/unmatched-$attempt.png"
        [ "$attempt" -eq 3 ] && return 1
        kill -CONT "$pid"
        sleep 1
        kill -STOP "$pid"
        screenshot "$WINE_TEST_WORK/shot"
    done
}

# Space ends the continued saver. Its window covers the screen and takes the
# keys wherever the pointer is; the pointer is not moved, which could end it.
end_with_space() {
    kill -CONT "$1"
    sleep 0.5
    xdotool key space
}

case_name=$1
rm -f "$(settings_file)"
install_program
case $case_name in
shows_linux_frames_32)
    # A 512 x 384 X screen of depth 24 is the 32-bit mode Wine offers.
    start_x 512x384x24
    trace_modes=1 start_program /s
    pid=$(shoot_running_saver) || exit 1
    modes=$(tr '\n' ' ' <"$WINE_TEST_WORK/modes")
    [ "$modes" = "32 " ] || fail "the saver asked for the modes $modes, expected 32 bits only"
    find_frame_options=(--pixel 4)
    shoot_and_find || fail "the screen equals none of the Linux build's first $SEARCHED_PASSES frames: $frame"
    echo "32 bits asked for and given; the screen is frame $frame of the Linux build, byte for byte"
    end_with_space "$pid"
    code=$(wait_for_exit 20) || fail "the saver did not end on a key press"
    [ "$code" = 32 ] || fail "exit code $code after space, expected 32"
    ;;
falls_back_to_24)
    # A Wine desktop on a 16-bit screen offers 24 bits at 512 x 384 but not
    # 32: the saver's second choice. The 16-bit screen keeps the top 5, 6
    # and 5 bits of red, green and blue.
    start_x 512x384x16
    trace_modes=1 start_program_on_desktop /s
    pid=$(shoot_running_saver) || exit 1
    modes=$(tr '\n' ' ' <"$WINE_TEST_WORK/modes")
    [ "$modes" = "32 24 " ] || fail "the saver asked for the modes $modes, expected 32 and then 24 bits"
    find_frame_options=(--pixel 3 --screen-bits 5,6,5)
    shoot_and_find --depth 24 ||
        fail "the screen shows none of the Linux build's first $SEARCHED_PASSES frames at 24 bits: $frame"
    echo "32 bits refused, 24 given; the screen is frame $frame of the Linux build at 24 bits, to the screen's 16 bits"
    end_with_space "$pid"
    wait_for_exit 20 >/dev/null || fail "the saver did not end on a key press"
    ;;
reads_settings_file)
    # Box trails, one system, orange (and a green that one system never
    # shows), from C:\windows\ashfly.ini: the blur on Windows too.
    printf '\x02\x01\xff\x40\x00\x00\xff\x00' >"$(settings_file)"
    settings=(--trail 2 --count 1 --colour1 255,64,0 --colour2 0,255,0)
    start_x 512x384x24
    start_program /s
    pid=$(shoot_running_saver) || exit 1
    find_frame_options=(--pixel 4)
    shoot_and_find || fail "the screen equals none of the Linux build's first $SEARCHED_PASSES frames: $frame"
    echo "the screen is frame $frame of the Linux build with the file's settings, byte for byte"
    end_with_space "$pid"
    wait_for_exit 20 >/dev/null || fail "the saver did not end on a key press"
    ;;
preview_ends)
    start_x 512x384x24
    start_program /p 1234
    code=$(wait_for_exit 20) || fail "/p 1234 did not end at once"
    [ "$code" = 0 ] || fail "/p 1234 ended with $code, expected 0"
    ;;
other_switch_ends)
    start_x 512x384x24
    start_program -x
    code=$(wait_for_exit 20) || fail "-x did not end at once"
    [ "$code" = 0 ] || fail "-x ended with $code, expected 0"
    ;;
*)
    fail "no case $case_name"
    ;;
esac

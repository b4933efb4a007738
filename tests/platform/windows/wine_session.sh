# Sourced by the tests of the Windows build under Wine: an X server, a Wine
# prefix and the program on them, and the checks the cases share.
#   WINE_TEST_PREFIX  a prefix made by make_prefix (the cases share one)
#   WINE_TEST_WORK    a scratch directory of the case
#   WINE_TEST_SCR     the program, copied into the prefix by install_program
# A case calls fail with the reason or returns; the runner reports it.

xvfb_pid=""
program_pid=""

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A case that cannot run here says why; the runner reports it as skipped.
skip() {
    echo "SKIP: $*" >&2
    exit 77
}

# The fast prefix: 32-bit, without the .NET and HTML engines Wine would
# otherwise offer to download.
export WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all

make_prefix() {
    WINEPREFIX=$1 wineboot --init >/dev/null 2>&1 && WINEPREFIX=$1 wineserver --wait
}

windows_directory() {
    echo "$WINEPREFIX/drive_c/windows"
}

settings_file() {
    echo "$(windows_directory)/ashfly.ini"
}

# Settings bytes as hex (0102ffffffffff00), or "missing".
settings_bytes() {
    local file
    file=$(settings_file)
    if [ -f "$file" ]; then
        od -An -v -tx1 "$file" | tr -d ' \n'
    else
        echo missing
    fi
}

. "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh"
# eventually CHECK: what a case waits to see, tried until it passes.
. "$(dirname "${BASH_SOURCE[0]}")/../../support/saver_process.sh"

# An X server of the given screen (512x384x24) of the case's own, at :150
# when that is free (the cases run one after the other).
start_x() {
    start_own_xvfb 150 "$1" "$WINE_TEST_WORK/xvfb.log" || fail "Xvfb did not start: $(cat "$WINE_TEST_WORK/xvfb.log")"
}

# The program is copied to C:\ashfly-<run>\ashfly.scr, a path no other Wine
# program has (not even one of another run of these tests), so its process
# can be found by its command line.
program_folder=ashfly-${WINE_TEST_RUN:-test}
PROGRAM="C:\\$program_folder\\ashfly.scr"

install_program() {
    mkdir -p "$WINEPREFIX/drive_c/$program_folder"
    cp "$WINE_TEST_SCR" "$WINEPREFIX/drive_c/$program_folder/ashfly.scr"
}

# Runs a Wine command line in the background; its exit code goes to
# $WINE_TEST_WORK/exit when it ends. With trace_modes=1 the display
# modes it asks DirectDraw for go to $WINE_TEST_WORK/modes, one bit depth a
# line, from Wine's DirectDraw trace (whose other lines are dropped).
start_in_wine() {
    (
        cd "$WINEPREFIX/drive_c/$program_folder" || exit 1
        if [ "${trace_modes:-0}" = 1 ]; then
            WINEDEBUG=-all,trace+ddraw wine "$@" 2>&1 >"$WINE_TEST_WORK/stdout" |
                sed -u -n -E 's/.*ddraw1_SetDisplayMode .* bpp ([0-9]+)\./\1/p' >"$WINE_TEST_WORK/modes"
            echo "${PIPESTATUS[0]}" >"$WINE_TEST_WORK/exit"
        else
            wine "$@" >"$WINE_TEST_WORK/stdout" 2>"$WINE_TEST_WORK/stderr"
            echo $? >"$WINE_TEST_WORK/exit"
        fi
    ) &
    program_pid=$!
}

# The program with the given switch.
start_program() {
    start_in_wine "$PROGRAM" "$@"
}

# The same inside a Wine desktop window of 512 x 384 (explorer keeps the
# program's exit code to itself).
start_program_on_desktop() {
    start_in_wine explorer /desktop=ashfly,512x384 "$PROGRAM" "$@"
}

# The process id of the running program itself (not of the shell around it).
program_process() {
    pgrep -f -- "^C:.$program_folder.ashfly.scr" | head -n 1
}

# Waits up to $1 seconds for the program to end; prints its exit code.
wait_for_exit() {
    for _ in $(seq $(($1 * 10))); do
        if [ -s "$WINE_TEST_WORK/exit" ]; then
            cat "$WINE_TEST_WORK/exit"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits for a top-level window whose title is exactly $1; prints its id.
wait_for_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

window_gone() {
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# Keys for the window titled $1. Without a window manager Wine's windows
# take the keyboard focus only when given it, and the pointer over them
# keeps it there.
press_in() {
    local title=$1 id x y width height
    shift
    id=$(wait_for_window "$title") || fail "no window \"$title\""
    eval "$(xdotool getwindowgeometry --shell "$id")"
    x=$((X + WIDTH / 2))
    y=$((Y + HEIGHT / 2))
    xdotool mousemove "$x" "$y"
    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null
    sleep 0.3
    xdotool key --delay 100 "$@"
}

# The whole screen as raw RGB bytes, and as a PNG for the reader of a failure.
screenshot() {
    import -window root -depth 8 "rgb:$1.rgb" && import -window root "$1.png"
}

# How many pixels of the raw RGB screenshot $1 have the colour $2 (rrggbb).
pixels_of_colour() {
    python3 - "$1" "$2" <<'PYTHON'
import sys
shot = open(sys.argv[1], "rb").read()
wanted = bytes.fromhex(sys.argv[2])
print(sum(1 for i in range(0, len(shot), 3) if shot[i:i + 3] == wanted))
PYTHON
}

# The largest number of pixels of one colour other than black in the raw RGB
# screenshot $1.
largest_colour_area() {
    python3 - "$1" <<'PYTHON'
import collections, sys
shot = open(sys.argv[1], "rb").read()
counts = collections.Counter(shot[i:i + 3] for i in range(0, len(shot), 3))
counts.pop(bytes(3), None)
print(max(counts.values(), default=0))
PYTHON
}

end_session() {
    local pid
    pid=$(program_process)
    [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    wineserver --kill 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap end_session EXIT

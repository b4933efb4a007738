#!/bin/bash
# The saver under the hosts that start it on Linux, end to end on real X
# servers of the test's own:
#   hosts_e2e.sh ASHFLY_BINARY DISPLAY_NUMBER CASE
# host_window, host_window_too_large, host_window_destroyed, bad_host_windows,
#   root_switches: a window made by the test (host_window.py) named in
#   XSCREENSAVER_WINDOW;
# closed_descriptors: the saver started with 0, 1 and 2 closed;
# xscreensaver, xscreensaver_settings: the XScreenSaver daemon, and its
#   settings program's preview, run as an unprivileged user;
# xsecurelock, saver_multiplex: the locker, and its saver_multiplex alone;
# two_monitors, monitors_come_and_grow, own_monitor_changes: Xorg's dummy
#   driver with two outputs side by side, changed while the saver runs;
# many_monitors: twenty RandR monitors on one Xvfb output, and one more;
# xwayland, xwayland_wayland_driver, xwayland_pointer: a headless weston with
#   Xwayland (the last runs the input probe, given instead of ashfly).
# A case whose host or server is not installed here (or Xorg's dummy driver
# without root) is skipped, with the reason; one whose server is installed
# but does not start fails.
set -u

binary=$(realpath "$1")
display_number=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
chmod 755 "$work"
server_pid=""
saver_pid=""
host_pid=""
daemon_pid=""

cleanup() {
    [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
    [ -n "$daemon_pid" ] && kill -KILL -- "-$daemon_pid" 2>/dev/null
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    exec 3>&- 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [ -s "$work/stderr" ] && sed 's/^/  saver stderr: /' "$work/stderr" >&2
    exit 1
}

# CTest reports the case as skipped (SKIP_RETURN_CODE 77), never passed.
skip() {
    echo "SKIPPED [$case_name]: $*"
    exit 77
}

. "$here/../../support/xvfb.sh"
. "$here/../../support/pictures.sh"
. "$here/../../support/saver_process.sh"

start_xvfb() {
    start_own_xvfb "$display_number" 1280x1024x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    server_pid=$xvfb_pid
}

# The settings file: trail None, two systems, red and green, so that a swap
# of red and blue shows as blue. write_settings DIRECTORY
write_settings() {
    mkdir -p "$1"
    printf '\x01\x02\xff\x00\x00\x00\xff\x00' >"$1/ashfly.ini"
}

# The host's window: host_window.py WIDTH HEIGHT in pure blue, which no
# frame of red and green particles has (or of KIND, as host_window.py takes
# it), driven through file descriptor 3.
start_host_window() { # start_host_window WIDTH HEIGHT [KIND]
    rm -f "$work/host.fifo" "$work/host.out"
    mkfifo "$work/host.fifo"
    python3 "$here/host_window.py" "$1" "$2" "${3:-0000c0}" <"$work/host.fifo" >"$work/host.out" &
    host_pid=$!
    exec 3>"$work/host.fifo"
    eventually host_answered 0
    host_window=$(head -n 1 "$work/host.out")
}

# The helper printed more than LINES lines.
host_answered() { # host_answered LINES
    [ "$(wc -l <"$work/host.out")" -gt "$1" ] || fail "the host's helper did not answer"
}

host_says() { # host_says COMMAND: the helper's answer, its last line
    local lines
    lines=$(wc -l <"$work/host.out")
    echo "$1" >&3
    eventually host_answered "$lines" >&2
    tail -n 1 "$work/host.out"
}

start_saver() { # start_saver ARGUMENTS...: with the test's settings
    write_settings "$work/config"
    XDG_CONFIG_HOME="$work/config" "$binary" "$@" >"$work/stdout" 2>"$work/stderr" &
    saver_pid=$!
}

# The width of the box around every lit pixel of a picture.
lit_width() {
    convert "$1" -alpha off -threshold 0 -trim -format %w info:
}

# True while the copy of the program that the hosts run as nobody runs; one
# that ended but was not yet reaped (its parent gone) does not count.
copy_runs() {
    ps -u nobody -o stat=,args= | awk -v copy="$work/ashfly" '$1 !~ /^Z/ && $2 == copy { found = 1 } END { exit !found }'
}

pointer() {
    xdotool getmouselocation | awk '{ print $1, $2 }'
}

# The host's window names no input of anyone's but its own button presses:
# keys, releases, motion, crossing, focus and keymap are left to the host.
expect_no_input_selected() {
    local masks
    masks=$(host_says masks)
    [ $((masks & 0x207ffb)) = 0 ] || fail "input selected on the host's window (event masks $masks)"
}

# XScreenSaver refuses to start savers as root ("not launching hacks"): it
# runs as nobody with a HOME of its own holding the settings file and a
# .xscreensaver whose only saver is a copy of the program under test.
# The daemon's own package comes unpacked (scripts/xscreensaver_daemon.sh),
# copied beside the test's files where nobody can reach it.
xscreensaver_root=${ASHFLY_XSCREENSAVER_ROOT:-$here/../../../build/hosts/xscreensaver}
as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$work/home" DISPLAY="$DISPLAY" \
        PATH="$work/xscreensaver/usr/libexec/xscreensaver:$work/xscreensaver/usr/bin:/usr/bin:/bin" "$@"
}

have_xscreensaver() {
    [ -x "$xscreensaver_root/usr/bin/xscreensaver" ] || return 1
    [ -d "$work/xscreensaver" ] || cp -a "$xscreensaver_root" "$work/xscreensaver"
}

start_xscreensaver_daemon() {
    cp "$binary" "$work/ashfly"
    write_settings "$work/home/.config"
    cat >"$work/home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
programs:	$work/ashfly -root	\n\\

EOF
    chown -R nobody:nogroup "$work/home"
    setsid bash -c "$(declare -f as_nobody); work=$work; as_nobody xscreensaver --no-splash --verbose" \
        >"$work/daemon.log" 2>&1 &
    daemon_pid=$!
    eventually daemon_answers
}

daemon_answers() {
    as_nobody xscreensaver-command -time >/dev/null 2>&1 ||
        fail "the XScreenSaver daemon does not answer: $(tail -5 "$work/daemon.log")"
}

# Starts the stand-alone saver and checks it, once the pointer has settled
# within 6 pixels of CENTRE_X, CENTRE_Y: the frame on the monitor SAVER (an
# X geometry), no desktop there, and the monitor OTHER all black.
#   expect_saver_on SAVER CENTRE_X CENTRE_Y OTHER
expect_saver_on() {
    start_saver /s
    eventually pointer_near "$2" "$3"
    eventually saver_shown_on "$1" "$4"
}

pointer_near() { # pointer_near X Y: within 6 pixels
    kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended before the pointer was centred"
    eval "$(xdotool getmouselocation --shell)"
    [ $((X - $1)) -ge -6 ] && [ $((X - $1)) -le 6 ] && [ $((Y - $2)) -ge -6 ] && [ $((Y - $2)) -le 6 ] ||
        fail "the pointer is at $X, $Y, not at the frame's centre $1, $2"
}

saver_shown_on() { # saver_shown_on SAVER OTHER
    import -window root "$work/during.png" || fail "no screenshot"
    expect_both_colours "$work/during.png" "$1" 500
    [ "$BLUE" = 0 ] || fail "the desktop shows on the saver's monitor"
    eval "$(count_colours "$work/during.png" "$2")"
    [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "the monitor $2 is not black ($BLUE of the desktop)"
}

# Xorg's dummy driver with DUMMY0 at 1920 x 1080 and, with COUNT 2,
# DUMMY1 at 1280 x 1024 right of it (the mode 1280x1024_60 is there for
# both); a screen of 3840 x 1080 at most. Skips where it cannot run.
start_dummy_xorg() { # start_dummy_xorg COUNT
    command -v Xorg >/dev/null || skip "Xorg is not installed"
    [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || skip "Xorg's dummy driver is not installed"
    [ "$(id -u)" = 0 ] || skip "Xorg with the dummy driver needs root here"
    local until
    cat >"$work/xorg.conf" <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3840 1080
    EndSubSection
EndSection
EOF
    mkdir "$work/xorg.conf.d"
    # The server picks a free display number itself and says which.
    Xorg -displayfd 3 -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -noreset -nolisten tcp \
        -logfile "$work/xorg.log" 3>"$work/xorg.display" >"$work/xorg.out" 2>&1 &
    server_pid=$!
    until=$((SECONDS + SAVER_WAIT_SECONDS))
    while [ ! -s "$work/xorg.display" ] && [ "$SECONDS" -lt "$until" ]; do
        kill -0 "$server_pid" 2>/dev/null || fail "Xorg did not start: $(tail -5 "$work/xorg.out")"
        sleep 0.05
    done
    [ -s "$work/xorg.display" ] || fail "Xorg did not answer"
    export DISPLAY=":$(head -n 1 "$work/xorg.display")"
    xrandr --output DUMMY0 --mode 1920x1080 &&
        xrandr --newmode 1280x1024_60 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
        xrandr --addmode DUMMY1 1280x1024_60 || fail "the outputs were not set up"
    if [ "$1" = 2 ]; then
        xrandr --output DUMMY1 --mode 1280x1024_60 --right-of DUMMY0 || fail "the second output was not set up"
    fi
    # SDL reads the outputs as the server last saw them; xrandr's own query
    # makes it look again, after which the monitors are there for SDL too.
    eventually monitors_listed "$1"
    xsetroot -solid '#0000c0'
}

monitors_listed() { # monitors_listed COUNT
    [ "$(xrandr --listmonitors | head -n 1)" = "Monitors: $1" ] || fail "xrandr does not list $1 monitors"
}

# After the monitors changed under the running saver: it still runs, its
# frame shows on SAVER with no desktop there, and every OTHER is all black.
#   expect_after_change WHAT SAVER [OTHER...]
expect_after_change() {
    eventually shown_after_change "$@"
}

shown_after_change() { # shown_after_change WHAT SAVER [OTHER...]
    local what=$1 saver=$2
    shift 2
    kill -0 "$saver_pid" 2>/dev/null || fail "$what ended the saver"
    import -window root "$work/changed.png" || fail "no screenshot"
    expect_both_colours "$work/changed.png" "$saver" 300
    [ "$BLUE" = 0 ] || fail "$what: the desktop shows on the saver's monitor $saver"
    for other; do
        eval "$(count_colours "$work/changed.png" "$other")"
        [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "$what: $other is not black ($BLUE of the desktop)"
    done
}

# The host's window, taken as PICTURE, shows the saver's frames (at least
# MINIMUM pixels of each colour) and none of the host's own blue.
host_window_drawn() { # host_window_drawn PICTURE MINIMUM
    import -window "$host_window" "$1" || fail "no picture of the host's window"
    expect_both_colours "$1" "" "$2"
    [ "$BLUE" = 0 ] || fail "the host's own colour shows through ($BLUE pixels)"
}

# The picture of the whole screen shows the saver's frames.
root_drawn() { # root_drawn PICTURE
    import -window root "$1" || fail "no screenshot"
    expect_both_colours "$1" "" 500
}

# Stderr holds exactly one line, and it says TEXT.
said_one_line() { # said_one_line TEXT
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "not one line on stderr"
    grep -qF "$1" "$work/stderr" || fail "the line does not say '$1'"
}

case "$case_name" in
host_window)
    start_xvfb
    start_host_window 320 240
    # The pointer rests inside the host's window, where a warp or a cursor
    # change would show.
    xdotool mousemove 100 100
    before=$(pointer)
    properties=$(xprop -id "$host_window")
    export XSCREENSAVER_WINDOW=$host_window
    start_saver -root
    unset XSCREENSAVER_WINDOW
    eventually host_window_drawn "$work/small.png" 100
    [ "$(identify -format %wx%h "$work/small.png")" = 320x240 ] || fail "the host's window changed its size"
    small_width=$(lit_width "$work/small.png")
    expect_no_input_selected
    [ "$(xprop -id "$host_window")" = "$properties" ] || fail "the host's window's properties changed"
    # The settings preview is resized with its dialog: the picture follows.
    [ "$(host_says 'resize 640 480')" = ok ] || fail "the host's window was not resized"
    grown() {
        host_window_drawn "$work/large.png" 400
        large_width=$(lit_width "$work/large.png")
        [ "$large_width" -gt $((small_width * 3 / 2)) ] ||
            fail "the picture did not grow with the window (lit $small_width then $large_width pixels wide)"
    }
    eventually grown
    [ "$(pointer)" = "$before" ] || fail "the pointer moved from $before to $(pointer)"
    python3 "$here/../../display/cursor_is_visible.py" || fail "the pointer is hidden over the host's window"
    kill -TERM "$saver_pid"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    xwininfo -id "$host_window" | grep -q 'Map State: IsViewable' || fail "the host's window is not shown any more"
    [ "$(xprop -id "$host_window")" = "$properties" ] || fail "the host's window's properties changed"
    expect_no_input_selected
    ;;
host_window_too_large)
    # X allows a window of 32767 x 32767, more than the saver can hold in
    # memory to draw in: one line says so, the saver keeps running, and the
    # frames come back once the window is smaller.
    start_xvfb
    start_host_window 320 240
    XSCREENSAVER_WINDOW=$host_window start_saver -root
    eventually host_window_drawn "$work/small.png" 100
    [ "$(host_says 'resize 32767 32767')" = ok ] || fail "the host's window was not resized"
    eventually said_one_line "cannot draw in a window of 32767 x 32767"
    expect_running 1
    [ "$(host_says 'resize 640 480')" = ok ] || fail "the host's window was not resized back"
    eventually host_window_drawn "$work/back.png" 400
    kill -TERM "$saver_pid"
    expect_exit 0
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "more than the one line on stderr"
    ;;
host_window_destroyed)
    # The host destroys its window under the running saver: the saver ends,
    # quietly, where Xlib's default would print an X error and exit 1.
    start_xvfb
    start_host_window 640 480
    XSCREENSAVER_WINDOW=$host_window start_saver /s
    # Destroyed once the saver draws in it, not while it is still starting.
    eventually host_window_drawn "$work/shown.png" 100
    [ "$(host_says destroy)" = ok ] || fail "the host's window was not destroyed"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    ;;
bad_host_windows)
    # A value that names no window: one line naming it, exit 1, never the
    # whole screen.
    start_xvfb
    start_host_window 64 48
    host_says destroy >/dev/null
    gone=$host_window
    # An input-only window takes no drawing.
    start_host_window 64 48 input-only
    for value in junk 0x0 "$gone" "$((gone))" "" "$host_window"; do
        XSCREENSAVER_WINDOW=$value start_saver -root
        expect_exit 1
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "'$value': not one line on stderr"
        grep -qF "XSCREENSAVER_WINDOW=$value names no window" "$work/stderr" ||
            fail "'$value': the line does not name the value"
        xdotool search --name '^ashfly$' >/dev/null 2>&1 && fail "'$value': a window of the saver's own appeared"
    done
    ;;
root_switches)
    # The hosts' spellings select the saver only where a host's window is named.
    start_xvfb
    start_host_window 320 240
    # The hosts end a saver with SIGTERM; SIGINT and SIGHUP end it as well.
    for switch_and_signal in "-root INT" "--root HUP"; do
        set -- $switch_and_signal
        switch=$1
        # Signalled once it draws, when its own handling of the signal stands:
        # once the window shows another picture than the last saver left.
        import -window "$host_window" "$work/before.png" || fail "no picture of the host's window"
        XSCREENSAVER_WINDOW=$host_window start_saver "$switch"
        redrawn() {
            host_window_drawn "$work/shown.png" 100
            [ "$(compare -metric AE "$work/before.png" "$work/shown.png" null: 2>&1)" != 0 ] ||
                fail "the host's window shows what it showed before the saver started"
        }
        eventually redrawn
        kill -"$2" "$saver_pid"
        expect_exit 0
        start_saver "$switch"
        expect_exit 0
        [ -s "$work/stderr" ] && fail "'$switch' without a host's window said something"
    done
    ;;
xscreensaver)
    # The real daemon: "programs:" run through the shell with the window in
    # XSCREENSAVER_WINDOW and -root made --root.
    have_xscreensaver || skip "the XScreenSaver daemon is not unpacked (scripts/xscreensaver_daemon.sh)"
    start_xvfb
    start_xscreensaver_daemon
    as_nobody xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon did not activate"
    started_copy() { copy_runs || fail "the daemon started no ashfly: $(tail -5 "$work/daemon.log")"; }
    eventually started_copy
    eventually root_drawn "$work/root.png"
    as_nobody xscreensaver-command -deactivate >/dev/null 2>&1 || fail "the daemon did not deactivate"
    # The daemon ends its xscreensaver-gfx, which ends the saver.
    copy_ended() { ! copy_runs || fail "ashfly still runs after the deactivation: $(tail -8 "$work/daemon.log")"; }
    eventually copy_ended
    as_nobody xscreensaver-command -exit >/dev/null 2>&1
    ;;
xscreensaver_settings)
    # The settings program runs the chosen saver's preview in a window of its
    # own, resized with the dialog, and ends it when it closes.
    have_xscreensaver || skip "the XScreenSaver daemon is not unpacked (scripts/xscreensaver_daemon.sh)"
    start_xvfb
    # With no daemon the settings program asks to start one, over the preview.
    start_xscreensaver_daemon
    as_nobody xscreensaver-settings >"$work/settings.log" 2>&1 &
    saver_pid=$!
    # The function's shell runs the settings program as its one child; the
    # preview's window is named in its saver's environment.
    preview_named() {
        settings=$(pgrep -u nobody -P "$saver_pid")
        saver=${settings:+$(pgrep -u nobody -P "$settings" -x ashfly)}
        preview=${saver:+$(tr '\0' '\n' <"/proc/$saver/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')}
        [ -n "$preview" ] || fail "the settings program started no ashfly: $(tail -5 "$work/settings.log")"
        echo "$settings $saver $preview" >"$work/preview"
    }
    eventually preview_named
    read -r settings saver preview <"$work/preview"
    settings_dialog() {
        local window
        for window in $(xdotool search --pid "$settings" 2>/dev/null); do
            [ "$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')" -gt 200 ] && echo "$window" >"$work/dialog"
        done
        [ -s "$work/dialog" ] || fail "no settings dialog"
    }
    eventually settings_dialog
    dialog=$(cat "$work/dialog")
    preview_size() { xwininfo -id "$preview" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
    preview_drawn() { # preview_drawn PICTURE
        import -window "$preview" "$1" || fail "no picture of the preview"
        expect_both_colours "$1" "" 100
    }
    eventually preview_drawn "$work/small.png"
    small=$(preview_size)
    small_width=$(lit_width "$work/small.png")
    xdotool windowsize "$dialog" 1270 1010
    preview_resized() { [ "$(preview_size)" != "$small" ] || fail "the preview stayed $small with its dialog resized"; }
    eventually preview_resized
    large=$(preview_size)
    eventually preview_drawn "$work/large.png"
    large_width=$(lit_width "$work/large.png")
    # The particles' spread changes from frame to frame: with the preview
    # only a fifth larger, its growth is shown, not checked (host_window
    # checks it with a window twice as large).
    echo "preview $small, lit $small_width wide; then $large, lit $large_width wide"
    kill -TERM "$settings"
    wait "$saver_pid"
    saver_pid=""
    expect_gone "$saver" "ashfly still runs after the settings program ended"
    as_nobody xscreensaver-command -exit >/dev/null 2>&1
    ;;
xsecurelock)
    # The locker itself, which runs XSECURELOCK_SAVER under its
    # saver_multiplex; ending the locker ends both.
    command -v xsecurelock >/dev/null || skip "xsecurelock is not installed"
    start_xvfb
    write_settings "$work/config"
    XDG_CONFIG_HOME="$work/config" XSECURELOCK_SAVER="$binary" xsecurelock >"$work/stdout" 2>"$work/stderr" &
    saver_pid=$!
    locker_saver() {
        local multiplex saver
        multiplex=$(pgrep -P "$saver_pid" -x saver_multiplex)
        saver=${multiplex:+$(pgrep -P "$multiplex" -x ashfly)}
        [ -n "$saver" ] || fail "xsecurelock started no ashfly"
        echo "$saver" >"$work/saver"
    }
    eventually locker_saver
    saver=$(cat "$work/saver")
    eventually root_drawn "$work/root.png"
    kill -TERM "$saver_pid"
    wait "$saver_pid"
    saver_pid=""
    expect_gone "$saver" "ashfly still runs after xsecurelock was ended"
    ;;
saver_multiplex)
    # saver_multiplex makes a window per monitor inside the one it is given
    # and starts XSECURELOCK_SAVER in each as "PROGRAM -root", the window's
    # id in decimal; it ends them with SIGTERM.
    multiplex=/usr/libexec/xsecurelock/saver_multiplex
    [ -x "$multiplex" ] || skip "xsecurelock is not installed"
    # Given a window of the test's own, as xsecurelock gives it its own.
    start_xvfb
    start_host_window 1280 1024
    write_settings "$work/config"
    XDG_CONFIG_HOME="$work/config" XSCREENSAVER_WINDOW=$((host_window)) XSECURELOCK_SAVER="$binary" \
        "$multiplex" >"$work/stdout" 2>"$work/stderr" &
    saver_pid=$!
    started_one() { pgrep -P "$saver_pid" >/dev/null || fail "saver_multiplex started nothing"; }
    eventually started_one
    saver=$(pgrep -P "$saver_pid")
    [ "$(ps -o comm= -p "$saver")" = ashfly ] || fail "saver_multiplex started $(ps -o args= -p "$saver")"
    root_drawn_over_host() {
        root_drawn "$work/root.png"
        [ "$BLUE" = 0 ] || fail "the host's own colour shows through ($BLUE pixels)"
    }
    eventually root_drawn_over_host
    # saver_multiplex itself ends as the signal's default makes it.
    kill -TERM "$saver_pid"
    wait "$saver_pid"
    saver_pid=""
    expect_gone "$saver" "ashfly still runs after saver_multiplex was ended"
    [ -s "$work/stderr" ] && fail "something was printed"
    ;;
closed_descriptors)
    # Started with the three standard descriptors closed, and a warning to
    # say on the closed stderr: /dev/null stands on each before anything is
    # opened, so the X connection takes none of their numbers (the warning
    # would go into it), and the saver runs as usual.
    start_xvfb
    write_settings "$work/config"
    ASHFLY_SCALER=bogus XDG_CONFIG_HOME="$work/config" "$binary" /s <&- >&- 2>&- &
    saver_pid=$!
    eventually root_drawn "$work/root.png"
    for descriptor in 0 1 2; do
        target=$(readlink "/proc/$saver_pid/fd/$descriptor")
        [ "$target" = /dev/null ] || fail "descriptor $descriptor is $target, not /dev/null"
    done
    kill -TERM "$saver_pid"
    expect_exit 0
    ;;
many_monitors)
    # Twenty monitors, as xrandr --setmonitor makes them on one output (a
    # video wall, a monitor split in parts): the frame on the one under the
    # pointer and every other covered, however many there are; then a
    # twenty-first added under the running saver is covered too.
    start_own_xvfb "$display_number" 2000x2000x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    server_pid=$xvfb_pid
    # The first takes the server's one output, whose own monitor then goes.
    add_monitor() { # add_monitor NUMBER: M<NUMBER>, 400 x 400 in rows of five
        local x=$(($1 % 5 * 400)) y=$(($1 / 5 * 400))
        xrandr --setmonitor "M$1" "400/100x400/100+$x+$y" "$([ "$1" = 0 ] && echo screen || echo none)" >/dev/null ||
            fail "monitor $1 was not set up"
        monitors+=("400x400+$x+$y")
    }
    monitors=()
    for number in $(seq 0 19); do
        add_monitor "$number"
    done
    eventually monitors_listed 20
    xsetroot -solid '#0000c0'
    # The pointer on the thirteenth, 400x400+800+800.
    xdotool mousemove 1000 1000
    start_saver /s
    others() { # the monitors but the saver's
        local monitor
        for monitor in "${monitors[@]}"; do
            [ "$monitor" = 400x400+800+800 ] || echo "$monitor"
        done
    }
    # shellcheck disable=SC2046
    eventually shown_after_change "twenty monitors" 400x400+800+800 $(others)
    add_monitor 20
    # shellcheck disable=SC2046
    eventually shown_after_change "a twenty-first monitor" 400x400+800+800 $(others)
    kill -TERM "$saver_pid"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    ;;
two_monitors)
    # Xvfb and Xephyr give SDL one monitor; Xorg's dummy driver gives two.
    start_dummy_xorg 2
    xdotool mousemove 100 100
    before=$(pointer)
    # Settled once the pointer is at the centre of the first monitor's frame.
    expect_saver_on 1920x1080+0+0 961 541 1280x1024+1920+0
    xdotool mousemove 2500 500
    expect_exit 0
    desktop_back() {
        local monitor
        import -window root "$work/after.png" || fail "no screenshot after the end"
        for monitor in 1920x1080+0+0 1280x1024+1920+0; do
            eval "$(count_colours "$work/after.png" "$monitor")"
            [ "$((RED + GREEN + OTHER))" = 0 ] || fail "$monitor does not show the desktop again"
        done
    }
    eventually desktop_back
    [ "$(pointer)" = "$before" ] || fail "the pointer is at $(pointer), not back at $before"
    # The pointer on the second monitor: the frame goes there, and the first
    # is covered, its cover starting at the desktop's origin.
    xdotool mousemove 2500 300
    before=$(pointer)
    # Settled at the centre of the second monitor's frame: x 2560, y 512.
    expect_saver_on 1280x1024+1920+0 2560 512 1920x1080+0+0
    xdotool key space
    expect_exit 32
    [ "$(pointer)" = "$before" ] || fail "the pointer is at $(pointer), not back at $before"
    ;;
monitors_come_and_grow)
    # A monitor switched on, then grown, while the saver runs: covered each
    # time. Input on its cover still ends the saver.
    start_dummy_xorg 1
    xdotool mousemove 100 100
    expect_saver_on 1920x1080+0+0 961 541 200x1080+0+0
    xrandr --output DUMMY1 --mode 1280x1024_60 --right-of DUMMY0 || fail "the second output was not switched on"
    expect_after_change "a monitor switched on" 1920x1080+0+0 1280x1024+1920+0
    xrandr --addmode DUMMY1 1920x1080 && xrandr --output DUMMY1 --mode 1920x1080 || fail "the second output did not grow"
    expect_after_change "a monitor grown" 1920x1080+0+0 1920x1080+1920+0
    xdotool mousemove 2500 500
    expect_exit 0
    ;;
own_monitor_changes)
    # The saver's own monitor changes its mode, swaps places with the other
    # and is switched off: the frame refits, follows it, then moves to the
    # other monitor; none of it ends the saver, as the X server's own moves
    # of the pointer would. A real move still does.
    start_dummy_xorg 2
    xrandr --addmode DUMMY0 1280x1024_60 || fail "no 1280 x 1024 mode for the first output"
    xdotool mousemove 100 100
    expect_saver_on 1920x1080+0+0 961 541 1280x1024+1920+0
    xrandr --output DUMMY0 --mode 1280x1024_60 || fail "the mode was not changed"
    refitted() {
        shown_after_change "a mode change" 1280x1024+0+0 1280x1024+1920+0
        # Between the two monitors now lies desktop that no monitor shows.
        eval "$(count_colours "$work/changed.png" 640x1080+1280+0)"
        [ "$((RED + GREEN))" = 0 ] || fail "the frame did not refit to the monitor's new size"
    }
    eventually refitted
    xrandr --output DUMMY1 --pos 0x0 --output DUMMY0 --pos 1280x0 || fail "the monitors were not swapped"
    expect_after_change "a position swap" 1280x1024+1280+0 1280x1024+0+0
    xrandr --output DUMMY0 --off || fail "the first output was not switched off"
    expect_after_change "the saver's monitor switched off" 1280x1024+0+0
    xdotool mousemove 10 10
    expect_exit 0
    ;;
xwayland | xwayland_wayland_driver | xwayland_pointer)
    # A headless weston with Xwayland, Debian 12's Wayland session on a test
    # machine. Input cannot be injected through it: signals end the saver.
    command -v weston >/dev/null || skip "weston is not installed"
    command -v Xwayland >/dev/null || skip "Xwayland is not installed"
    runtime=$work/runtime
    mkdir -m 700 "$runtime"
    socket=ashfly-test-$display_number
    export XDG_RUNTIME_DIR=$runtime
    weston --backend=headless-backend.so --use-pixman --xwayland --width=1280 --height=1024 --socket="$socket" \
        --idle-time=0 --debug >"$work/weston.log" 2>&1 &
    server_pid=$!
    # Both installed, neither may fail to start.
    xwayland_listens() {
        kill -0 "$server_pid" 2>/dev/null || fail "weston did not start: $(tail -3 "$work/weston.log")"
        grep -q 'xserver listening on display' "$work/weston.log" ||
            fail "weston started no Xwayland: $(tail -3 "$work/weston.log")"
    }
    eventually xwayland_listens
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
    # The X screen through Xwayland: the Wayland screen's own runs are
    # tests/platform/wayland's.
    export DISPLAY=$x_display WAYLAND_DISPLAY=$socket ASHFLY_SCREEN=x11
    xwayland_answers() { xdpyinfo >/dev/null 2>&1 || fail "Xwayland does not answer"; }
    eventually xwayland_answers
    xwayland=$(pgrep -P "$server_pid" -x Xwayland)
    [ -n "$xwayland" ] || fail "no Xwayland process under weston"
    if [ "$case_name" = xwayland_pointer ]; then
        # Here the program is the input probe (see input_probe.cpp). No warp
        # puts the pointer at the centre: its first reported place stands for
        # the centre, wherever it is.
        start_saver
        eventually first_move_heard "0x200 0 256 192 0xc00100"
        kill -0 "$xwayland" 2>/dev/null || fail "Xwayland died: $(grep -m 2 'Segmentation\|Fatal' "$work/weston.log")"
        kill -TERM "$saver_pid"
        expect_exit 0
        exit 0
    fi
    if [ "$case_name" = xwayland_wayland_driver ]; then
        export SDL_VIDEODRIVER=wayland
    fi
    start_saver /s
    # With DISPLAY set the saver runs through X whatever the video driver
    # asked for.
    desktop_covered() {
        local desktop
        kill -0 "$saver_pid" 2>/dev/null || fail "the saver ended on its own"
        rm -f "$work"/wayland-screenshot*.png
        (cd "$work" && weston-screenshooter >/dev/null 2>&1) || fail "no weston screenshot"
        desktop=$(ls "$work"/wayland-screenshot*.png | head -n 1)
        expect_both_colours "$desktop" "" 500
        # The 1280 x 960 frame leaves black bars of 32 rows above and below
        # it, where weston's panel would show if the saver did not cover it.
        eval "$(count_colours "$desktop" 1280x32+0+0)"
        [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "the desktop's top shows beside the saver"
    }
    eventually desktop_covered
    expect_running 2
    # weston starts a new Xwayland for the next client when one dies: the
    # same process must still be there.
    kill -0 "$xwayland" 2>/dev/null || fail "Xwayland died: $(grep -m 2 'Segmentation\|Fatal' "$work/weston.log")"
    xdpyinfo >/dev/null 2>&1 || fail "Xwayland does not answer"
    [ "$(pgrep -P "$server_pid" -x Xwayland)" = "$xwayland" ] || fail "Xwayland was restarted"
    kill -TERM "$saver_pid"
    expect_exit 0
    [ -s "$work/stderr" ] && fail "the saver printed something"
    if [ "$case_name" = xwayland_wayland_driver ]; then
        # Without DISPLAY there is no X to fall back on: one line and exit 1,
        # where SDL's Wayland driver would crash in its start-up here.
        unset DISPLAY
        start_saver /s
        expect_exit 1
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "without DISPLAY: not one line on stderr"
    fi
    kill -0 "$xwayland" 2>/dev/null || fail "Xwayland died at the saver's end"
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

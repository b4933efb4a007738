#!/bin/bash
# The setup mode end to end: the built program on an X display of the test's
# own (started by run_with_xvfb.sh, with a window manager for the close box),
# driven by xdotool, with its own settings directory, checked by the bytes of
# the settings file and by screenshots.
#
#   setup_e2e.sh ASHFLY_BINARY SCREENSHOT_DIR CASE
#
# Control positions come from the dialog's template (dialog units) and the
# dialog's client size on the screen, so they follow the font in use.
set -u
ashfly=$1
shots=$2
case_name=$3
mkdir -p "$shots"
config=$(mktemp -d /tmp/ashfly-setup-e2e.XXXXXX)
chmod 0755 "$config"
export XDG_CONFIG_HOME=$config
settings=$config/ashfly.ini
pid=
failures=0

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$config"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A check for eventually (support/saver_process.sh), which tries it until it
# passes: it ends its try through this, not through fail, which goes on.
not_yet() {
    echo "FAIL: $*" >&2
    exit 1
}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/saver_process.sh"

# Writes the settings file from hex bytes: write_file 01 02 ff ...
write_file() {
    printf "$(printf '\\x%s' "$@")" >"$settings"
}

file_hex() {
    if [ -e "$settings" ]; then od -An -v -tx1 "$settings" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; else echo missing; fi
}

expect_file() {
    local got
    got=$(file_hex)
    [ "$got" = "$*" ] || fail "settings file is '$got', expected '$*'"
}

# The first visible window whose name matches, within 30 s: the first GTK
# start after the fonts were installed builds the font cache, which takes a
# while on a loaded machine.
# With a process id, only that process's windows count, so the dialog of the
# previous run, still being taken down, is never taken for the new one.
find_window() {
    timeout 30 xdotool search --sync --onlyvisible ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -1
}

# Keys go to the focused window: a window a window manager maps gets the
# focus, which a loaded machine may give it a moment later than the map.
has_focus() {
    [ -n "${ASHFLY_TEST_WM:-}" ] && command -v "$ASHFLY_TEST_WM" >/dev/null 2>&1 || return 0
    eventually focused "$1"
}

focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] || not_yet "the window $1 never took the keyboard focus"; }

window_value() {
    xwininfo -id "$1" | sed -n "s/^ *$2: *//p"
}

# Starts the setup mode and finds its dialog: sets dialog, ox, oy (client
# origin on the screen) and the base units bx4 = 4 * pixels per horizontal unit
# and by8 = 8 * pixels per vertical unit, as fractions of the client size.
start_setup() {
    "$ashfly" /c 2>"$config/stderr" &
    pid=$!
    find_dialog
}

# Finds the dialog, and sets the same, for a setup mode a case started itself
# as process $pid.
find_dialog() {
    dialog=$(find_window '^Ashfly Setup$' "$pid")
    if [ -z "$dialog" ]; then
        fail "no setup dialog appeared"
        exit 1
    fi
    sleep 0.3
    has_focus "$dialog"
    ox=$(window_value "$dialog" "Absolute upper-left X")
    oy=$(window_value "$dialog" "Absolute upper-left Y")
    width=$(window_value "$dialog" Width)
    height=$(window_value "$dialog" Height)
}

# Pixel position of a point in dialog units: px X, py Y.
px() { echo $((ox + ($1 * width + 156) / 312)); }
py() { echo $((oy + ($1 * height + 40) / 81)); }

# Clicks the middle of a control given by its template rectangle.
click_control() {
    xdotool mousemove "$(px $(($1 + $3 / 2)))" "$(py $(($2 + $4 / 2)))" click 1
    sleep 0.2
}

click_ok() { click_control 255 7 50 14; }
click_cancel() { click_control 255 24 50 14; }
click_about() { click_control 255 41 50 14; }
click_system1() { click_control 151 17 39 11; }
click_system2() { click_control 198 17 39 11; }
click_count1() { click_control 11 18 18 11; }
click_count2() { click_control 115 18 18 11; }
click_none() { click_control 13 50 35 11; }
click_box() { click_control 54 50 27 11; }

# Waits for the program to end (SAVER_WAIT_SECONDS at most); its exit code
# in status.
wait_for_exit() {
    local until=$((SECONDS + SAVER_WAIT_SECONDS))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$until" ]; then
            fail "the program did not end"
            kill "$pid"
            break
        fi
        sleep 0.05
    done
    wait "$pid"
    status=$?
    pid=
}

expect_ended_with() {
    wait_for_exit
    [ "$status" -eq "$1" ] || fail "exit code $status, expected $1"
}

shoot() {
    import -window root "$shots/$1.png"
}

# True when the radio indicator at the left of a control's rectangle shows
# checked: the theme fills a checked indicator with its accent colour.
radio_checked() {
    local x y mean r b
    x=$(px "$1")
    y=$(($(py "$2") + ($(py $(($2 + $4))) - $(py "$2") - 13) / 2))
    mean=$(convert "$shots/$5.png" -crop "13x13+$x+$y" +repage -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
    r=${mean% *}
    b=${mean#* }
    [ $((b - r)) -gt 40 ]
}

# The radio buttons that show checked in a fresh screenshot, as "1 0 0 1"
# for "1", "2", "None", "Box".
shown_checks() {
    local shot=$1 rect result=""
    shoot "$shot"
    for rect in "11 18 18 11" "115 18 18 11" "13 50 35 11" "54 50 27 11"; do
        if radio_checked $rect "$shot"; then result="$result 1"; else result="$result 0"; fi
    done
    echo "${result# }"
}

# expect_checks SHOT count1 count2 none box, each 1 (checked) or 0, once the
# dialog shows them.
expect_checks() {
    eventually checks_shown "$@"
}

checks_shown() {
    local got
    got=$(shown_checks "$1")
    [ "$got" = "$2 $3 $4 $5" ] || not_yet "radio buttons 1, 2, None, Box show '$got', expected '$2 $3 $4 $5' ($1)"
}

# Once no visible window matches the name.
wait_gone() {
    eventually gone "$1"
}

gone() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] || not_yet "window $1 stayed open"; }

# The colour chooser: types a colour into its editor and gives the answer
# (Select or Cancel) with its buttons.
choose_colour() {
    local chooser cw ch
    chooser=$(find_window '^Color$')
    if [ -z "$chooser" ]; then
        fail "no colour chooser appeared"
        return
    fi
    sleep 0.3
    has_focus "$chooser"
    shoot "chooser-$case_name"
    cw=$(window_value "$chooser" Width)
    ch=$(window_value "$chooser" Height)
    xdotool key ctrl+a type "$1"
    xdotool key Return
    sleep 0.2
    if [ "$2" = select ]; then
        xdotool mousemove --window "$chooser" $((cw - 50)) $((ch - 25)) click 1
    else
        xdotool mousemove --window "$chooser" $((cw - 140)) $((ch - 25)) click 1
    fi
    wait_gone '^Color$'
}

# The colour the chooser opened on, from its swatch: "r g b".
chooser_swatch() {
    local chooser
    chooser=$(find_window '^Color$')
    local x y
    x=$(($(window_value "$chooser" "Absolute upper-left X") + 130))
    y=$(($(window_value "$chooser" "Absolute upper-left Y") + 29))
    import -window root "$shots/swatch-$case_name.png"
    convert "$shots/swatch-$case_name.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)]" info:
}

# Closes the dialog with the window manager's close box, at the right end of
# its title bar.
click_close_box() {
    xdotool mousemove $((ox + width - 10)) $((oy - 10)) click 1
    sleep 0.2
}

# Pixel counts of a screenshot: "lit reddish yellowish", where lit pixels
# have a channel above 24, reddish ones are red with little green or blue and
# yellowish ones have red and green with little blue.
pixel_counts() {
    convert "$1" -format %c histogram:info:- | awk '
        match($0, /\(([0-9]+),([0-9]+),([0-9]+)/) {
            split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
            n = $1 + 0; r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
            if (r > 24 || g > 24 || b > 24) lit += n
            if (r > 40 && g * 3 < r && b * 3 < r) red += n
            if (r > 40 && g > r / 2 && b * 2 < g) yellow += n
        }
        END { printf "%d %d %d\n", lit, red, yellow }'
}

# OK over the settings 01 02 11 22 33 44 55 66 that cannot be replaced: the
# message box, the file as it was with nothing left beside it, and the line
# on stderr (in the file $2, which a pipe may fill a moment later) saying
# which file and why ($1).
expect_save_refused() {
    click_box
    click_ok
    box=$(find_window '^error$')
    [ -n "$box" ] || fail "no message box captioned \"error\""
    xdotool key Return
    expect_ended_with 0
    expect_file 01 02 11 22 33 44 55 66
    [ -z "$(ls "$config" | grep -v '^ashfly.ini$' | grep -v '^stderr$')" ] || fail "files were left beside the settings"
    eventually said "ashfly: cannot write $settings: $1" "$2"
}

said() { grep -qxF "$1" "$2" || not_yet "stderr does not say which file and why: $(cat "$2")"; }

# Runs the saver on the settings file until its screenshot SHOT shows at
# least RED red pixels (pixel_counts), and ends it.
shoot_saver() { # shoot_saver SHOT RED
    "$ashfly" /s &
    pid=$!
    find_window '^ashfly$' "$pid" >/dev/null || fail "no saver window appeared"
    eventually saver_shows_red "$@"
    xdotool key space
    wait_for_exit
}

saver_shows_red() {
    local lit red yellow
    shoot "$1"
    read -r lit red yellow <<<"$(pixel_counts "$shots/$1.png")"
    [ "$red" -gt "$2" ] || not_yet "the saver shows $red red pixels, not more than $2"
}

case "$case_name" in
defaults_enter)
    start_setup
    expect_checks setup-dialog 0 1 1 0
    visible=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
    [ "$visible" -eq 1 ] || fail "$visible visible windows, expected the dialog alone (the parent stays hidden)"
    [ "$width" -gt 300 ] && [ "$height" -gt 80 ] || fail "dialog client area ${width}x$height is too small"
    xdotool key Return
    expect_ended_with 0
    expect_file 01 02 ff ff ff ff ff 00
    ;;
loaded_enter)
    write_file 02 01 10 20 30 40 50 60
    start_setup
    expect_checks "$case_name" 1 0 0 1
    xdotool key Return
    expect_ended_with 0
    expect_file 02 01 10 20 30 40 50 60
    ;;
box_and_one_ok)
    start_setup
    click_box
    click_count1
    expect_checks "$case_name" 1 0 0 1
    click_ok
    expect_ended_with 0
    expect_file 02 01 ff ff ff ff ff 00
    ;;
cancel_keeps_file)
    ways="escape cancel tab_space"
    if [ -n "${ASHFLY_TEST_WM:-}" ] && command -v "$ASHFLY_TEST_WM" >/dev/null 2>&1; then
        ways="$ways close_box"
    else
        echo "no window manager: the close box is not tried"
    fi
    for way in $ways; do
        write_file 01 02 11 22 33 44 55 66
        start_setup
        click_box
        click_count1
        if [ "$way" = escape ]; then
            xdotool key Escape
        elif [ "$way" = tab_space ]; then
            # The click left the focus on "1"; the tab stops after it are
            # About, then OK, then Cancel.
            xdotool key Tab Tab Tab space
        elif [ "$way" = cancel ]; then
            click_system1
            choose_colour '#102030' select
            click_cancel
        else
            click_close_box
        fi
        expect_ended_with 0
        expect_file 01 02 11 22 33 44 55 66
    done
    ;;
trail_three)
    write_file 03 02 ff ff ff ff ff 00
    start_setup
    expect_checks "$case_name" 0 1 0 0
    click_ok
    expect_ended_with 0
    expect_file 03 02 ff ff ff ff ff 00
    ;;
colour_reaches_file)
    write_file 01 02 ff ff ff ff ff 00
    start_setup
    click_system1
    choose_colour '#336699' select
    click_system2
    swatch=$(chooser_swatch)
    [ "$swatch" = "255 255 0" ] || fail "the chooser for system 2 opened on $swatch, not yellow"
    choose_colour '#cc3300' cancel
    click_ok
    expect_ended_with 0
    expect_file 01 02 33 66 99 ff ff 00
    ;;
about)
    start_setup
    click_about
    box=$(find_window '^About$')
    [ -n "$box" ] || fail "no About box"
    shoot "$case_name"
    xdotool key Return
    wait_gone '^About$'
    [ -n "$(xdotool search --onlyvisible --name '^Ashfly Setup$' 2>/dev/null)" ] || fail "the dialog closed with the About box"
    kill -0 "$pid" 2>/dev/null || fail "the program ended with the About box"
    xdotool key Escape
    expect_ended_with 0
    expect_file missing
    ;;
unwritable)
    write_file 01 02 11 22 33 44 55 66
    chmod 0555 "$config"
    # A writable file in a read-only directory would be written in place, so
    # the file is read-only too. Permissions do not stop root: run the
    # program as nobody then.
    chmod 0444 "$settings"
    if [ "$(id -u)" -eq 0 ]; then
        ashfly_as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$ashfly" "$@"; }
    else
        ashfly_as_user() { "$ashfly" "$@"; }
    fi
    ashfly_as_user /c 2>"$shots/unwritable-stderr.txt" &
    pid=$!
    find_dialog
    click_box
    click_ok
    box=$(find_window '^error$')
    [ -n "$box" ] || fail "no message box captioned \"error\""
    sleep 0.3
    shoot "$case_name"
    kill -0 "$pid" 2>/dev/null || fail "the program did not wait for the message box"
    xdotool key Return
    expect_ended_with 0
    chmod 0755 "$config"
    expect_file 01 02 11 22 33 44 55 66
    [ -z "$(ls "$config" | grep -v '^ashfly.ini$' | grep -v '^stderr$')" ] || fail "files were left beside the settings"
    grep -qxF "ashfly: cannot write $settings: Permission denied" "$shots/unwritable-stderr.txt" ||
        fail "stderr does not say which file and why: $(cat "$shots/unwritable-stderr.txt")"
    ;;
read_only_file)
    # A settings file its user made read-only, in a directory that takes new
    # files: OK keeps it as it was and says so, for root too.
    write_file 01 02 11 22 33 44 55 66
    chmod 0444 "$settings"
    start_setup
    expect_save_refused "Permission denied" "$config/stderr"
    [ "$(stat -c %a "$settings")" = 444 ] || fail "the settings file's mode is now $(stat -c %a "$settings")"
    ;;
file_size_limit)
    # Past a file-size limit the write fails as on a full disk: the message
    # box, the line on stderr, the old file kept and no temporary file left,
    # not the end of the program by SIGXFSZ. Stderr goes through a pipe,
    # which the limit does not bind.
    write_file 01 02 11 22 33 44 55 66
    (ulimit -f 0 && exec "$ashfly" /c) 2> >(cat >"$shots/file-size-limit-stderr.txt") &
    pid=$!
    find_dialog
    expect_save_refused "File too large" "$shots/file-size-limit-stderr.txt"
    ;;
saver_shows_choice)
    # Red for system 1, Box trails, one system: chosen in the dialog.
    start_setup
    click_system1
    choose_colour '#ff0000' select
    click_box
    click_count1
    click_ok
    expect_ended_with 0
    expect_file 02 01 ff 00 00 ff ff 00
    shoot_saver saver-box 1000
    read -r box_lit box_red box_yellow <<<"$(pixel_counts "$shots/saver-box.png")"
    echo "box trails: $box_lit lit, $box_red red, $box_yellow yellow pixels"
    [ "$box_yellow" -eq 0 ] || fail "the saver shows system 2's yellow with one system chosen"
    # The same with trail style None: single pixels, far fewer lit.
    write_file 01 01 ff 00 00 ff ff 00
    shoot_saver saver-none 100
    read -r none_lit none_red none_yellow <<<"$(pixel_counts "$shots/saver-none.png")"
    echo "no trails: $none_lit lit, $none_red red, $none_yellow yellow pixels"
    [ "$box_lit" -gt $((3 * none_lit)) ] || fail "Box trails light $box_lit pixels, None $none_lit"
    ;;
no_display)
    env -u DISPLAY -u WAYLAND_DISPLAY "$ashfly" /c 2>"$config/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "exit code $status without a display, expected 1"
    [ "$(wc -l <"$config/stderr")" -eq 1 ] || fail "expected one line on stderr, got: $(cat "$config/stderr")"
    grep -q 'DISPLAY and WAYLAND_DISPLAY are not set$' "$config/stderr" ||
        fail "stderr does not say that no display is set: $(cat "$config/stderr")"
    # A display that nothing answers on is named.
    env -u WAYLAND_DISPLAY DISPLAY=:4093 "$ashfly" /c 2>"$config/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "exit code $status with DISPLAY=:4093, expected 1"
    grep -qx 'ashfly: cannot show the dialog "Ashfly Setup": GTK cannot open the display :4093 (DISPLAY)' \
        "$config/stderr" || fail "stderr does not name the display: $(cat "$config/stderr")"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

if [ "$failures" -gt 0 ]; then
    echo "$case_name: $failures failure(s)" >&2
    exit 1
fi
echo "$case_name: passed"

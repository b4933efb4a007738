#!/bin/bash
# The setup dialog of the Windows build under Wine:
#   setup_cases.sh CASE
# with WINEPREFIX, WINE_TEST_WORK and WINE_TEST_SCR set by run_cases.sh.
# Wine's own dialog manager, colour chooser and message box run the program's
# dialog; the settings file is the prefix's C:\windows\ashfly.ini.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

DIALOG="Ashfly Setup"
# Trail both bits, one system, colours 102030 and 405060: every byte its own.
LOADED=0301102030405060

write_loaded_file() {
    printf '\x03\x01\x10\x20\x30\x40\x50\x60' >"$(settings_file)"
}

open_dialog() {
    start_program /c
    wait_for_window "$DIALOG" >/dev/null || fail "the setup dialog did not appear"
    sleep 0.5
}

# The program must end with 0 once its dialog is closed.
expect_exit_0() {
    local code
    code=$(wait_for_exit 20) || fail "setup did not end after its dialog closed"
    [ "$code" = 0 ] || fail "setup ended with $code, expected 0"
}

expect_file() {
    local bytes
    bytes=$(settings_bytes)
    [ "$bytes" = "$1" ] || fail "the settings file is $bytes, expected $1"
}

no_temporary_files_left() {
    local left
    left=$(find "$(windows_directory)" -maxdepth 1 -name 'ashfly.ini?*')
    [ -z "$left" ] || fail "left behind: $left"
}

# A write that cannot replace the file: the message box, then the old file.
expect_write_refused() {
    press_in "$DIALOG" Return
    wait_for_window error >/dev/null || fail "no message box after a write that cannot succeed"
    screenshot "$WINE_TEST_WORK/message_box"
    press_in error Return
    window_gone error || fail "the message box did not close"
    expect_exit_0
    no_temporary_files_left
}

immutable=""
end_case() {
    [ -n "$immutable" ] && chattr -i "$immutable"
    end_session
}
trap end_case EXIT

case_name=$1
rm -rf "$(settings_file)"
install_program
start_x 800x600x24
case $case_name in
return_writes_defaults)
    open_dialog
    # The dialog's face, one light grey, covers most of its 468 x 132 pixels
    # on the black screen.
    dialog_shown() {
        local face
        screenshot "$WINE_TEST_WORK/dialog"
        face=$(largest_colour_area "$WINE_TEST_WORK/dialog.rgb")
        [ "$face" -gt 40000 ] || fail "the dialog is not on the screen (at most $face pixels of one colour but black)"
    }
    eventually dialog_shown
    press_in "$DIALOG" Return
    expect_exit_0
    expect_file 0102ffffffffff00
    no_temporary_files_left
    ;;
escape_writes_nothing)
    open_dialog
    press_in "$DIALOG" Escape
    expect_exit_0
    expect_file missing
    ;;
return_keeps_loaded_file)
    write_loaded_file
    open_dialog
    press_in "$DIALOG" Return
    expect_exit_0
    expect_file $LOADED
    ;;
chooser_opens_on_colour)
    write_loaded_file
    open_dialog
    # Only the push buttons are tab stops: OK, Cancel, System 1, System 2.
    press_in "$DIALOG" Tab Tab space
    wait_for_window Color >/dev/null || fail "no colour chooser for system 1"
    # The chooser of system NUMBER shows its colour RRGGBB.
    chooser_shows() { # chooser_shows NUMBER RRGGBB
        local shown
        screenshot "$WINE_TEST_WORK/chooser$1"
        shown=$(pixels_of_colour "$WINE_TEST_WORK/chooser$1.rgb" "$2")
        [ "$shown" -gt 500 ] || fail "the chooser of system $1 does not show $2 ($shown pixels)"
    }
    eventually chooser_shows 1 102030
    press_in Color Escape
    window_gone Color || fail "Escape did not close the colour chooser"
    press_in "$DIALOG" Tab space
    wait_for_window Color >/dev/null || fail "no colour chooser for system 2"
    eventually chooser_shows 2 405060
    press_in Color Escape
    window_gone Color || fail "Escape did not close the colour chooser"
    press_in "$DIALOG" Escape
    expect_exit_0
    expect_file $LOADED
    ;;
read_only_file_is_kept)
    # Wine replaces a file with the read-only attribute where Windows would
    # refuse, and root may replace any file; no one may replace a file with
    # the immutable flag.
    write_loaded_file
    chattr +i "$(settings_file)" 2>/dev/null || skip "the file system here has no immutable flag"
    immutable=$(settings_file)
    open_dialog
    expect_write_refused
    expect_file $LOADED
    ;;
read_only_attribute_is_kept)
    # A file with the read-only attribute, as Wine keeps it (no write bits):
    # kept and reported, as Windows refuses to replace it.
    write_loaded_file
    chmod 0444 "$(settings_file)"
    open_dialog
    expect_write_refused
    expect_file $LOADED
    chmod 0644 "$(settings_file)"
    ;;
directory_in_place_is_kept)
    # With something in it, which a replacing write would take away.
    mkdir "$(settings_file)"
    echo kept >"$(settings_file)/inside"
    open_dialog
    expect_write_refused
    [ -f "$(settings_file)/inside" ] || fail "the directory at the settings path and what it held are gone"
    ;;
*)
    fail "no case $case_name"
    ;;
esac

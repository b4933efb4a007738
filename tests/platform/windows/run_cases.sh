#!/bin/bash
# Runs every test of the Windows build under Wine, one after the other, in
# one fresh Wine prefix in a scratch directory:
#   run_cases.sh WINDOWS_BIN LINUX_BIN [CASE...]
# WINDOWS_BIN holds ashfly.scr and sine_cosine_digest.exe; LINUX_BIN the
# Linux build's ashfly-frames, whose frames the Windows build must show, and
# sine_cosine_digest. Each case runs on an X server of its own; a failed
# case's screenshots and output are kept and their place printed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
windows_bin=$(realpath "$1")
linux_bin=$(realpath "$2")
shift 2
export WINE_TEST_SCR=$windows_bin/ashfly.scr WINE_TEST_FRAMES=$linux_bin/ashfly-frames
export WINE_TEST_WINDOWS_DIGEST=$windows_bin/sine_cosine_digest.exe WINE_TEST_LINUX_DIGEST=$linux_bin/sine_cosine_digest
all_cases=(program:resources program:sines_and_cosines_are_glibcs
           saver:shows_linux_frames_32 saver:falls_back_to_24 saver:reads_settings_file saver:preview_ends
           saver:other_switch_ends
           setup:return_writes_defaults setup:escape_writes_nothing setup:return_keeps_loaded_file
           setup:chooser_opens_on_colour setup:read_only_file_is_kept setup:read_only_attribute_is_kept
           setup:directory_in_place_is_kept)
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=("${all_cases[@]}")

scratch=$(mktemp -d /tmp/ashfly-wine.XXXXXX)
export WINE_TEST_RUN=${scratch##*.}
export WINEPREFIX=$scratch/prefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
finish() {
    wineserver --kill 2>/dev/null
    wait 2>/dev/null
    [ "$failed" -eq 0 ] && rm -rf "$scratch"
}
failed=0
trap finish EXIT

started=$SECONDS
wineboot --init >/dev/null 2>&1 && wineserver --wait || { echo "FAIL: no Wine prefix could be made"; exit 1; }
echo "Wine prefix made in $((SECONDS - started)) s"

for entry in "${cases[@]}"; do
    script=${entry%%:*}
    name=${entry#*:}
    export WINE_TEST_WORK=$scratch/$name
    mkdir -p "$WINE_TEST_WORK"
    started=$SECONDS
    "$here/${script}_cases.sh" "$name" >"$WINE_TEST_WORK/log" 2>&1
    status=$?
    if [ $status -eq 0 ]; then
        echo "PASS $script.$name ($((SECONDS - started)) s) $(tail -n 1 "$WINE_TEST_WORK/log")"
    elif [ $status -eq 77 ]; then
        echo "SKIP $script.$name: $(tail -n 1 "$WINE_TEST_WORK/log")"
    else
        failed=$((failed + 1))
        echo "FAIL $script.$name ($((SECONDS - started)) s), kept in $WINE_TEST_WORK:"
        sed 's/^/    /' "$WINE_TEST_WORK/log"
    fi
done
echo "$failed of ${#cases[@]} Wine tests failed"
[ "$failed" -eq 0 ]

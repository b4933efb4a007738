#!/bin/bash
# The file ashfly.scr itself, and the arithmetic of the Windows build:
#   program_cases.sh CASE
# with WINE_TEST_SCR, WINEPREFIX and the digest programs set by run_cases.sh.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_session.sh"

case $1 in
resources)
    # Resource types by number: 5 dialog, 14 icon group, 16 version, 24
    # manifest. The dialog is 101 and the icon group 104, in English (United
    # Kingdom), 0x809.
    listing=$(i686-w64-mingw32-objdump -p "$WINE_TEST_SCR") || fail "objdump cannot read $WINE_TEST_SCR"
    directory=$(echo "$listing" | sed -n '/The .rsrc Resource Directory section/,/Resources start/p')
    types=$(echo "$directory" | awk '/^0[0-9a-f]+   Entry: ID:/ {sub(",", "", $4); print $4}' | tr '\n' ' ')
    [ "$types" = "0x000003 0x000005 0x00000e 0x000010 " ] ||
        fail "resource types $types, expected icon, dialog, icon group and version only (no manifest)"
    echo "$directory" | grep -q "Entry: ID: 0x000065" || fail "no dialog 101"
    echo "$directory" | grep -q "Entry: ID: 0x000068" || fail "no icon group 104"
    # The version's strings, as Windows shows them.
    python3 - "$WINE_TEST_SCR" <<'PYTHON' || fail "the version resource lacks a string"
import sys
data = open(sys.argv[1], "rb").read()
for text in ("ProductName", "ashfly", "FileDescription", "ashfly particle screen saver", "FileVersion",
             "ProductVersion", "OriginalFilename", "ashfly.scr"):
    if (text + "\0").encode("utf-16-le") not in data:
        sys.exit(f"missing: {text}")
PYTHON
    # One file is the whole program: the C++ runtime is linked in.
    imports=$(echo "$listing" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
    [ "$imports" = "comdlg32.dll ddraw.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll " ] ||
        fail "the program needs $imports"
    # The settings file goes through the real file services.
    for name in GetWindowsDirectoryA CreateFileA WriteFile FlushFileBuffers MoveFileExA DeleteFileA; do
        echo "$listing" | grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$name\$" ||
            fail "$name is not imported from the system"
    done
    echo "resources: icon, dialog 101, icon group 104, version; no manifest; imports only the system's DLLs"
    ;;
sines_and_cosines_are_glibcs)
    # Every angle the animation takes a sine or cosine of, rounded to a
    # float, in the Windows build under Wine and in glibc.
    windows=$(wine "$WINE_TEST_WINDOWS_DIGEST" | tr -d '\r') || fail "the Windows digest program failed"
    linux=$("$WINE_TEST_LINUX_DIGEST" --library) || fail "the Linux digest program failed"
    [ "$windows" = "$linux" ] || fail "the Windows build's sines and cosines give $windows, glibc's $linux"
    echo "sines and cosines of $windows: the Windows build's are glibc's"
    ;;
*)
    fail "no case $1"
    ;;
esac

#!/bin/sh
# Builds the Windows screen saver with the windows preset, the same room
# targets of src/ as the Linux build, over the real Win32, DirectDraw and
# common-dialog headers and libraries of mingw-w64, into a scratch directory,
# and checks that ashfly.scr came out. Skipped (77) without mingw-w64's C++
# compiler and windres. scripts/test-windows.sh runs the program under Wine.
#   windows_build_check.sh SOURCE_DIR
source_dir=$1
if ! command -v i686-w64-mingw32-g++ >/dev/null || ! command -v i686-w64-mingw32-windres >/dev/null; then
    echo "no mingw-w64 i686 C++ compiler or windres: skipped"
    exit 77
fi
out=$(mktemp -d /tmp/ashfly-windows.XXXXXX)
trap 'rm -rf "$out"' EXIT
cd "$source_dir" || exit 1
cmake --preset windows -B "$out" >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j2 || exit 1
[ -f "$out/bin/ashfly.scr" ] || { echo "no bin/ashfly.scr"; exit 1; }
echo "built ashfly.scr of $(wc -c <"$out/bin/ashfly.scr") bytes"

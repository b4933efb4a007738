#!/bin/sh
# The Windows screen saver builds from the same room targets of src/ as the
# Linux build: the windows preset, over the real Win32, DirectDraw and
# common-dialog headers and libraries of mingw-w64, into a scratch directory,
# must give ashfly.scr. The numbers our own half of src/platform/win32.h
# declares (messages, styles, flags, error codes, which the resource-script
# converter reads too) are checked against those headers first.
# Skipped (77) without mingw-w64's C++ compiler. scripts/test-windows.sh runs
# the program under Wine.
#   windows_build_check.sh SOURCE_DIR
source_dir=$1
compiler=$(command -v i686-w64-mingw32-g++)
windres=$(command -v i686-w64-mingw32-windres)
if [ -z "$compiler" ] || [ -z "$windres" ]; then
    echo "no mingw-w64 i686 C++ compiler or windres: skipped"
    exit 77
fi
out=$(mktemp -d /tmp/ashfly-windows.XXXXXX)
trap 'rm -rf "$out"' EXIT
# Every "#define NAME number" of the non-Windows half must equal Windows' NAME.
sed -n '/^#else/,$p' "$source_dir/src/platform/win32.h" |
    sed -n -E 's/^#define ([A-Z][A-Z0-9_]*) \(?(\(HRESULT\))?(0x[0-9A-Fa-f]+|[0-9]+)L?\)?$/\1 \3/p' >"$out/names.txt"
{
    printf '#include <windows.h>\n#include <commdlg.h>\n#include <ddraw.h>\n'
    while read -r name value; do
        printf 'static_assert(static_cast<unsigned long>(%s) == %sul, "%s");\n' "$name" "$value" "$name"
    done <"$out/names.txt"
} >"$out/names.cpp"
"$compiler" -std=c++17 -fsyntax-only "$out/names.cpp" || exit 1
echo "$(wc -l <"$out/names.txt") names of win32.h and the resource-script converter have their Windows values"
cd "$source_dir" || exit 1
cmake --preset windows -B "$out/build" >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
cmake --build "$out/build" -j2 || exit 1
[ -f "$out/build/bin/ashfly.scr" ] || { echo "no bin/ashfly.scr"; exit 1; }
echo "built ashfly.scr of $(wc -c <"$out/build/bin/ashfly.scr") bytes"

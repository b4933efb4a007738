#!/bin/sh
# Builds the system's own sources, everything under src/ but src/platform,
# for 32-bit Windows against the mingw-w64 Windows headers and libraries, with
# the resource script compiled by windres: the same sources that run on Linux
# over our stand-in layer must link as a Windows program calling the real
# Win32, DirectDraw and common-dialog services. The numbers our own half of
# src/platform/win32.h declares (messages, styles, flags, error codes) and the
# constants the resource-script converter knows are checked against those
# headers first. Skipped (77) without mingw-w64's C++ compiler.
#   windows_build_check.sh SOURCE_DIR GENERATED_DIR
# (GENERATED_DIR holds the headers CMake makes, ashfly_version.h.)
source_dir=$1
generated_dir=$2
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
# And so must the constants the resource-script converter knows.
sed -n '/^\/\/ The Windows constants a dialog script may name/,/^#define WINDOWS_CONSTANT/p' \
    "$source_dir/tools/dialog_template/dialog_template.cpp" |
    grep -oE '[A-Z][A-Z0-9_]* = (0x[0-9A-Fa-f]+|[0-9]+)' | sed 's/ = / /' >>"$out/names.txt"
{
    printf '#include <windows.h>\n#include <commdlg.h>\n#include <ddraw.h>\n'
    while read -r name value; do
        printf 'static_assert(static_cast<unsigned long>(%s) == %sul, "%s");\n' "$name" "$value" "$name"
    done <"$out/names.txt"
} >"$out/names.cpp"
"$compiler" -std=c++17 -fsyntax-only "$out/names.cpp" || exit 1
echo "$(wc -l <"$out/names.txt") names of win32.h and the resource-script converter have their Windows values"
sources=$(find "$source_dir/src" -name '*.cpp' -not -path '*/src/platform/*' | sort)
"$windres" -I "$source_dir/src/setup" "$source_dir/src/setup/ashfly.rc" -O coff -o "$out/resources.o" || exit 1
# shellcheck disable=SC2086
"$compiler" -std=c++17 -O2 -Wall -Wextra -Werror -ffp-contract=off -fno-tree-slp-vectorize \
    -I "$source_dir/src" -I "$generated_dir" $sources "$out/resources.o" -o "$out/ashfly.exe" \
    -mwindows -static -lddraw -lcomdlg32 -lgdi32 -luser32 || exit 1
echo "built $(echo "$sources" | wc -l) sources into a Windows program of $(wc -c <"$out/ashfly.exe") bytes"

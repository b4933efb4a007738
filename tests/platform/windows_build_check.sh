#!/bin/sh
# Builds the system's own sources, everything under src/ but src/platform,
# for 32-bit Windows against the mingw-w64 Windows headers and libraries, with
# the resource script compiled by windres: the same sources that run on Linux
# over our stand-in layer must link as a Windows program calling the real
# Win32, DirectDraw and common-dialog services. Skipped (77) without
# mingw-w64's C++ compiler.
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
sources=$(find "$source_dir/src" -name '*.cpp' -not -path '*/src/platform/*' | sort)
"$windres" -I "$source_dir/src/setup" "$source_dir/src/setup/ashfly.rc" -O coff -o "$out/resources.o" || exit 1
# shellcheck disable=SC2086
"$compiler" -std=c++17 -O2 -Wall -Wextra -Werror -ffp-contract=off -fno-tree-slp-vectorize \
    -I "$source_dir/src" -I "$generated_dir" $sources "$out/resources.o" -o "$out/ashfly.exe" \
    -mwindows -static -lddraw -lcomdlg32 -lgdi32 -luser32 || exit 1
echo "built $(echo "$sources" | wc -l) sources into a Windows program of $(wc -c <"$out/ashfly.exe") bytes"

#!/bin/sh
# Compiles the resource script with a Windows resource compiler (windres of
# mingw-w64, when installed) and checks that the dialog it stores is the one
# the Linux build converted: caption, style, and each control's text, id,
# rectangle and style. Skipped (77) without windres and the Windows headers.
#   resource_compiler_check.sh SCRIPT.rc CONVERTED.cpp
script=$1
converted=$2
windres=$(command -v i686-w64-mingw32-windres || command -v x86_64-w64-mingw32-windres)
headers=/usr/share/mingw-w64/include
if [ -z "$windres" ] || [ ! -f "$headers/windows.h" ]; then
    echo "no windres or mingw-w64 headers: skipped"
    exit 77
fi
out=$(mktemp -d /tmp/ashfly-windres.XXXXXX)
trap 'rm -rf "$out"' EXIT
"$windres" --preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-D_WIN32 --preprocessor-arg=-DRC_INVOKED \
    -I "$headers" -I "$(dirname "$script")" "$script" -O res -o "$out/script.res" || exit 1
"$windres" -J res -O rc "$out/script.res" >"$out/script.rc" || exit 1

# One line per control, "text|id|x|y|width|height|style", from each side.
awk '
    function hex(s) { s = tolower(s); sub(/u$/, "", s); sub(/l$/, "", s); sub(/^0x/, "", s); sub(/^0+/, "", s); return s }
    /^[0-9]+ DIALOG/ { inside = 1; next }
    inside && /^END/ { inside = 0 }
    inside && /^  [A-Z]+ "/ {
        kind = $1
        line = $0
        sub(/^  [A-Z]+ /, "", line)
        match(line, /^"([^"]|"")*"/)
        text = substr(line, 2, RLENGTH - 2)
        rest = substr(line, RLENGTH + 3)
        n = split(rest, f, /, */)
        if (kind == "CONTROL") {
            id = f[1]; style = f[3]; x = f[4]; y = f[5]; w = f[6]; h = f[7]
        } else {
            id = f[1]; x = f[2]; y = f[3]; w = f[4]; h = f[5]; style = f[6]
        }
        if (id == 65535) id = -1
        printf "%s|%d|%d|%d|%d|%d|%s\n", text, id, x, y, w, h, hex(style)
    }
    /^STYLE / { printf "dialog style|%s\n", hex($2) }
    /^CAPTION / { sub(/^CAPTION /, ""); print "caption|" $0 }
' "$out/script.rc" >"$out/compiled.txt"
awk '
    function hex(s) { s = tolower(s); sub(/u$/, "", s); sub(/l$/, "", s); sub(/^0x/, "", s); sub(/^0+/, "", s); return s }
    /^    \{"/ {
        line = $0
        sub(/^    \{/, "", line)
        sub(/\},$/, "", line)
        n = split(line, f, /, */)
        gsub(/"/, "", f[2])
        printf "%s|%d|%d|%d|%d|%d|%s\n", f[2], f[3], f[6], f[7], f[8], f[9], hex(f[4])
    }
    /^    \{[0-9]+, 0x/ {
        n = split($0, f, /, */)
        printf "dialog style|%s\n", hex(f[3])
        match($0, /"[^"]*"/)
        print "caption|" substr($0, RSTART, RLENGTH)
    }
' "$converted" >"$out/converted.txt"
sort "$out/compiled.txt" >"$out/a"
sort "$out/converted.txt" >"$out/b"
if ! diff "$out/a" "$out/b"; then
    echo "FAIL: the resource compiler and the converter read the dialog differently" >&2
    exit 1
fi
[ "$(wc -l <"$out/a")" -ge 14 ] || { echo "FAIL: too few lines compared" >&2; exit 1; }
echo "windres and the converter agree on $(wc -l <"$out/a") items"

#!/bin/sh
# Draws the icons again with data/make_icon.py and compares them byte for
# byte with the committed ones: the resource script's .ico and every theme
# size, so none of them drifts from the drawing or from each other.
#   icon_drawing_check.sh SOURCE_DIR
source=$1
out=$(mktemp -d /tmp/ashfly-icons.XXXXXX)
trap 'rm -rf "$out"' EXIT
python3 "$source/data/make_icon.py" "$out/ashfly.ico" "$out" || exit 1
status=0
cmp -s "$out/ashfly.ico" "$source/src/setup/ashfly.ico" || { echo "FAIL: src/setup/ashfly.ico is not the drawing" >&2; status=1; }
for drawn in "$out"/ashfly-*.png; do
    name=$(basename "$drawn")
    cmp -s "$drawn" "$source/data/icons/$name" || { echo "FAIL: data/icons/$name is not the drawing" >&2; status=1; }
done
committed=$(ls "$source/data/icons" | wc -l)
drawn=$(ls "$out"/ashfly-*.png | wc -l)
[ "$committed" = "$drawn" ] || { echo "FAIL: data/icons holds $committed files, the drawing makes $drawn" >&2; status=1; }
exit $status

#!/bin/bash
# scripts/run.sh, run from a copy in a scratch tree with stand-ins for the
# package script, cmake and the two programs that only record how they were
# run: the saver starts where a Wayland compositor or an X display is named,
# the preview is rendered only where neither is.
#   run_command_check.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d /tmp/ashfly-run-command.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
mkdir -p "$work/tree/scripts" "$work/tree/build/bin" "$work/bin"
cp "$source_dir/scripts/run.sh" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/deps.sh"
cp "$work/tree/scripts/deps.sh" "$work/bin/cmake"
for program in ashfly ashfly-frames; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\n' "$program" "$work" >"$work/tree/build/bin/$program"
done
chmod +x "$work/tree/scripts/"*.sh "$work/bin/cmake" "$work/tree/build/bin/"*

while read -r wayland x wanted; do
    rm -f "$work/ran"
    env -u WAYLAND_DISPLAY -u DISPLAY PATH="$work/bin:$PATH" ${wayland#-} ${x#-} \
        bash "$work/tree/scripts/run.sh" >"$work/said" 2>&1
    ran=$(head -n 1 "$work/ran" 2>/dev/null)
    if [ "${ran%% *}" != "$wanted" ]; then
        echo "FAIL: with '${wayland#-} ${x#-}' run.sh ran '$ran', not $wanted: $(cat "$work/said")" >&2
        failures=$((failures + 1))
    fi
done <<'CASES'
WAYLAND_DISPLAY=wayland-0 - ashfly
- DISPLAY=:0 ashfly
WAYLAND_DISPLAY=wayland-0 DISPLAY=:0 ashfly
- - ashfly-frames
CASES
[ "$failures" = 0 ] || exit 1
echo "the saver starts on either display, the preview only without one"

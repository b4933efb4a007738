#!/bin/bash
# The whole process against the plain baseline: the frame tool and
# ashfly_plain_frames each run 2000 passes (defaults: None, two systems,
# 32 bits) and write every frame to a raw file; each is run five times and the
# fastest CPU time (user + system) is shown. Both must write the same frames:
# their digests are compared first.
#   bench/frames_measure.sh [BUILD_DIR] [PASSES]
set -u
build=${1:-$(dirname "$0")/../build}
passes=${2:-2000}
tool=$build/bin/ashfly-frames
plain=$build/bin/ashfly_plain_frames
[ -x "$tool" ] && [ -x "$plain" ] || { echo "build ashfly-frames and ashfly_plain_frames first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work

tool_run() { "$tool" --passes "$1" --trail 1 --count 2 --depth 32 --raw "$2"; }
plain_run() { "$plain" "$1" 1 2 32 "$2"; }

a=$(tool_run 300 /dev/stdout | sha256sum)
b=$(plain_run 300 /dev/stdout | sha256sum)
[ "$a" = "$b" ] || { echo "the frame tool and the plain baseline disagree" >&2; exit 1; }

fastest() { # fastest RUNNER: the least CPU seconds of five runs
    local best="" t
    local TIMEFORMAT="%U %S"
    for _ in 1 2 3 4 5; do
        t=$( { time "$1" "$passes" /dev/null >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}
tool_seconds=$(fastest tool_run)
plain_seconds=$(fastest plain_run)
echo "frame tool, $passes passes:      $tool_seconds s CPU"
echo "plain baseline, $passes passes:  $plain_seconds s CPU"
awk -v t="$tool_seconds" -v p="$plain_seconds" 'BEGIN { printf "ratio (tool / plain):       %.2f\n", t / p }'

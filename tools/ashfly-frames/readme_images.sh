#!/usr/bin/env bash
# Makes the README's pictures with the frame tool, from the default settings
# (an empty configuration directory, so the user's own settings play no part):
#   docs/images/hero.png           one Box frame after 160 passes, 2x nearest
#   docs/images/sheet-defaults.png every 8th of the first 128 frames, defaults
#   docs/images/sheet-box.png      every 24th of the first 192 frames, Box
# Usage: tools/ashfly-frames/readme_images.sh [path/to/ashfly-frames]
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/bin/ashfly-frames}
out=docs/images
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/config"
export XDG_CONFIG_HOME="$scratch/config"

"$tool" --passes 160 --trail 2 --every 160 --png "$scratch/hero"
convert "$scratch/hero/frame-000160.png" -filter point -resize 200% -strip "$out/hero.png"
"$tool" --passes 128 --every 8 --raw /dev/null --sheet "$out/sheet-defaults.png"
"$tool" --passes 192 --trail 2 --every 24 --raw /dev/null --sheet "$out/sheet-box.png"
ls -l "$out"

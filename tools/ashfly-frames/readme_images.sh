#!/usr/bin/env bash
# Makes the README's pictures with the frame tool, from the default settings
# (an empty configuration directory, so the user's own settings play no part):
#   docs/images/defaults.webp      the first 2 s of the defaults, 60 frames a second
#   docs/images/box.webp           the first second with Box trails, 30 frames a second
#   docs/images/sheet-defaults.png every 8th of the first 128 frames, defaults
#   docs/images/sheet-box.png      every 24th of the first 192 frames, Box
# The animations are lossless (a tool built with libwebp-dev); Box trails
# change every pixel they cover in every frame, so theirs is one second at
# half the frames, to stay a size a repository carries.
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

"$tool" --passes 120 --anim "$out/defaults.webp"
"$tool" --passes 60 --trail 2 --every 2 --anim "$out/box.webp"
"$tool" --passes 128 --every 8 --raw /dev/null --sheet "$out/sheet-defaults.png"
"$tool" --passes 192 --trail 2 --every 24 --raw /dev/null --sheet "$out/sheet-box.png"
ls -l "$out"

#!/usr/bin/env bash
# Builds ashfly and starts the saver on this desktop (any key, a click or a
# mouse move ends it). With no display at all it renders a preview of the
# first seconds with the frame tool instead and says where the picture is.
# It builds the programs, which is all `cmake --install build` then needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target ashfly ashfly-frames ashfly-idle

# The saver shows on a Wayland compositor through its own Wayland screen,
# and on X (or Xwayland) through its X screen.
if [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${DISPLAY:-}" ]; then
  exec build/bin/ashfly /s
fi
preview=build/preview.png
echo "No display here (neither WAYLAND_DISPLAY nor DISPLAY is set): rendering a preview instead." >&2
build/bin/ashfly-frames --passes 120 --every 10 --png build/preview-frames --sheet "$preview"
echo "Preview of the first 120 frames, every 10th: $PWD/$preview" >&2

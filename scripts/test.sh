#!/usr/bin/env bash
# Builds ashfly and runs every test: the unit tests, the tests that drive the
# real programs under their own Xvfb servers and headless Wayland desktops,
# and then, in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests labelled "sanitize" (the unit tests and the saver's own
# end-to-end runs), which carry the sanitizers' options themselves. The
# presets are in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/deps.sh desktops
scripts/xscreensaver_daemon.sh

jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

#!/usr/bin/env bash
# Builds the Windows screen saver, build-windows/bin/ashfly.scr, and runs it
# under Wine on its own Xvfb servers: its frames against the Linux build's,
# byte for byte, the 24-bit fallback, the switches, the setup dialog, the
# colour chooser and the settings file in the Windows directory. Installs
# what it needs (Wine and its 32-bit part are about 3 GB); where apt cannot
# provide Wine it says why and ends with 0.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
if ! apt_output=$(scripts/deps.sh wine 2>&1); then
  echo "$apt_output" | tail -n 8
  echo "test-windows: skipped, apt-get could not install Wine (wine, wine64, wine32:i386)"
  exit 0
fi
echo "$apt_output"

jobs=$(nproc)
# The frames and the sines and cosines to compare with come from the Linux
# build.
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target ashfly-frames sine_cosine_digest
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
cmake --build --preset windows -j"$jobs" --target sine_cosine_digest
# Now that mingw-w64 is here: every number of our Win32 declarations against
# the Windows headers, and the build from a clean directory (the everyday test
# command skips this where the cross tools are missing).
ctest --preset default -R '^platform[.]system_builds_for_windows$' --output-on-failure
tests/platform/windows/run_cases.sh build-windows/bin build/bin

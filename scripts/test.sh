#!/usr/bin/env bash
# Builds ashfly and runs every test: the unit tests, the tests that drive the
# real programs under their own Xvfb servers and headless Wayland desktops,
# and then, in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests labelled "sanitize" (the unit tests and the saver's own
# end-to-end runs), which carry the sanitizers' options themselves. The
# presets are in CMakePresets.json.
# Both halves run whatever the first one gave; the last lines say which
# builds or tests failed, and the exit code is 1 if any did.
set -uo pipefail
cd "$(dirname "$0")/.."
set -e
scripts/deps.sh test
scripts/deps.sh desktops
scripts/xscreensaver_daemon.sh
set +e

jobs=$(nproc)
failed=()

# run_half PRESET BUILD_DIRECTORY: builds the preset and runs its tests;
# what failed goes into failed.
run_half() {
  local preset=$1 list=$2/Testing/Temporary/LastTestsFailed.log
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j"$jobs"; then
    failed+=("the $preset build (no test of it ran)")
    return
  fi
  rm -f "$list"
  if ! ctest --preset "$preset" -j"$jobs"; then
    if [ -s "$list" ]; then
      failed+=("$preset: $(cut -d: -f2- "$list" | paste -sd ' ')")
    else
      failed+=("$preset: ctest failed")
    fi
  fi
}

run_half default build
run_half sanitize build-sanitize

echo
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: FAILED:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "test.sh: every test passed, in the default build and in the sanitizer build"

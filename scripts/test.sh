#!/usr/bin/env bash
# Builds ashfly and runs every test: the unit tests, the tests that drive the
# real programs under their own Xvfb servers, and then, in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests and the
# saver's own end-to-end runs (GTK keeps memory to the end of the process on
# purpose, so the dialog tests are left out there).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DASHFLY_SANITIZE=ON -DASHFLY_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize -L unit --output-on-failure -j"$jobs"
ctest --test-dir build-sanitize -L xvfb -R '^saver_e2e' --output-on-failure -j"$jobs"

#!/bin/bash
# scripts/test.sh, run from a copy in a scratch tree with stand-ins for the
# package scripts, cmake and ctest that only record what they were asked:
# both halves (the default build and the sanitizer build) run whatever the
# first gave, the last lines name what failed, and the exit code says it.
#   test_command_check.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d /tmp/ashfly-test-command.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/test.sh" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/deps.sh"
cp "$work/tree/scripts/deps.sh" "$work/tree/scripts/xscreensaver_daemon.sh"
# The stand-ins fail where FAILING names "build PRESET" or "ctest PRESET";
# a failing ctest lists one test as ctest itself does.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/bash
echo "cmake $*" >>"$CALLS"
[ "$1" = --build ] && [[ " $FAILING " == *" build $3 "* ]] && exit 1
exit 0
STUB
cat >"$work/bin/ctest" <<'STUB'
#!/bin/bash
echo "ctest $*" >>"$CALLS"
directory=build
[ "$2" = sanitize ] && directory=build-sanitize
if [[ " $FAILING " == *" ctest $2 "* ]]; then
    mkdir -p "$directory/Testing/Temporary"
    echo "7:Some.$2_test" >"$directory/Testing/Temporary/LastTestsFailed.log"
    exit 8
fi
exit 0
STUB
chmod +x "$work/tree/scripts/"*.sh "$work/bin/"*

# case NAME FAILING EXIT_CODE LAST_LINES_MATCH: the runs both halves made are
# checked in each.
while read -r case_name failing code wanted; do
    rm -rf "$work/tree/build" "$work/tree/build-sanitize" "$work/calls"
    CALLS=$work/calls FAILING=${failing//,/ } PATH=$work/bin:$PATH bash "$work/tree/scripts/test.sh" \
        >"$work/said" 2>&1
    status=$?
    [ "$status" = "$code" ] || fail "exit code $status, expected $code: $(cat "$work/said")"
    grep -qx 'ctest --preset sanitize -j[0-9]*' "$work/calls" || fail "the sanitizer half's tests did not run"
    [ "$failing" = build,default ] || grep -qx 'ctest --preset default -j[0-9]*' "$work/calls" ||
        fail "the default half's tests did not run"
    tail -n 3 "$work/said" | grep -qE "$wanted" || fail "the last lines do not say '$wanted': $(tail -n 3 "$work/said")"
done <<'CASES'
all_pass - 0 every test passed
default_tests_fail ctest,default 1 default: Some.default_test
default_build_fails build,default 1 the default build
sanitizer_tests_fail ctest,sanitize 1 sanitize: Some.sanitize_test
CASES
[ "$failures" = 0 ] || exit 1
echo "both halves run, and what failed is said at the end"

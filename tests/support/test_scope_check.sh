#!/bin/bash
# The scope every test runs in (test_scope.cpp), run here on small commands:
# what a command leaves running is ended, even a daemon that detached itself
# and holds the output open; the home is fresh and goes with the command;
# the command's exit status, or the signal that ended it, comes through.
#   test_scope_check.sh ASHFLY_TEST_SCOPE
set -u
scope=$1
work=$(mktemp -d /tmp/ashfly-scope-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A server left in the background, and a daemon that leaves its parent and
# its process group and keeps the output open, as a bus daemon does.
started=$SECONDS
output=$(timeout 30 "$scope" bash -c '
    sleep 300 &
    echo "$!" >"$0/server"
    setsid bash -c "sleep 300 & echo \$! >$0/daemon" &
    printf "%s\n" "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$NO_AT_BRIDGE" "$GSETTINGS_BACKEND" >"$0/env"
    ls -A "$HOME" >"$0/home"
    mkdir -p "$XDG_CACHE_HOME/openbox"
    echo made
    exit 3' "$work" 2>"$work/stderr")
status=$?
[ "$status" -eq 3 ] || fail "exit status $status, expected the command's 3"
[ "$output" = made ] || fail "the command's output was '$output'"
[ $((SECONDS - started)) -lt 20 ] || fail "the scope took $((SECONDS - started)) s to end"
for left in server daemon; do
    pid=$(cat "$work/$left" 2>/dev/null)
    if [ -z "$pid" ]; then
        fail "the $left never started"
    elif kill -0 "$pid" 2>/dev/null; then
        fail "the $left ($pid) outlived the scope"
        kill "$pid"
    fi
done
grep -q 'left processes running, ended now: sleep' "$work/stderr" || fail "stderr does not name what was ended: $(cat "$work/stderr")"

mapfile -t env <"$work/env"
home=${env[0]}
[ "$home" != "${HOME:-}" ] || fail "HOME is the caller's"
[ ! -s "$work/home" ] || fail "the home was not fresh: $(cat "$work/home")"
[ ! -e "$home" ] || fail "the home $home stayed"
for inside in "${env[1]}" "${env[2]}"; do
    case $inside in "$home"/*) ;; *) fail "$inside is outside the home $home" ;; esac
done
[ -n "${env[3]}" ] && [ "${env[3]}" != "${XDG_RUNTIME_DIR:-}" ] || fail "XDG_RUNTIME_DIR is '${env[3]}'"
[ "${env[4]} ${env[5]}" = "1 memory" ] || fail "NO_AT_BRIDGE and GSETTINGS_BACKEND are '${env[4]} ${env[5]}'"

"$scope" bash -c 'kill -SEGV $$' 2>/dev/null
status=$?
[ "$status" -eq 139 ] || fail "a command ended by SIGSEGV gave $status, expected 139"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "passed"

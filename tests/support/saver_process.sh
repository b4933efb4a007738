# The saver's process in an end-to-end script, whose id is in saver_pid;
# sourced by the scripts, which define fail MESSAGE.

# How long a script waits for the saver to do what it must (end, draw, say
# something) before it fails: a bound against a hang, not a measure of
# speed, so generous enough for a loaded machine. The sanitizer build runs
# the program several times slower: its CMake stretches the bound by
# ASHFLY_TEST_TIME_SCALE.
SAVER_WAIT_SECONDS=$((20 * ${ASHFLY_TEST_TIME_SCALE:-1}))

expect_exit() { # expect_exit CODE
    local until=$((SECONDS + SAVER_WAIT_SECONDS))
    while kill -0 "$saver_pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
        sleep 0.1
    done
    kill -0 "$saver_pid" 2>/dev/null && fail "the saver is still running after $SAVER_WAIT_SECONDS s"
    wait "$saver_pid"
    local code=$?
    saver_pid=""
    [ "$code" = "$1" ] || fail "exit code $code, expected $1"
}

# The saver did not end on its own within SECONDS (a check that a loaded
# machine can only make weaker, never fail).
expect_running() { # expect_running SECONDS
    sleep "$1"
    if ! kill -0 "$saver_pid" 2>/dev/null; then
        wait "$saver_pid"
        fail "the saver ended on its own, with $?"
    fi
}

# A process that is not the script's child (started by a host or an idle
# daemon) ended: its end is seen, not waited for.
expect_gone() { # expect_gone PID WHAT
    local until=$((SECONDS + SAVER_WAIT_SECONDS))
    while ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z' && [ "$SECONDS" -lt "$until" ]; do
        sleep 0.1
    done
    ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z' && fail "$2"
    return 0
}

# What a script waits to see: CHECK, a command that ends through fail (which
# exits) while what it checks is not so yet, is tried again and again in a
# subshell of its own, so a failed try ends only the try, until it passes or
# SAVER_WAIT_SECONDS have gone; then the words of its last try stand. What
# a passing try prints is printed; variables it sets stay in its subshell.
eventually() { # eventually CHECK...
    local until=$((SECONDS + SAVER_WAIT_SECONDS)) said
    while :; do
        if said=$( ("$@") 2>&1); then
            [ -z "$said" ] || printf '%s\n' "$said"
            return 0
        fi
        [ "$SECONDS" -lt "$until" ] || break
        sleep 0.2
    done
    printf '%s\n' "$said" >&2
    say_how_the_saver_is >&2
    exit 1
}

# Whether the saver a check waited on still runs, or how it ended, and what
# it said: a check that never passed tells apart a saver gone and one that
# runs on and shows the wrong thing.
say_how_the_saver_is() {
    [ -n "${saver_pid:-}" ] || return 0
    if kill -0 "$saver_pid" 2>/dev/null; then
        echo "  the saver still runs"
    else
        wait "$saver_pid" 2>/dev/null
        echo "  the saver had ended, with $?"
    fi
    [ -s "${work:-}/stderr" ] && sed 's/^/  saver stderr: /' "$work/stderr"
    return 0
}

# The input probe, run in the saver's place, prints each message its window
# hears: the first move it heard (a check for eventually) is LINE.
first_move_heard() { # first_move_heard LINE
    local first_move
    first_move=$(grep -m 1 '^0x200 ' "$work/stdout")
    [ "$first_move" = "$1" ] || fail "first move heard: '$first_move'"
}

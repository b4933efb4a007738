# The saver's process in an end-to-end script, whose id is in saver_pid;
# sourced by the scripts, which define fail MESSAGE.

# The sanitizer build runs the program several times slower: its CMake
# stretches the limits by ASHFLY_TEST_TIME_SCALE.
expect_exit_within() { # expect_exit_within SECONDS CODE
    local tenths=$(($1 * 10 * ${ASHFLY_TEST_TIME_SCALE:-1}))
    for _ in $(seq "$tenths"); do
        kill -0 "$saver_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$saver_pid" 2>/dev/null && fail "the saver is still running after $1 s"
    wait "$saver_pid"
    local code=$?
    saver_pid=""
    [ "$code" = "$2" ] || fail "exit code $code, expected $2"
}

expect_running() { # expect_running SECONDS
    sleep "$1"
    if ! kill -0 "$saver_pid" 2>/dev/null; then
        wait "$saver_pid"
        fail "the saver ended on its own, with $?"
    fi
}

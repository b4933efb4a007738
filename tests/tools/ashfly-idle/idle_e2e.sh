#!/bin/bash
# ashfly-idle in real sessions, with the saver it starts recorded by a
# wrapper named ashfly beside a copy of the watch (the watch starts the
# ashfly beside it), which runs the real saver and writes each start and
# each end with its exit code:
#   idle_e2e.sh ASHFLY_IDLE ASHFLY KIND CASE
# KIND x (an Xvfb server), sway, kde or gnome (tests/support/wayland_session.sh).
# CASE
#   cycle     --after 2: the saver starts after two idle seconds (not before
#             1.5) and shows its frames, a key ends it with the key's code,
#             the next idle stretch starts it again, and SIGTERM (SIGINT on
#             sway, SIGHUP on kde) to the watch ends both, the watch with 0,
#             and leaves nothing running; a second
#             watch in the session refuses (on X, where --lock-after finds no
#             lock and says so, the user's own `xset s` values are back)
#   inhibit   no saver while an inhibitor is held, and one after it went:
#             an XScreenSaverSuspend client (x), a Wayland idle inhibitor on
#             a visible window (sway, kde), gnome-session's idle inhibitor
#             (gnome); then, on x and sway, an org.freedesktop.ScreenSaver
#             caller the watch serves, whose crash lifts its inhibitor, and
#             a late owner of that name, to whom the watch gives it up
#   lock      --lock-after 3 with a locker (x: a stand-in that takes the
#             keyboard and covers the screen; sway: swaylock -f): the lock is
#             up before the saver ends, the desktop does not show, no saver
#             starts under the lock, and one does after the unlock
#   desktop_lock  (x) --lock-after 2 with a stand-in for GNOME Shell's
#             org.gnome.ScreenSaver lock: the same, through Lock and
#             ActiveChanged
# Skipped, with the reason, where the desktop's packages are not installed.
set -u

idle_binary=$(realpath "$1")
saver_binary=$(realpath "$2")
kind=$3
case_name=$kind.$4
here=$(cd "$(dirname "$0")" && pwd)
support=$here/../../support

work=$(mktemp -d)
chmod 755 "$work"
watch_pid=""
xvfb_pid=""
helper_pids=()

. "$support/wayland_session.sh"
. "$support/pictures.sh"
. "$support/xvfb.sh"

cleanup() {
    local pid
    for pid in $watch_pid "${helper_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    stop_wayland_session
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [ -s "$work/bin/log" ] && sed 's/^/  saver log: /' "$work/bin/log" >&2
    [ -s "$work/watch.err" ] && sed 's/^/  watch stderr: /' "$work/watch.err" >&2
    exit 1
}

skip() {
    echo "SKIPPED [$case_name]: $*"
    exit 0
}

uptime_now() {
    cut -d' ' -f1 /proc/uptime
}

# The desktop, and the user who runs the watch in it.
if [ "$kind" = x ]; then
    # Debian's own Python, with its GObject bindings, as the session's user has.
    export PATH=/usr/bin:/bin:$PATH
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    start_own_xvfb 40 1280x1024x24 "$work/xvfb.log" || fail "no Xvfb"
    mkdir -p "$work/home/config"
    printf '\x01\x02\xff\x00\x00\x00\xff\x00' >"$work/home/config/ashfly.ini"
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home
    unset WAYLAND_DISPLAY
    # A desktop of its own colour, so that whatever shows through is seen.
    xsetroot -solid '#0000c0'
    run_client() { # run_client OUT ERR COMMAND...
        local out=$1 err=$2
        shift 2
        "$@" >"$out" 2>"$err" &
        client_pid=$!
    }
    as_user() { "$@"; }
    press_key() { xdotool key "$1"; }
    screenshot() { import -window root "$1"; }
    session_home=$work/home
else
    start_wayland_session "$kind" "$work"
    case $? in
    0) ;;
    2) skip "$session_skip_reason" ;;
    *) fail "$session_failure" ;;
    esac
    install_session_saver "$saver_binary"
    saver_binary=$session_home/ashfly
    run_client() {
        start_session_client "$@"
        client_pid=$session_client_pid
    }
    as_user() { as_session "$@"; }
    press_key() { session_key "$1"; }
    screenshot() { session_screenshot "$1"; }
fi

# The watch with the recording saver beside it.
mkdir -p "$work/bin"
cp "$idle_binary" "$work/bin/ashfly-idle"
cat >"$work/bin/ashfly" <<WRAPPER
#!/bin/sh
"$saver_binary" "\$@" &
saver=\$!
# The watch signals the saver's whole process group: the saver gets its
# signal itself, and this shell only waits on.
trap : TERM INT HUP
echo "start \$saver \$(cut -d' ' -f1 /proc/uptime)" >>"$work/bin/log"
wait \$saver
status=\$?
if [ \$status -gt 128 ] && kill -0 \$saver 2>/dev/null; then
    wait \$saver
    status=\$?
fi
echo "end \$status \$(cut -d' ' -f1 /proc/uptime)" >>"$work/bin/log"
exit \$status
WRAPPER
chmod 755 "$work/bin/ashfly" "$work/bin"
: >"$work/bin/log"
chmod 666 "$work/bin/log"

start_watch() { # start_watch SWITCH...
    watch_started=$(uptime_now)
    run_client "$work/watch.out" "$work/watch.err" "$work/bin/ashfly-idle" "$@"
    watch_pid=$client_pid
}

# count_lines WORD: lines of the log that start with WORD.
count_lines() {
    grep -c "^$1 " "$work/bin/log"
}

# wait_for_lines WORD N SECONDS: until the log has N lines of WORD.
wait_for_lines() {
    local until=$((SECONDS + $3))
    while [ "$(count_lines "$1")" -lt "$2" ]; do
        [ "$SECONDS" -ge "$until" ] && fail "no $1 number $2 within $3 s"
        kill -0 "$watch_pid" 2>/dev/null || fail "the watch ended"
        sleep 0.1
    done
}

# The field of the Nth line of WORD: line_field WORD N FIELD
line_field() {
    grep "^$1 " "$work/bin/log" | sed -n "${2}p" | cut -d' ' -f"$3"
}

# not_before EARLIER LATER SECONDS: LATER is at least SECONDS after EARLIER.
not_before() {
    awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { exit !(b - a >= s) }' ||
        fail "came $(awk -v a="$1" -v b="$2" 'BEGIN { print b - a }') s after, before $3 s"
}

# A run of the saver that shows: the frame in its colours.
expect_frame() {
    screenshot "$work/shot.png" || fail "no screenshot"
    if [ "$kind" = x ]; then
        expect_both_colours "$work/shot.png" "" 300
    else
        expect_frame_on_one_of "$work/shot.png" $session_outputs
    fi
}

# expect_no_start_for SECONDS: no saver comes in that time.
expect_no_start_for() {
    local before
    before=$(count_lines start)
    sleep "$1"
    [ "$(count_lines start)" = "$before" ] || fail "a saver started within $1 s: $2"
}

# The saver's Nth end was the watch's SIGTERM: 0, or 143 where it came
# before the saver had set up its own ending (a loaded machine starts it
# slowly).
ended_by_sigterm() {
    case $(line_field end "$1" 2) in
    0 | 143) ;;
    *) fail "the saver ended with $(line_field end "$1" 2), not by the watch's SIGTERM" ;;
    esac
}

end_saver_with_key() { # end_saver_with_key NTH_END
    press_key a || fail "no key typed"
    wait_for_lines end "$1" 10
    [ "$(line_field end "$1" 2)" = 65 ] || fail "the saver ended with $(line_field end "$1" 2), not the key's 65"
}

stop_watch() { # stop_watch [SIGNAL]: TERM unless given
    kill -"${1:-TERM}" "$watch_pid"
    for _ in $(seq 100); do
        kill -0 "$watch_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$watch_pid" 2>/dev/null && fail "the watch did not end on SIG${1:-TERM}"
    wait "$watch_pid"
    local code=$?
    watch_pid=""
    [ "$code" = 0 ] || fail "the watch ended with $code on SIG${1:-TERM}"
    # Every saver it started has ended, and been recorded.
    local pid
    for pid in $(grep '^start ' "$work/bin/log" | cut -d' ' -f2); do
        kill -0 "$pid" 2>/dev/null && fail "saver $pid still runs after the watch ended"
    done
    [ "$(count_lines start)" = "$(count_lines end)" ] || fail "a saver started and did not end"
}

descendants() { # descendants PID: every process below PID
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# A session bus of the test's own for the watch and its callers: on X where
# DBUS_SESSION_BUS_ADDRESS says, on sway where systemd's user bus would be
# ($XDG_RUNTIME_DIR/bus), which the watch finds by itself.
start_bus() {
    local socket=$XDG_RUNTIME_DIR/bus
    run_client /dev/null "$work/bus.err" dbus-daemon --session --nofork --address="unix:path=$socket"
    helper_pids+=("$client_pid")
    for _ in $(seq 100); do
        [ -S "$socket" ] && break
        sleep 0.05
    done
    [ -S "$socket" ] || fail "no session bus: $(cat "$work/bus.err")"
    bus_address="unix:path=$socket"
    [ "$kind" = x ] && export DBUS_SESSION_BUS_ADDRESS=$bus_address
}

# start_helper NAME COMMAND...: a client that says "ready" once in place.
start_helper() {
    local name=$1
    shift
    run_client "$work/$name.out" "$work/$name.err" "$@"
    helper_pid=$client_pid
    helper_pids+=("$helper_pid")
    for _ in $(seq 100); do
        grep -q ready "$work/$name.out" && return 0
        kill -0 "$helper_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "$name is not ready: $(cat "$work/$name.err")"
}

# The serving of org.freedesktop.ScreenSaver: a caller's inhibitor holds the
# saver off, and its crash lifts it; the idle time then counts afresh.
check_bus_inhibitor() {
    grep -q "serving org.freedesktop.ScreenSaver" "$work/watch.err" || fail "the watch serves no inhibitors"
    # Callers use either of the service's two paths.
    local path=/org/freedesktop/ScreenSaver
    [ "$kind" = sway ] && path=/ScreenSaver
    start_helper caller env DBUS_SESSION_BUS_ADDRESS="$bus_address" python3 "$here/bus_clients.py" inhibit "$path"
    local caller=$helper_pid
    press_key a
    expect_no_start_for 5 "while a caller of org.freedesktop.ScreenSaver.Inhibit holds it"
    local starts lifted
    starts=$(count_lines start)
    lifted=$(uptime_now)
    kill -KILL "$caller"
    wait_for_lines start $((starts + 1)) 15
    not_before "$lifted" "$(line_field start $((starts + 1)) 3)" 1.5
    # The desktop's own service starting later takes the name over.
    start_helper taker env DBUS_SESSION_BUS_ADDRESS="$bus_address" python3 "$here/bus_clients.py" take-service
    for _ in $(seq 50); do
        grep -q "another program took org.freedesktop.ScreenSaver" "$work/watch.err" && return 0
        sleep 0.1
    done
    fail "the watch did not give org.freedesktop.ScreenSaver up"
}

case "$4" in
cycle)
    [ "$kind" = x ] && xset s 1234 56
    # The idle time counts from the last input, which may be long ago in a
    # fresh session (GNOME's counts from its start): a key starts it afresh.
    press_key Escape
    if [ "$kind" = x ]; then
        # A plain X session has no lock of its own: said, and the saver runs.
        # Started with standard input and output closed, as a careless
        # launcher may: /dev/null stands on both before the watch opens
        # anything, and the saver it starts gets the same.
        watch_started=$(uptime_now)
        "$work/bin/ashfly-idle" --after 2 --lock-after 30 <&- >&- 2>"$work/watch.err" &
        watch_pid=$!
    else
        start_watch --after 2
    fi
    wait_for_lines start 1 15
    not_before "$watch_started" "$(line_field start 1 3)" 1.5
    if [ "$kind" = x ]; then
        for process in "$watch_pid" "$(line_field start 1 2)"; do
            for descriptor in 0 1; do
                target=$(readlink "/proc/$process/fd/$descriptor")
                [ "$target" = /dev/null ] || fail "descriptor $descriptor of $process is $target, not /dev/null"
            done
        done
    fi
    # One watch per session.
    as_user "$work/bin/ashfly-idle" --after 2 >/dev/null 2>"$work/second.err"
    second=$?
    [ "$second" = 1 ] && grep -q "another ashfly-idle watches this session" "$work/second.err" ||
        fail "a second watch ended with $second: $(cat "$work/second.err")"
    sleep 1.5
    expect_frame
    end_saver_with_key 1
    wait_for_lines start 2 15
    not_before "$(line_field end 1 3)" "$(line_field start 2 3)" 1.5
    sleep 2
    # Each of the signals that end a watch, on one desktop or another.
    case $kind in
    sway) stop_watch INT ;;
    kde) stop_watch HUP ;;
    *) stop_watch TERM ;;
    esac
    ended_by_sigterm 2
    if [ "$kind" = x ]; then
        grep -q -- "--lock-after: no lock was found" "$work/watch.err" || fail "the missing lock was not said"
        xset q | grep -q 'timeout:  1234    cycle:  56' || fail "the user's xset s values are not back: $(xset q | grep timeout)"
    fi
    ;;
inhibit)
    [ "$kind" = x ] || [ "$kind" = sway ] && start_bus
    case $kind in
    x) start_helper suspender python3 "$here/x_suspender.py" ;;
    sway | kde) start_helper inhibitor python3 "$here/wayland_inhibitor.py" ;;
    gnome)
        command -v gnome-session-inhibit >/dev/null && [ -x /usr/libexec/gnome-session-binary ] ||
            skip "gnome-session-bin is not installed"
        # A session manager with nothing to start: what holds the inhibitors.
        mkdir -p "$session_home/config/gnome-session/sessions"
        printf '[GNOME Session]\nName=ashfly test\nRequiredComponents=\n' \
            >"$session_home/config/gnome-session/sessions/ashfly-test.session"
        chown -R --reference="$session_home" "$session_home/config"
        run_client /dev/null "$work/gnome-session.err" env \
            DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system-bus" /usr/libexec/gnome-session-binary \
            --builtin --session=ashfly-test
        helper_pids+=("$client_pid")
        for _ in $(seq 100); do
            as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
                --method org.freedesktop.DBus.NameHasOwner org.gnome.SessionManager 2>/dev/null | grep -q true && break
            sleep 0.1
        done
        start_helper inhibitor sh -c 'echo ready; exec gnome-session-inhibit --inhibit idle sleep 1000000'
        # gnome-session-inhibit takes its inhibitor some time after it
        # starts: the watch starts once gnome-session holds it.
        inhibited=false
        for _ in $(seq 200); do
            as_user gdbus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
                --method org.gnome.SessionManager.IsInhibited 8 2>/dev/null | grep -q true && inhibited=true && break
            sleep 0.1
        done
        [ "$inhibited" = true ] || fail "gnome-session holds no idle inhibitor"
        ;;
    esac
    start_watch --after 2
    expect_no_start_for 5 "while the inhibitor is held"
    lifted=$(uptime_now)
    kill -TERM "$helper_pid"
    [ "$kind" = gnome ] && pkill -TERM -P "$helper_pid" 2>/dev/null
    wait_for_lines start 1 15
    # The saver takes the keyboard once its surfaces are up.
    sleep 1.5
    end_saver_with_key 1
    if [ "$kind" = x ] || [ "$kind" = sway ]; then
        check_bus_inhibitor
    fi
    stop_watch
    ;;
lock)
    case $kind in
    x) locker="python3 $here/stand_in_locker.py $work/bin/log" ;;
    sway)
        command -v swaylock >/dev/null || skip "swaylock is not installed"
        # -f: swaylock forks once the session is locked; the line is written then.
        locker="swaylock -f -c 808080 && echo \"locked \$(cut -d' ' -f1 /proc/uptime)\" >>$work/bin/log"
        ;;
    *) fail "a locker command is tried on x and sway" ;;
    esac
    start_watch --after 2 --lock-after 3 --locker "$locker"
    wait_for_lines start 1 15
    wait_for_lines end 1 20
    grep -q '^locked ' "$work/bin/log" || fail "the saver ended and no lock came"
    [ "$(grep -n '^locked ' "$work/bin/log" | head -n 1 | cut -d: -f1)" -lt \
        "$(grep -n '^end ' "$work/bin/log" | head -n 1 | cut -d: -f1)" ] || fail "the saver ended before the lock was up"
    not_before "$(line_field start 1 3)" "$(line_field locked 1 2)" 2.5
    ended_by_sigterm 1
    screenshot "$work/shot.png" || fail "no screenshot"
    eval "$(count_colours "$work/shot.png")"
    echo "$case_name: under the lock: RED=$RED GREEN=$GREEN BLUE=$BLUE OTHER=$OTHER"
    [ "$BLUE" = 0 ] || fail "the desktop shows under the lock"
    [ "$OTHER" -gt 100000 ] || fail "the lock's grey does not cover the screen"
    expect_no_start_for 4 "under the lock"
    # The unlock: the locker and whatever it left behind end; all of it
    # descends from the watch (the saver has ended).
    for pid in $(descendants "$watch_pid"); do
        kill -TERM "$pid"
    done
    sleep 0.5
    press_key a
    wait_for_lines start 2 15
    stop_watch
    ;;
desktop_lock)
    [ "$kind" = x ] || fail "the desktop lock's stand-in is tried on x"
    start_bus
    start_helper lock python3 "$here/bus_clients.py" desktop-lock "$work/bin/log"
    start_watch --after 2 --lock-after 2
    wait_for_lines start 1 15
    wait_for_lines end 1 20
    grep -q "locking 2 s into the saver with org.gnome.ScreenSaver" "$work/watch.err" || fail "the desktop's lock was not found"
    [ "$(grep -n '^locked ' "$work/bin/log" | head -n 1 | cut -d: -f1)" -lt \
        "$(grep -n '^end ' "$work/bin/log" | head -n 1 | cut -d: -f1)" ] || fail "the saver ended before the lock was up"
    ended_by_sigterm 1
    press_key a
    expect_no_start_for 4 "while the desktop is locked"
    kill -USR1 "$helper_pid"
    sleep 0.5
    press_key a
    wait_for_lines start 2 15
    stop_watch
    ;;
*)
    fail "unknown case"
    ;;
esac
exit 0

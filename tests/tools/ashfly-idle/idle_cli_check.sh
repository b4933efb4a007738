#!/bin/bash
# ashfly-idle as a user meets it on the command line, with no desktop:
# --help and --version, one-line errors with exit 2, --enable and --disable
# against a scratch home, and the one line for a session it cannot watch,
# also where WAYLAND_DISPLAY names no socket it can reach.
#   idle_cli_check.sh ASHFLY_IDLE VERSION
program=$1
version=$2
scratch=$(mktemp -d /tmp/ashfly-idle-cli.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# run NAME ARG...: output in $scratch/NAME.out and .err, status in $code.
run() {
    local name=$1
    shift
    env -u WAYLAND_DISPLAY -u DISPLAY -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" timeout 10 "$program" "$@" \
        >"$scratch/$name.out" 2>"$scratch/$name.err"
    code=$?
}

run version --version
[ "$code" = 0 ] || fail "--version exits $code"
[ "$(cat "$scratch/version.out")" = "ashfly-idle $version" ] || fail "--version says '$(cat "$scratch/version.out")'"
[ -s "$scratch/version.err" ] && fail "--version writes to stderr"

run help --help
[ "$code" = 0 ] || fail "--help exits $code"
for wanted in 'usage: ashfly-idle \[--after SECONDS\]' '--enable' '--disable' '--lock-after' 'swaylock -f' \
    xsecurelock 'locks' 'man 6 ashfly-idle'; do
    grep -q -- "$wanted" "$scratch/help.out" || fail "--help does not say '$wanted'"
done
long=$(awk 'length > 79' "$scratch/help.out")
[ -z "$long" ] || fail "--help has lines wider than 79 columns: $long"
"$program" --help >/dev/full 2>"$scratch/full.err"
[ $? = 1 ] || fail "--help into a full disk does not fail"
[ "$(wc -l <"$scratch/full.err")" = 1 ] || fail "--help into a full disk says: $(cat "$scratch/full.err")"

for bad in "--after 0" "--after" "--bogus" "--locker x" "--enable --disable" "/s"; do
    # shellcheck disable=SC2086
    run bad $bad
    [ "$code" = 2 ] || fail "'$bad' exits $code, not 2"
    [ "$(wc -l <"$scratch/bad.err")" = 2 ] && grep -q "^ashfly-idle: " "$scratch/bad.err" &&
        grep -qx "Try 'ashfly-idle --help' for the usage." "$scratch/bad.err" ||
        fail "'$bad' says: $(cat "$scratch/bad.err")"
done

# Nothing to watch: one line naming what was looked for, exit 1.
run none --after 2
[ "$code" = 1 ] || fail "a session with nothing to watch exits $code"
[ "$(wc -l <"$scratch/none.err")" = 1 ] || fail "a session with nothing to watch says: $(cat "$scratch/none.err")"
for wanted in WAYLAND_DISPLAY 'session bus' DISPLAY; do
    grep -q "$wanted" "$scratch/none.err" || fail "the line for nothing to watch does not name $wanted"
done

# A WAYLAND_DISPLAY that names no socket: the one line says what is wrong
# with it, and libwayland says nothing of its own.
: >"$scratch/file"
long=$(printf 'w%.0s' $(seq 200))
while IFS='|' read -r variables said; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u XDG_CONFIG_HOME HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" env $variables timeout 10 "$program" --after 2 \
        >"$scratch/socket.out" 2>"$scratch/socket.err"
    code=$?
    [ "$code" = 1 ] || fail "$variables: exit code $code"
    [ "$(wc -l <"$scratch/socket.err")" = 1 ] &&
        grep -qF "found no Wayland compositor answering at WAYLAND_DISPLAY ($said" "$scratch/socket.err" ||
        fail "$variables says: $(cat "$scratch/socket.err")"
done <<EOF
-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-1|XDG_RUNTIME_DIR is not set, so the Wayland socket wayland-1 cannot be found)
XDG_RUNTIME_DIR=run WAYLAND_DISPLAY=wayland-1|XDG_RUNTIME_DIR (run) is not an absolute path, so the Wayland socket wayland-1 cannot be found)
WAYLAND_DISPLAY=$long|the Wayland socket's path (XDG_RUNTIME_DIR and WAYLAND_DISPLAY) is $((${#scratch} + 201)) bytes long
WAYLAND_DISPLAY=|WAYLAND_DISPLAY is empty: it names no Wayland socket)
WAYLAND_DISPLAY=file|file: Connection refused)
EOF

# The autostart entry, under HOME and under XDG_CONFIG_HOME.
entry=$scratch/home/.config/autostart/ashfly-idle.desktop
run enable --enable --after 300 --lock-after 60 --locker 'swaylock -f'
[ "$code" = 0 ] || fail "--enable exits $code: $(cat "$scratch/enable.err")"
[ -f "$entry" ] || fail "--enable wrote no $entry"
grep -q "^Exec=.*ashfly-idle --after 300 --lock-after 60 --locker \"swaylock -f\"$" "$entry" ||
    fail "the entry runs: $(grep '^Exec=' "$entry")"
grep -q "X-GNOME-Autostart-Phase" "$entry" && fail "the entry has a start phase, which systemd's generator refuses"
verdict=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $verdict"
[ -z "$verdict" ] || fail "desktop-file-validate: $verdict"
grep -q "^  exec .*ashfly-idle --after 300 --lock-after 60 --locker 'swaylock -f'$" "$scratch/enable.out" ||
    fail "--enable does not give sway's line: $(cat "$scratch/enable.out")"
run again --enable --after 120
grep -q "^Exec=.*ashfly-idle --after 120$" "$entry" || fail "a second --enable does not replace the entry"
[ "$(ls -A "$(dirname "$entry")")" = ashfly-idle.desktop ] || fail "left beside the entry: $(ls -A "$(dirname "$entry")")"
run disable --disable
[ "$code" = 0 ] || fail "--disable exits $code"
[ -e "$entry" ] && fail "--disable left the entry"
run disable-again --disable
[ "$code" = 0 ] || fail "--disable without an entry exits $code"
grep -q "no autostart entry" "$scratch/disable-again.out" || fail "--disable without an entry says: $(cat "$scratch/disable-again.out")"
XDG_CONFIG_HOME=$scratch/config HOME=$scratch/home timeout 10 "$program" --enable >/dev/null 2>&1 ||
    fail "--enable under XDG_CONFIG_HOME failed"
[ -f "$scratch/config/autostart/ashfly-idle.desktop" ] || fail "--enable does not honour XDG_CONFIG_HOME"
exit $status

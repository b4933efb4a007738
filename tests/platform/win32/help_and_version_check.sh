#!/bin/sh
# Runs the program with --help, --version and their near misses. The settings
# file is a FIFO, which blocks whoever opens it for reading, and DISPLAY names
# a display that does not exist: a run that read the settings would hang (the
# timeout ends it with 124), one that opened a display would fail with 1.
#   help_and_version_check.sh PROGRAM VERSION
program=$1
version=$2
scratch=$(mktemp -d /tmp/ashfly-help.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/ashfly.ini"
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# run NAME ARG...: runs the program with the scratch settings and no display,
# leaving its output in $scratch/NAME.out and .err and its status in $code.
run() {
    name=$1
    shift
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093 XDG_CONFIG_HOME="$scratch" \
        timeout 10 "$program" "$@" >"$scratch/$name.out" 2>"$scratch/$name.err"
    code=$?
}

run version --version
[ "$code" = 0 ] || fail "--version exits $code"
[ "$(cat "$scratch/version.out")" = "ashfly $version" ] || fail "--version prints '$(cat "$scratch/version.out")'"
[ "$(wc -l <"$scratch/version.out")" = 1 ] || fail "--version prints more than one line"
[ -s "$scratch/version.err" ] && fail "--version writes to stderr: $(cat "$scratch/version.err")"

run help --help
[ "$code" = 0 ] || fail "--help exits $code"
[ -s "$scratch/help.err" ] && fail "--help writes to stderr: $(cat "$scratch/help.err")"
for wanted in 'usage: ashfly \[-s | /s | -c | /c\]' "Settings file: $scratch/ashfly.ini\$" XSCREENSAVER_WINDOW \
    'programs: ashfly -root' 'man 6 ashfly'; do
    grep -q "$wanted" "$scratch/help.out" || fail "--help does not say '$wanted'"
done
long=$(awk 'length > 79' "$scratch/help.out")
[ -z "$long" ] || fail "--help has lines wider than 79 columns: $long"

# The settings path follows the same rule as the settings file itself.
for case in "/abs/config|/home/u|/abs/config/ashfly.ini" "relative|/home/u|/home/u/.config/ashfly.ini" \
    "|/home/u|/home/u/.config/ashfly.ini" "||none"; do
    config_home=${case%%|*}
    rest=${case#*|}
    home=${rest%%|*}
    wanted=${rest#*|}
    said=$(env -u XDG_CONFIG_HOME -u HOME ${config_home:+XDG_CONFIG_HOME=$config_home} ${home:+HOME=$home} \
        DISPLAY=:4093 timeout 10 "$program" --help | sed -n 's/^Settings file: //p')
    case $said in
    "$wanted"*) ;;
    *) fail "XDG_CONFIG_HOME='$config_home' HOME='$home': the settings file is said to be '$said'" ;;
    esac
done

# A configuration directory past the system's limit for a path is still set:
# named, and said to be too long, not taken for a missing one.
long_config=/$(printf '%05000d' 0)
env XDG_CONFIG_HOME="$long_config" HOME=/home/u DISPLAY=:4093 timeout 10 "$program" --help >"$scratch/long.out" 2>&1
code=$?
[ "$code" = 0 ] || fail "--help with a long XDG_CONFIG_HOME exits $code"
grep -qxF "Settings file: $long_config/ashfly.ini" "$scratch/long.out" ||
    fail "--help with a long XDG_CONFIG_HOME says: $(grep -A2 '^Settings' "$scratch/long.out" | cut -c1-100)"
grep -q "longer than the system's limit" "$scratch/long.out" || fail "--help does not say the long path is too long"

# Anything else keeps the switch rule: ends at once, exit 0, silent.
for argument in --HELP --versions --help=all -help -version -h /? --; do
    run near "$argument"
    [ "$code" = 0 ] || fail "'$argument' exits $code"
    [ -s "$scratch/near.out" ] || [ -s "$scratch/near.err" ] &&
        fail "'$argument' is not silent: $(cat "$scratch/near.out" "$scratch/near.err")"
done

# An answer that cannot be written is not a success: into a full disk, or
# with standard output closed (where /dev/null stands in for it, so that no
# file the program opens takes its number).
for argument in --help --version; do
    for output in /dev/full closed; do
        if [ "$output" = closed ]; then
            XDG_CONFIG_HOME="$scratch" DISPLAY=:4093 timeout 10 "$program" "$argument" >&- 2>"$scratch/full.err"
        else
            XDG_CONFIG_HOME="$scratch" DISPLAY=:4093 timeout 10 "$program" "$argument" >"$output" 2>"$scratch/full.err"
        fi
        code=$?
        [ "$code" = 1 ] || fail "'$argument' into $output exits $code"
        [ "$(wc -l <"$scratch/full.err")" = 1 ] || fail "'$argument' into $output says: $(cat "$scratch/full.err")"
    done
done
exit $status

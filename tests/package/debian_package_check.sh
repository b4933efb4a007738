#!/bin/sh
# Makes the Debian package with cpack and checks it the way a user would
# meet it: its name, its files (dpkg-deb -c), its metadata and dependencies
# (dpkg-deb -I), what lintian says, then, as root, dpkg -i into this
# machine, the installed programs run from /usr/bin, and dpkg -r leaves no
# file or directory of it behind. Skips (77) the install half when not root
# or when ashfly is already installed here, so nothing of the machine's own
# is touched.
#   debian_package_check.sh BUILD_DIR VERSION
build=$1
version=$2
work=$(mktemp -d /tmp/ashfly-deb.XXXXXX)
installed_by_us=
cleanup() {
    if [ -n "$installed_by_us" ]; then
        dpkg -r ashfly >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

architecture=$(dpkg --print-architecture)
deb=$work/ashfly_${version}_$architecture.deb
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
[ -f "$deb" ] || { echo "FAIL: cpack made $(ls "$work"/*.deb 2>/dev/null), not $(basename "$deb")" >&2; exit 1; }

# Every file and link, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "") }' |
    sort >"$work/files"
sort >"$work/expected" <<FILES
usr/bin/ashfly
usr/bin/ashfly-frames
usr/bin/ashfly-idle
usr/libexec/xscreensaver/ashfly -> ../../bin/ashfly
usr/share/applications/ashfly.desktop
usr/share/doc/ashfly/changelog.gz
usr/share/doc/ashfly/copyright
usr/share/icons/hicolor/128x128/apps/ashfly.png
usr/share/icons/hicolor/16x16/apps/ashfly.png
usr/share/icons/hicolor/24x24/apps/ashfly.png
usr/share/icons/hicolor/256x256/apps/ashfly.png
usr/share/icons/hicolor/32x32/apps/ashfly.png
usr/share/icons/hicolor/48x48/apps/ashfly.png
usr/share/icons/hicolor/64x64/apps/ashfly.png
usr/share/man/man6/ashfly-frames.6.gz
usr/share/man/man6/ashfly-idle.6.gz
usr/share/man/man6/ashfly.6.gz
usr/share/metainfo/io.github.ashfly.ashfly.metainfo.xml
usr/share/xscreensaver/config/ashfly.xml
FILES
difference=$(diff "$work/expected" "$work/files")
[ -z "$difference" ] || fail "the package's files differ from the expected ones (< expected, > packaged):
$difference"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root: $owners"

# The metadata, and dependencies as dpkg-shlibdeps finds them.
field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = ashfly ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
depends=$(field Depends)
for library in libc6 libsdl2-2.0-0 libgtk-3-0 libpng16-16 libstdc++6 libwayland-client0; do
    echo "$depends" | grep -q "\(^\|, \)$library (>= " || fail "Depends does not name $library with a version: $depends"
done
# ashfly-idle's MIT-SCREEN-SAVER library (Debian gives it no version).
echo "$depends" | grep -q "\(^\|, \)libxss1\($\|,\| (\)" || fail "Depends does not name libxss1: $depends"
dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I"
grep -q '^ Installed-Size: [0-9]' "$work/info" || fail "dpkg-deb -I shows no installed size"

dpkg-deb -x "$deb" "$work/root"
for program in ashfly ashfly-frames ashfly-idle; do
    kind=$(file -b "$work/root/usr/bin/$program")
    case $kind in
    *"not stripped"* | *debug_info*) fail "usr/bin/$program is $kind" ;;
    esac
done

# Debian's own checks, none of them silenced.
if command -v lintian >/dev/null; then
    tags=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^[EW]: ')
    [ -z "$tags" ] || fail "lintian: $tags"
else
    fail "lintian is not installed (scripts/deps.sh test installs it)"
fi

[ $status = 0 ] || exit $status
if [ "$(id -u)" != 0 ]; then
    echo "the package is good; installing it needs root: skipped"
    exit 77
fi
if dpkg-query -W -f='${Status}' ashfly 2>/dev/null | grep -q 'installed'; then
    echo "ashfly is installed on this machine already, so it is left alone: skipped"
    exit 77
fi
while read -r path; do
    path=/${path%% -> *}
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "$path exists already and is not the package's, so it is left alone: skipped"
        exit 77
    fi
done <"$work/files"
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\.\//, "/", $6); sub(/\/$/, "", $6); print $6 }' | grep -v '^/$' |
    sort >"$work/directories"
: >"$work/new-directories"
while read -r directory; do
    [ -d "$directory" ] || echo "$directory" >>"$work/new-directories"
done <"$work/directories"

installed_by_us=yes
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; exit 1; }
[ "$(dpkg-query -W -f='${Status} ${Version}' ashfly)" = "install ok installed $version" ] ||
    fail "dpkg-query says $(dpkg-query -W -f='${Status} ${Version}' ashfly)"
said=$(/usr/bin/ashfly --version)
[ "$said" = "ashfly $version" ] || fail "/usr/bin/ashfly --version says '$said'"
said=$(/usr/bin/ashfly-idle --version)
[ "$said" = "ashfly-idle $version" ] || fail "/usr/bin/ashfly-idle --version says '$said'"
[ "$(man -w 6 ashfly-idle 2>/dev/null)" = /usr/share/man/man6/ashfly-idle.6.gz ] ||
    fail "man -w 6 ashfly-idle: $(man -w 6 ashfly-idle 2>&1)"
# Installed on PATH, the watch names itself by its bare name at login.
env -u XDG_CONFIG_HOME HOME="$work/home" PATH=/usr/bin:/bin /usr/bin/ashfly-idle --enable --after 300 >"$work/enable.out" 2>&1 ||
    fail "/usr/bin/ashfly-idle --enable: $(cat "$work/enable.out")"
grep -qx 'Exec=ashfly-idle --after 300' "$work/home/.config/autostart/ashfly-idle.desktop" ||
    fail "the installed watch's autostart entry runs $(grep '^Exec=' "$work/home/.config/autostart/ashfly-idle.desktop")"
grep -q '^  exec ashfly-idle --after 300$' "$work/enable.out" || fail "the installed watch gives sway: $(cat "$work/enable.out")"
mkdir "$work/config"
XDG_CONFIG_HOME=$work/config /usr/bin/ashfly-frames --passes 2 --raw /dev/null 2>"$work/frames.err" ||
    fail "/usr/bin/ashfly-frames --passes 2 --raw /dev/null: $(cat "$work/frames.err")"
[ "$(readlink -f /usr/libexec/xscreensaver/ashfly)" = /usr/bin/ashfly ] ||
    fail "/usr/libexec/xscreensaver/ashfly leads to $(readlink -f /usr/libexec/xscreensaver/ashfly)"
[ "$(man -w 6 ashfly 2>/dev/null)" = /usr/share/man/man6/ashfly.6.gz ] || fail "man -w 6 ashfly: $(man -w 6 ashfly 2>&1)"

dpkg -r ashfly >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
installed_by_us=
state=$(dpkg-query -W -f='${Status}' ashfly 2>/dev/null)
case $state in
"" | *not-installed) ;;
*) fail "after dpkg -r the package is '$state'" ;;
esac
while read -r path; do
    path=/${path%% -> *}
    if [ -e "$path" ] || [ -L "$path" ]; then
        fail "dpkg -r left $path"
    fi
done <"$work/files"
while read -r directory; do
    [ -d "$directory" ] && fail "dpkg -r left the directory $directory: $(ls -A "$directory")"
done <"$work/new-directories"
[ $status = 0 ] && echo "installed, ran and removed ashfly $version; the directories it made: $(tr "\n" " " <"$work/new-directories")"
exit $status

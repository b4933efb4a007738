#!/bin/sh
# Installs the build into a scratch prefix and checks that a Debian user
# finds what the desktop needs: the program, its man page in section 6, a
# desktop entry that opens the setup, and the icon in the hicolor theme, the
# same image as the resource script's icon; and what XScreenSaver looks for:
# the saver's description and the program in libexec/xscreensaver.
#   install_check.sh BUILD_DIR SOURCE_DIR
build=$1
source=$2
prefix=$(mktemp -d /tmp/ashfly-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
for file in bin/ashfly share/man/man6/ashfly.6 share/applications/ashfly.desktop \
    share/icons/hicolor/32x32/apps/ashfly.png share/xscreensaver/config/ashfly.xml; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/ashfly" ] || fail "bin/ashfly is not executable"
desktop=$prefix/share/applications/ashfly.desktop
grep -qx 'Exec=ashfly /c' "$desktop" || fail "the desktop entry does not open the setup"
grep -qx 'Icon=ashfly' "$desktop" || fail "the desktop entry names another icon"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
link=$prefix/libexec/xscreensaver/ashfly
[ -L "$link" ] || fail "libexec/xscreensaver/ashfly is not a link"
[ "$(readlink -f "$link")" = "$(readlink -f "$prefix/bin/ashfly")" ] ||
    fail "libexec/xscreensaver/ashfly points at $(readlink "$link"), not the installed program"
python3 - "$prefix/share/xscreensaver/config/ashfly.xml" <<'EOF' || fail "the XScreenSaver description is not what its settings program reads"
import sys
import xml.dom.minidom
saver = xml.dom.minidom.parse(sys.argv[1]).documentElement
assert saver.tagName == "screensaver" and saver.getAttribute("name") == "ashfly"
assert [c.getAttribute("arg") for c in saver.getElementsByTagName("command")] == ["-root"]
description = saver.getElementsByTagName("_description")[0].firstChild.data
assert '"ashfly /c"' in description, "the description does not name the setup dialog"
EOF
warnings=$(groff -man -ww -z "$prefix/share/man/man6/ashfly.6" 2>&1)
[ -z "$warnings" ] || fail "the man page has warnings: $warnings"
size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/32x32/apps/ashfly.png")
[ "$size" = 32x32 ] || fail "the icon is $size"
differing=$(compare -metric AE "$source/src/setup/ashfly.ico" "$prefix/share/icons/hicolor/32x32/apps/ashfly.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the theme icon differs from icon group 104 in $differing pixels"
colours=$(identify -format '%k' "$source/src/setup/ashfly.ico")
[ "$colours" -le 16 ] || fail "the icon has $colours colours"
exit $status

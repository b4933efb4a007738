#!/bin/sh
# Installs the build into a scratch prefix and checks that a Debian user
# finds what the desktop needs: the program, its man page in section 6, a
# desktop entry that opens the setup, and the icon in the hicolor theme, the
# same image as the resource script's icon.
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
    share/icons/hicolor/32x32/apps/ashfly.png; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/ashfly" ] || fail "bin/ashfly is not executable"
desktop=$prefix/share/applications/ashfly.desktop
grep -qx 'Exec=ashfly /c' "$desktop" || fail "the desktop entry does not open the setup"
grep -qx 'Icon=ashfly' "$desktop" || fail "the desktop entry names another icon"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
warnings=$(groff -man -ww -z "$prefix/share/man/man6/ashfly.6" 2>&1)
[ -z "$warnings" ] || fail "the man page has warnings: $warnings"
size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/32x32/apps/ashfly.png")
[ "$size" = 32x32 ] || fail "the icon is $size"
differing=$(compare -metric AE "$source/src/setup/ashfly.ico" "$prefix/share/icons/hicolor/32x32/apps/ashfly.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the theme icon differs from icon group 104 in $differing pixels"
colours=$(identify -format '%k' "$source/src/setup/ashfly.ico")
[ "$colours" -le 16 ] || fail "the icon has $colours colours"
exit $status

#!/bin/sh
# Installs the build into a scratch prefix and checks that a Debian user
# finds what the desktop needs: the programs, their man pages in section 6
# without a warning, a valid desktop entry that opens the setup, and the
# icon at every hicolor size, the 32 x 32 one the same image as the resource
# script's icon; and what XScreenSaver looks for: the saver's description and
# the program in libexec/xscreensaver; what software centres and Debian's
# tools read: the AppStream description, the licence and the changelog. With
# --strip the programs lose their symbols, and the uninstall target takes
# every installed file away again.
#   install_check.sh BUILD_DIR SOURCE_DIR VERSION
build=$1
source=$2
version=$3
prefix=$(mktemp -d /tmp/ashfly-install.XXXXXX)
# The installs here must not take the place of the user's own last install,
# which the uninstall target would take back: its list is kept and put back.
[ -f "$build/installed_files.txt" ] && cp -p "$build/installed_files.txt" "$prefix/users-installed-files"
finish() {
    if [ -f "$prefix/users-installed-files" ]; then
        cp -p "$prefix/users-installed-files" "$build/installed_files.txt"
    else
        rm -f "$build/installed_files.txt"
    fi
    rm -rf "$prefix"
}
trap finish EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
sizes="16 24 32 48 64 128 256"
cmake --install "$build" --prefix "$prefix/plain" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
installed=$prefix/plain
for file in bin/ashfly bin/ashfly-frames bin/ashfly-idle share/man/man6/ashfly.6.gz share/man/man6/ashfly-frames.6.gz \
    share/man/man6/ashfly-idle.6.gz \
    share/applications/ashfly.desktop share/xscreensaver/config/ashfly.xml \
    share/metainfo/io.github.ashfly.ashfly.metainfo.xml share/doc/ashfly/copyright share/doc/ashfly/changelog.gz; do
    [ -f "$installed/$file" ] || fail "$file is not installed"
done
for size in $sizes; do
    [ -f "$installed/share/icons/hicolor/${size}x$size/apps/ashfly.png" ] || fail "no $size x $size icon"
done
for program in ashfly ashfly-frames ashfly-idle; do
    [ -x "$installed/bin/$program" ] || fail "bin/$program is not executable"
done

desktop=$installed/share/applications/ashfly.desktop
grep -qx 'Exec=ashfly /c' "$desktop" || fail "the desktop entry does not open the setup"
grep -qx 'TryExec=ashfly' "$desktop" || fail "the desktop entry does not try the program"
grep -qx 'Icon=ashfly' "$desktop" || fail "the desktop entry names another icon"
grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
grep -q '^Keywords=.*screensaver;' "$desktop" || fail "the desktop entry has no keywords for a search"
verdict=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $verdict"
[ -z "$verdict" ] || fail "desktop-file-validate: $verdict"

for page in ashfly ashfly-frames ashfly-idle; do
    file=$installed/share/man/man6/$page.6.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(6) has warnings: $warnings"
    text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
    echo "$text" | grep -q "^ashfly $version " || fail "$page(6) does not carry the version"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT EXAMPLES 'SEE ALSO'; do
        echo "$text" | grep -qx "$section" || fail "$page(6) has no $section"
    done
done
saver_page=$(MANWIDTH=80 man -l "$installed/share/man/man6/ashfly.6.gz" 2>/dev/null)
for wanted in 'ashfly \[-s | /s | -c | /c\]' 'ashfly --help' 'ashfly --version' XDG_CONFIG_HOME XSCREENSAVER_WINDOW \
    ASHFLY_REFUSE_32BPP 'SCREEN-SAVER HOSTS' 'programs: ashfly -root' XSECURELOCK_SAVER xss-lock logind swayidle \
    Xwayland '32 for' '27 for' '1 left' 'ASHFLY_SCALER=sharp|nearest|integer|sdl' 'F10'; do
    echo "$saver_page" | tr -s " " | grep -q -- "$wanted" || fail "ashfly(6) does not say '$wanted'"
done
echo "$saver_page" | grep -q 'WM_\|wParam' && fail "ashfly(6) speaks of Windows messages"
idle_page=$(MANWIDTH=80 man -l "$installed/share/man/man6/ashfly-idle.6.gz" 2>/dev/null)
for wanted in 'ashfly-idle --enable' 'ashfly-idle --disable' ext_idle_notifier_v1 org_kde_kwin_idle \
    org.gnome.Mutter.IdleMonitor MIT-SCREEN-SAVER org.freedesktop.ScreenSaver 'idle-delay' 'swaylock -f' \
    xsecurelock 'locks nothing' 'exec ashfly-idle --after 300' autostart; do
    echo "$idle_page" | grep -q -- "$wanted" || fail "ashfly-idle(6) does not say '$wanted'"
done
echo "$saver_page" | grep -q 'ashfly-idle(6)' || fail "ashfly(6) does not lead to ashfly-idle(6)"
echo "$saver_page" | grep -q xidlehook && fail "ashfly(6) offers xidlehook, which Debian 12 has no package of"
# Every setting a program's sources read from the environment has an entry
# of its own under ENVIRONMENT in its page: the saver's (all of src/ but the
# idle watch's room) in ashfly(6), the idle watch's in ashfly-idle(6).
# A setting's older name, which desktop/settings.cpp still reads where the
# new one is unset (setting_value's second name), is left out: the page names
# only the new one.
older_names=$(grep -ohE 'setting_value\("ASHFLY_[A-Z0-9_]+", "ASHFLY_[A-Z0-9_]+"' \
    "$source/src/platform/desktop/settings.cpp" | sed -E 's/.*, "([A-Z0-9_]+)"$/\1/')
[ -n "$older_names" ] || fail "no older setting names found in desktop/settings.cpp"
check_environment_entries() {
    local name=$1 page=$2
    shift 2
    local environment setting
    environment=$(echo "$page" | sed -n '/^ENVIRONMENT$/,/^[A-Z]/p')
    for setting in $(grep -rhoE 'getenv\("[A-Z_]+"\)|"ASHFLY_[A-Z0-9_]+"' "$@" | grep -oE '[A-Z][A-Z0-9_]+' | sort -u); do
        echo "$older_names" | grep -qx "$setting" && continue
        echo "$environment" | grep -qE "^       ([A-Z0-9_]+(=[^ ,]*)?, )*$setting(=|,|  |\$)" ||
            fail "$name(6) has no ENVIRONMENT entry for $setting, which the program reads"
    done
    for setting in $older_names; do
        if echo "$page" | grep -qw "$setting"; then
            fail "$name(6) names $setting, a setting's older name"
        fi
    done
}
check_environment_entries ashfly "$saver_page" --exclude-dir=idle "$source/src"
check_environment_entries ashfly-idle "$idle_page" "$source/src/platform/idle" "$source/tools/ashfly-idle"

for size in $sizes; do
    icon=$installed/share/icons/hicolor/${size}x$size/apps/ashfly.png
    found=$(identify -format '%wx%h %[channels]' "$icon")
    [ "$found" = "${size}x$size srgba" ] || fail "the $size icon is $found"
    # The design: transparent rounded corners, the white centre, and both
    # systems' colours (a white and a yellow dot) somewhere on the black.
    corner=$(convert "$icon" -format '%[fx:p{0,0}.a<0.5?1:0]' info:)
    [ "$corner" = 1 ] || fail "the $size icon's corner is not transparent"
    centre=$(convert "$icon" -format '%[fx:int(255*p{w/2,h/2}.r)],%[fx:int(255*p{w/2,h/2}.b)]' info:)
    [ "$centre" = 255,255 ] || fail "the $size icon's centre is $centre, not white"
    yellow=$(convert "$icon" -alpha off -fx '(r>0.6&&g>0.6&&b<0.3)?1:0' -format '%[fx:int(mean*w*h)]' info:)
    [ "$yellow" -gt 0 ] || fail "the $size icon shows no yellow"
done
differing=$(compare -metric AE "$source/src/setup/ashfly.ico" "$installed/share/icons/hicolor/32x32/apps/ashfly.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the theme icon differs from icon group 104 in $differing pixels"
colours=$(identify -format '%k' "$source/src/setup/ashfly.ico")
[ "$colours" -le 16 ] || fail "the icon has $colours colours"

link=$installed/libexec/xscreensaver/ashfly
[ -L "$link" ] || fail "libexec/xscreensaver/ashfly is not a link"
[ "$(readlink -f "$link")" = "$(readlink -f "$installed/bin/ashfly")" ] ||
    fail "libexec/xscreensaver/ashfly points at $(readlink "$link"), not the installed program"
python3 - "$installed/share/xscreensaver/config/ashfly.xml" <<'EOF' || fail "the XScreenSaver description is not what its settings program reads"
import sys
import xml.dom.minidom
saver = xml.dom.minidom.parse(sys.argv[1]).documentElement
assert saver.tagName == "screensaver" and saver.getAttribute("name") == "ashfly"
assert [c.getAttribute("arg") for c in saver.getElementsByTagName("command")] == ["-root"]
description = saver.getElementsByTagName("_description")[0].firstChild.data
assert '"ashfly /c"' in description, "the description does not name the setup dialog"
EOF

metainfo=$installed/share/metainfo/io.github.ashfly.ashfly.metainfo.xml
verdict=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $verdict"
python3 - "$metainfo" "$version" <<'EOF' || fail "the AppStream description does not name the setup entry and this version"
import sys
import xml.dom.minidom
component = xml.dom.minidom.parse(sys.argv[1]).documentElement
launchable = component.getElementsByTagName("launchable")[0]
assert launchable.getAttribute("type") == "desktop-id" and launchable.firstChild.data == "ashfly.desktop"
assert component.getElementsByTagName("release")[0].getAttribute("version") == sys.argv[2]
EOF
changelog_version=$(gzip -dc "$installed/share/doc/ashfly/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[ "$changelog_version" = "$version" ] || fail "the changelog's latest version is '$changelog_version', not $version"
head -n 1 "$installed/share/doc/ashfly/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'License: Expat' "$installed/share/doc/ashfly/copyright" || fail "the copyright file does not give the MIT (Expat) licence"

cmake --install "$build" --prefix "$prefix/stripped" --strip >/dev/null || fail "cmake --install --strip"
for program in ashfly ashfly-frames ashfly-idle; do
    kind=$(file -b "$prefix/stripped/bin/$program")
    case $kind in
    *"not stripped"* | *debug_info*) fail "--strip leaves $program $kind" ;;
    *stripped*) ;;
    *) fail "--strip leaves $program $kind" ;;
    esac
done

# The way back: what the last install put in place, and nothing else.
echo kept >"$prefix/stripped/share/doc/not-ours"
cmake --build "$build" --target uninstall >"$prefix/uninstall.log" 2>&1 || fail "the uninstall target: $(cat "$prefix/uninstall.log")"
left=$(find "$prefix/stripped" ! -type d ! -name not-ours)
[ -z "$left" ] || fail "the uninstall target left $left"
[ -f "$prefix/stripped/share/doc/not-ours" ] || fail "the uninstall target removed a file it did not install"
# A staged install is taken back from the staging tree, where it was written.
DESTDIR=$prefix/staged cmake --install "$build" --prefix "$prefix/target" >/dev/null || fail "cmake --install with DESTDIR"
[ -x "$prefix/staged$prefix/target/bin/ashfly" ] || fail "the staged install is not under DESTDIR"
cmake --build "$build" --target uninstall >"$prefix/uninstall.log" 2>&1 ||
    fail "the uninstall target after a DESTDIR install: $(cat "$prefix/uninstall.log")"
left=$(find "$prefix/staged" ! -type d)
[ -z "$left" ] || fail "the uninstall target with DESTDIR left $left"

# Any DESTDIR, however spelled, is taken back where the install wrote: a ';'
# (the list once split there, naming a file outside it that was there
# before), a newline, brackets, a backslash, a relative one (from another
# directory than the uninstall's).
victim=$prefix/victim$prefix/target/bin/ashfly
mkdir -p "$(dirname "$victim")"
echo kept >"$victim"
for destdir in "$prefix/semi;$prefix/victim" "$prefix/new
line" "$prefix/[brackets] and \\ back" relative; do
    (cd "$prefix" && DESTDIR=$destdir cmake --install "$build" --prefix "$prefix/target" >/dev/null) ||
        fail "cmake --install with DESTDIR '$destdir'"
    # The install reads a backslash in DESTDIR as a slash.
    case $destdir in /*) staged=$destdir ;; *) staged=$prefix/$destdir ;; esac
    staged=$(printf '%s' "$staged" | tr '\\' /)
    [ "$(find "$staged" ! -type d | wc -l)" -ge 17 ] || fail "the install with DESTDIR '$destdir' wrote elsewhere"
    cmake --build "$build" --target uninstall >"$prefix/uninstall.log" 2>&1 ||
        fail "the uninstall target after DESTDIR '$destdir': $(cat "$prefix/uninstall.log")"
    left=$(find "$staged" ! -type d)
    [ -z "$left" ] || fail "the uninstall target with DESTDIR '$destdir' left $left"
done
[ "$(cat "$victim")" = kept ] || fail "the uninstall target removed $victim, which it never installed"

# An install that fails part-way (here the prefix's share is a file) still
# lists what it copied, and the uninstall target takes that back.
mkdir "$prefix/partial"
: >"$prefix/partial/share"
cmake --install "$build" --prefix "$prefix/partial" >/dev/null 2>&1 && fail "an install over a file named share succeeded"
[ -x "$prefix/partial/bin/ashfly" ] || fail "the failing install copied no program before it failed"
grep -qxF "$prefix/partial/bin/ashfly" "$build/installed_files.txt" ||
    fail "the install that failed part-way did not list what it copied: $(cat "$build/installed_files.txt")"
cmake --build "$build" --target uninstall >"$prefix/uninstall.log" 2>&1 ||
    fail "the uninstall target after a failed install: $(cat "$prefix/uninstall.log")"
left=$(find "$prefix/partial" ! -type d ! -name share)
[ -z "$left" ] || fail "the uninstall target after a failed install left $left"

# An install right after scripts/run.sh, which builds only the programs,
# needs nothing else built: tried on a build configured afresh, given only
# the programs the install asks for, each one that run.sh builds.
fresh=$prefix/fresh
cmake -S "$source" -B "$fresh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASHFLY_TESTS=OFF -DASHFLY_BENCH=OFF >/dev/null ||
    fail "a fresh build could not be configured"
given=""
while ! said=$(cmake --install "$fresh" --prefix "$prefix/fresh-install" 2>&1); do
    missing=$(echo "$said" | tr '\n' ' ' | sed -n 's/.*file INSTALL cannot find *"\([^"]*\)".*/\1/p')
    program=${missing#"$fresh"/bin/}
    case $program in
    "" | */* | "$missing")
        fail "an install after building only the programs fails: $said"
        break
        ;;
    esac
    grep -q -- "--target.* $program\( \|$\)" "$source/scripts/run.sh" ||
        fail "the install copies $program, which scripts/run.sh does not build"
    echo " $given " | grep -q " $program " && { fail "$program was given and is still missing"; break; }
    cp "$build/bin/$program" "$fresh/bin/$program"
    given="$given $program"
done
[ -n "$given" ] || fail "the fresh build's install needed no program"
exit $status

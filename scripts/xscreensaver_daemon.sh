#!/usr/bin/env bash
# Unpacks the XScreenSaver daemon's own Debian package (the daemon, its
# helpers and its settings program) into build/hosts/xscreensaver, for the
# hosts' end-to-end tests:
#   scripts/xscreensaver_daemon.sh
# The package depends on xscreensaver-data, a collection of other savers;
# ashfly's tests need none of them, so the package is unpacked rather than
# installed, and only its libraries come from apt (scripts/deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
root=build/hosts/xscreensaver
[ -x "$root/usr/bin/xscreensaver" ] && exit 0
mkdir -p build/hosts
download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
echo "Unpacking the XScreenSaver daemon's package into $root"
if ! (cd "$download" && apt-get download xscreensaver >>"$OLDPWD/build/deps-apt.log" 2>&1); then
    echo "  apt-get download xscreensaver failed; its tests will be skipped (see build/deps-apt.log)" >&2
    exit 0
fi
rm -rf "$root"
dpkg-deb -x "$download"/xscreensaver_*.deb "$root"
echo "done"

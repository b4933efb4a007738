#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that are missing for a job:
#   deps.sh run      build and run the saver
#   deps.sh test     build and run every test of scripts/test.sh
#   deps.sh windows  build the saver for Windows (mingw-w64)
#   deps.sh desktops the GNOME and KDE sessions some end-to-end tests start
#                    (gnome-shell and kwin_wayland, with their own packages only)
#   deps.sh wine     run the Windows build's tests, scripts/test-windows.sh:
#                    mingw-w64, Wine with its 32-bit part (about 3 GB), Xvfb
# It says one line per step; apt's own output goes to build/deps-apt.log and
# is shown only when apt fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# libwebp-dev gives the frame tool its animated pictures (--anim) and the
# tests the library that reads them back; the saver does not link it.
# libxss-dev gives ashfly-idle the X server's MIT-SCREEN-SAVER extension.
build_packages=(cmake g++ make pkg-config libsdl2-dev libx11-dev libxrandr-dev libgtk-3-dev libpng-dev libwebp-dev
                fonts-liberation libgtest-dev libbenchmark-dev libwayland-dev wayland-protocols libxkbcommon-dev
                libxss-dev)
# openbox: a window manager for the close-box tests; python3 drives X through
# ctypes in some of them and redraws the icons; clang-format checks the code's
# format; desktop-file-utils, appstream, man-db, file, dpkg-dev and lintian
# check the installed files and the Debian package. The hosts the saver runs under
# (their own packages only, no other savers): xsecurelock, Xorg's dummy
# driver for two monitors with xrandr and xsetroot, weston and sway (with
# swaybg, swayidle, grim and wtype for the desktop's colour, the idle start,
# screenshots and keys; swaylock, the locker ashfly-idle is tried with) with Xwayland for Wayland sessions, phoc
# with wlr-randr (an output switched off and on under the X screen), cage (a kiosk that gives every window the
# whole layout), and the libraries of the XScreenSaver daemon, whose own
# package scripts/xscreensaver_daemon.sh unpacks (installing it would bring
# the collection of savers it depends on). Mesa's drivers draw the accelerated
# renderer's tests under Xvfb.
test_packages=(clang-format xvfb xauth xdotool imagemagick x11-utils openbox python3 desktop-file-utils appstream man-db file
               dpkg-dev lintian procps xsecurelock xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               weston xwayland sway swaybg swayidle swaylock grim wtype wayland-utils phoc wlr-randr cage libatk1.0-0 libcrypt1 libpam0g libsystemd0 libxft2 libxi6 libxinerama1 libxml2
               libxrandr2 libxt6 libxxf86vm1 libgl1-mesa-dri libglx-mesa0)
# The desktops the saver is tried in through their Xwayland: GNOME Shell and
# KWin headless, run in a D-Bus session of their own (dbus-daemon), driven
# from Python through GObject's D-Bus (python3-gi); gnome-session-bin for the
# session manager whose idle inhibitors ashfly-idle is tried against.
desktop_packages=(gnome-shell kwin-wayland dbus-daemon python3-gi libglib2.0-bin xwayland x11-utils gnome-session-bin)
# mingw-w64 checks that the resource script is one Windows accepts and that
# the system's sources build for Windows unchanged.
windows_packages=(binutils-mingw-w64-i686 mingw-w64-i686-dev g++-mingw-w64-i686-win32)
# Wine runs the 32-bit Windows build; wine32 needs i386 as a foreign
# architecture. Without recommended packages Wine has no XRandR and no
# OpenGL, which is the set-up the Windows tests were measured with (a
# 512 x 384 X screen offers only its own mode; a Wine desktop on a 16-bit
# screen offers 24 bits but not 32).
wine_packages=(wine wine64 wine32:i386 xvfb xauth xdotool imagemagick x11-utils python3)

job=${1:-run}
packages=("${build_packages[@]}")
case $job in
run) ;;
test) packages+=("${test_packages[@]}") ;;
desktops) packages=("${desktop_packages[@]}") ;;
windows) packages+=("${windows_packages[@]}") ;;
wine) packages+=("${windows_packages[@]}" "${wine_packages[@]}") ;;
*)
  echo "deps.sh: no job '$job'; the jobs are run, test, desktops, windows and wine" >&2
  exit 2
  ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "Debian packages for '$job': all ${#packages[@]} installed"
  exit 0
fi

mkdir -p build
log=build/deps-apt.log
: >"$log"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
# run STEP COMMAND...: the command with its output in the log; on failure the
# log is shown and the script ends.
run() {
  local step=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "$step failed; apt said (also in $log):" >&2
    cat "$log" >&2
    exit 1
  fi
}

noun=packages
[ ${#missing[@]} -eq 1 ] && noun=package
echo "Installing ${#missing[@]} $noun: ${missing[*]}"
if [ "$job" = wine ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "  adding the i386 architecture"
  run "dpkg --add-architecture i386" "${sudo[@]}" dpkg --add-architecture i386
fi
# On a fresh machine automatic updates often hold apt's locks: wait for them
# (up to 15 minutes) rather than fail at once.
lock_wait=(-o DPkg::Lock::Timeout=900)
echo "  updating the package lists"
run "apt-get update" "${sudo[@]}" apt-get "${lock_wait[@]}" update
echo "  downloading and installing"
run "apt-get install" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${lock_wait[@]}" install -y --no-install-recommends "${missing[@]}"
echo "done"

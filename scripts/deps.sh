#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that are missing for a job:
#   deps.sh run    build and run the saver
#   deps.sh test   build and run every test (adds Xvfb, xdotool, ImageMagick)
#   deps.sh windows  the test packages and Wine with its 32-bit part, for
#                  scripts/test-windows.sh (about 3 GB and 4 minutes)
set -euo pipefail

build_packages=(cmake g++ make pkg-config libsdl2-dev libgtk-3-dev libpng-dev fonts-liberation
                libgtest-dev libbenchmark-dev)
# openbox: a window manager for the close-box tests; python3 drives X through
# ctypes in some of them; mingw-w64 checks that the resource script is one
# Windows accepts and that the system's sources build for Windows unchanged.
test_packages=(clang-format xvfb xauth xdotool imagemagick x11-utils openbox python3 binutils-mingw-w64-i686
               mingw-w64-i686-dev g++-mingw-w64-i686-win32)

# Wine runs the 32-bit Windows build; i386 is added as a foreign architecture
# for wine32. Without recommended packages Wine has no XRandR and no OpenGL,
# which is the set-up the Windows tests were measured with (a 512 x 384 X
# screen offers only its own mode, and a Wine desktop on a 16-bit screen
# offers 24 bits but not 32).
windows_packages=(wine wine64 wine32:i386)

packages=("${build_packages[@]}")
case "${1:-run}" in
test) packages+=("${test_packages[@]}") ;;
windows) packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
if [ "${1:-run}" = windows ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2

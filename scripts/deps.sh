#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that are missing for a job:
#   deps.sh run    build and run the saver
#   deps.sh test   build and run every test (adds Xvfb, xdotool, ImageMagick)
set -euo pipefail

build_packages=(cmake g++ make pkg-config libsdl2-dev libgtk-3-dev libpng-dev fonts-liberation
                libgtest-dev libbenchmark-dev)
# openbox: a window manager for the close-box tests; python3 drives X through
# ctypes in some of them; mingw-w64 checks that the resource script is one
# Windows accepts and that the system's sources build for Windows unchanged.
test_packages=(clang-format xvfb xauth xdotool imagemagick x11-utils openbox python3 binutils-mingw-w64-i686
               mingw-w64-i686-dev g++-mingw-w64-i686-win32)

packages=("${build_packages[@]}")
if [ "${1:-run}" = test ]; then
  packages+=("${test_packages[@]}")
fi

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
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2

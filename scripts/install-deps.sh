#!/usr/bin/env bash
# Installs every Debian package Tessarin needs to build, run and test.
# Quick when all is present; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libx11-dev libxext-dev libxres-dev libxfixes-dev libxrandr-dev libxinerama-dev libxcomposite-dev libxtst-dev libstb-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-tools
  sox lame
  libcdio-dev libcdio-paranoia-dev
  libpam0g-dev
  fonts-liberation fonts-ipafont-gothic qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xserver-xephyr xserver-xorg-video-dummy xauth x11-utils x11-xserver-utils xdotool openbox imagemagick lintian libpam-wrapper locales
  xscreensaver xscreensaver-data xsecurelock
  g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages Tessarin needs: by default those that build and run the Linux
# program; with --tests also those its tests use, with --windows the tools that build and run
# Tessarin.scr (mingw-w64, Wine, NSIS: about 1 GB), with --package those that make the Debian
# package. Quick when all is present. As root it installs them; otherwise through sudo where
# there is sudo, and where there is none it says which to install, and stops.
set -euo pipefail

LINUX=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libx11-dev libxext-dev libxres-dev libxfixes-dev libxrandr-dev libxinerama-dev libxcomposite-dev libstb-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  libcdio-dev libpam0g-dev
  fonts-liberation fonts-ipafont-gothic qt6-translations-l10n
  xvfb xauth imagemagick
)
TESTS=(
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
  gstreamer1.0-tools sox lame
  xserver-xephyr xserver-xorg-video-dummy x11-utils x11-xserver-utils xdotool openbox libpam-wrapper locales
  xscreensaver xscreensaver-data xsecurelock mate-screensaver dbus-x11
  desktop-file-utils appstream
)
PACKAGE=(debhelper dpkg-dev lintian)
WINDOWS=(g++-mingw-w64-x86-64-posix googletest wine wine64 nsis)

wanted=("${LINUX[@]}")
for option in "$@"; do
  case "$option" in
    --tests) wanted+=("${TESTS[@]}" "${PACKAGE[@]}") ;;
    --windows) wanted+=("${WINDOWS[@]}") ;;
    --package) wanted+=("${PACKAGE[@]}") ;;
    *) echo "usage: $0 [--tests] [--windows] [--package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root (su -c 'apt-get install ${missing[*]}'), then run this again." >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

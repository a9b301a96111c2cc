#!/usr/bin/env bash
# Regenerates every picture, both mesh files and the icons in assets/ from the generators here.
# The Earth's land comes from GMT's coastline data (Debian: gmt, gmt-gshhg-low).
# Run by hand; the build uses the committed output and needs none of this.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if ! command -v gmt >/dev/null || [ ! -d /usr/share/gmt-gshhg ] && [ ! -d /usr/share/gmt/coast ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends gmt gmt-gshhg-low
fi
bash "$root/scripts/build.sh" >/dev/null
cmake --build "$root/build" --target make_pictures make_meshes
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A land/water grid of 256 x 256 cells, one per pixel of the Earth's map.
(cd "$work" && gmt grdlandmask -R-180/180/-90/90 -I1.40625/0.703125 -r -Dl -Gland.nc && gmt grd2xyz land.nc > land.xyz)
QT_QPA_PLATFORM=offscreen "$root/build/bin/make_pictures" "$work/land.xyz" "$root/assets/pictures"
"$root/build/bin/make_meshes" "$root/assets/meshes"
bash "$here/make_icons.sh"
echo "assets regenerated in $root/assets"

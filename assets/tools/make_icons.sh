#!/usr/bin/env bash
# Renders Tessarin's icon (assets/icons/tessarin.svg) at the sizes the desktops' icon theme
# (hicolor) and Windows ask for: assets/icons/hicolor/<N>x<N>/tessarin.png, the 32-pixel
# window icon assets/pictures/icon.png, and Tessarin.scr's assets/pictures/icon.ico (16, 32,
# 48 and 256 pixels). Run by hand (rsvg-convert from librsvg2-bin, ImageMagick); the build
# uses the committed output.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
svg="$root/assets/icons/tessarin.svg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "$root/assets/icons/hicolor/${n}x${n}"
  rsvg-convert -w "$n" -h "$n" "$svg" -o "$work/$n.png"
  # No time stamps or other text chunks: the same picture gives the same bytes.
  convert "$work/$n.png" -strip "PNG32:$root/assets/icons/hicolor/${n}x${n}/tessarin.png"
done
cp "$root/assets/icons/hicolor/32x32/tessarin.png" "$root/assets/pictures/icon.png"
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/256.png" "$root/assets/pictures/icon.ico"
echo "icons rendered into $root/assets"

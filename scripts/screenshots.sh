#!/usr/bin/env bash
# Makes the README's pictures: the display and the settings dialog (in Japanese and in
# English), under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build there is kept as it is (with its tests, when they were built); a first build is made.
if [ -x build/bin/tessarin ]; then cmake --build build >/dev/null; else bash scripts/build.sh >/dev/null; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in tessarin Vantorel1.x Vantorel2.x Tessarin.html; do ln -s "$PWD/build/bin/$f" "$work/$f"; done
python3 - "$work/Tessarin.ini" <<'PY'
import sys
open(sys.argv[1], 'wb').write('[Section]\r\n視点・距離=-100\r\n視点・回転=0\r\n視点・速さ=12\r\n惑星名=1\r\n'.encode('cp932'))
PY
shoot() {  # shoot <seconds> <output> <crop> <args...>
  local wait="$1" out="$2" crop="$3"; shift 3
  XDG_CONFIG_HOME="$work" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" "$@" & pid=$!
    sleep '"$wait"'
    import -window root "'"$work/shot.png"'"
    kill -TERM $pid; wait $pid || true' "$work/tessarin" "$@"
  convert "$work/shot.png" -crop "$crop" +repage "$out"
}
shoot 9 docs/screenshot-display.png 1024x768+0+0
LANG=C.UTF-8 shoot 3 docs/screenshot-dialog.png 423x411+297+166 /c
LANG=en_US.UTF-8 shoot 3 docs/screenshot-dialog-en.png 423x411+297+166 /c
echo "docs/screenshot-display.png docs/screenshot-dialog.png docs/screenshot-dialog-en.png"

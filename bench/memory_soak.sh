#!/usr/bin/env bash
# Runs the display for a while under a virtual display and prints its resident memory each
# minute: growth per frame would show as a steady climb. By hand, not in CI.
# Usage: bench/memory_soak.sh [minutes]   (default 10; after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$PWD/build/bin/$f" "$work/$f"; done
python3 -c "import sys; open(sys.argv[1],'wb').write('[Section]\r\n視点・距離=-160\r\n視点・回転=0\r\n'.encode('cp932'))" "$work/Tessarin.ini"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$0" & pid=$!
  for m in $(seq 1 '"$minutes"'); do
    sleep 60
    echo "minute $m: $(awk "/VmRSS/ {print \$2, \$3}" /proc/$pid/status) resident"
  done
  kill -TERM $pid; wait $pid || true' "$work/tessarin"

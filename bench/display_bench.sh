#!/usr/bin/env bash
# Frames per second, CPU milliseconds per frame, peak memory and the time to the first
# presented frame, for Tessarin's display and for the peer (glplanet from Debian's
# xscreensaver-gl-extra), side by side, each at 1024 x 768 under its own virtual display.
# Usage: bench/display_bench.sh [seconds]   (from the repository, after scripts/build.sh)
# TESSARIN_BENCH_ENV="NAME=value ..." adds environment for the tessarin run only.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
command -v /usr/libexec/xscreensaver/glplanet >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends xscreensaver-gl-extra >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/swapcount.so" bench/swapcount.c -ldl
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$PWD/build/bin/$f" "$work/$f"; done
# Turning at the default speed, travelling back to the Earth's distance, names on.
python3 -c "import sys; open(sys.argv[1],'wb').write('[Section]\r\n視点・距離=-160\r\n視点・回転=0\r\n'.encode('cp932'))" "$work/Tessarin.ini"

measure() {  # measure <name> <command...>
  local name="$1"; shift
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    SWAPCOUNT_OUT="'"$work/$name.swaps"'" LD_PRELOAD="'"$work/swapcount.so"'" "$@" &
    pid=$!
    sleep '"$seconds"'
    read -r -a stat < /proc/$pid/stat
    ticks=$(( ${stat[13]} + ${stat[14]} ))
    hwm=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status)
    kill -TERM $pid; wait $pid 2>/dev/null || true
    echo "$ticks $hwm" > "'"$work/$name.proc"'"' _ "$@"
  read -r frames firstFrame lastFrame < "$work/$name.swaps"
  read -r ticks hwm < "$work/$name.proc"
  local hz; hz=$(getconf CLK_TCK)
  python3 - "$name" "$frames" "$firstFrame" "$lastFrame" "$ticks" "$hz" "$hwm" <<'PY'
import sys
name, frames, first, last, ticks, hz, hwm = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
cpu = ticks / hz
fps = (frames - 1) / (last - first) if frames > 1 and last > first else 0
print(f"{name:10s} {fps:8.1f} fps  {1000 * cpu / max(frames, 1):7.2f} ms CPU/frame  {hwm / 1024:7.1f} MiB peak  first frame {1000 * first:7.0f} ms  ({frames} frames, {cpu:.1f} s CPU)")
PY
}
echo "$seconds s each, 1024 x 768, $(nproc) cores"
measure tessarin env TESSARIN_DEVICE=hardware ${TESSARIN_BENCH_ENV:-} "$work/tessarin"
measure glplanet /usr/libexec/xscreensaver/glplanet -geometry 1024x768

#!/usr/bin/env bash
# Frames per second, CPU milliseconds per frame, peak memory and the time to the first
# presented frame, for Tessarin's display and for the peer (glplanet from Debian's
# xscreensaver-gl-extra), side by side, each at 1024 x 768 under its own virtual display.
#
# Usage: bench/display_bench.sh [seconds] [other-build ...]   (after scripts/build.sh)
#   seconds      length of each run (default 20)
#   other-build  build folders of other versions (e.g. a worktree of an older commit),
#                measured in the same way in the same run, named by their folder
# TESSARIN_BENCH_ENV="NAME=value ..." adds environment for the tessarin runs only.
#
# Figures per program: frames per second and CPU ms per frame over the whole run (start-up
# included) and over the steady part (from 3 s on); peak resident memory; time from the
# start of the process to the first presented frame. Tessarin is run twice: first with an
# empty cache folder (a first run on a machine), then with the cache that run left.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
command -v /usr/libexec/xscreensaver/glplanet >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends xscreensaver-gl-extra >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/swapcount.so" bench/swapcount.c -ldl
# Turning at the default speed, travelling back to the Earth's distance, names on.
make_folder() {  # make_folder <folder> <build>
  mkdir -p "$1" "$1.cache"
  for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$(realpath "$2")/bin/$f" "$1/$f"; done
  python3 -c "import sys; open(sys.argv[1],'wb').write('[Section]\r\n視点・距離=-160\r\n視点・回転=0\r\n'.encode('cp932'))" "$1/Tessarin.ini"
}

measure() {  # measure <name> <command...>
  local name="$1"; shift
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    SWAPCOUNT_OUT="'"$work/$name.swaps"'" LD_PRELOAD="'"$work/swapcount.so"'" "$@" &
    pid=$!
    sleep 3
    read -r -a stat < /proc/$pid/stat
    steadyTicks=$(( ${stat[13]} + ${stat[14]} ))
    read -r steadyFrames rest < "'"$work/$name.swaps"'" || steadyFrames=0
    sleep '"$((seconds - 3))"'
    read -r -a stat < /proc/$pid/stat
    ticks=$(( ${stat[13]} + ${stat[14]} ))
    hwm=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status)
    kill -TERM $pid; wait $pid 2>/dev/null || true
    echo "$ticks $hwm $steadyTicks $steadyFrames" > "'"$work/$name.proc"'"' _ "$@"
  read -r frames firstFrame lastFrame < "$work/$name.swaps"
  read -r ticks hwm steadyTicks steadyFrames < "$work/$name.proc"
  python3 - "$name" "$frames" "$firstFrame" "$lastFrame" "$ticks" "$(getconf CLK_TCK)" "$hwm" "$steadyTicks" "$steadyFrames" <<'PY'
import sys
name = sys.argv[1]
frames, first, last, ticks, hz, hwm, steady_ticks, steady_frames = (
    int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
    int(sys.argv[7]), int(sys.argv[8]), int(sys.argv[9]))
fps = (frames - 1) / (last - first) if frames > 1 and last > first else 0
steady_fps = (frames - steady_frames) / (last - 3) if last > 3 else 0
whole = 1000 * ticks / hz / max(frames, 1)
steady = 1000 * (ticks - steady_ticks) / hz / max(frames - steady_frames, 1)
print(f"{name:16s} {fps:5.1f} fps ({steady_fps:5.1f} steady)  {whole:5.2f} ms CPU/frame ({steady:5.2f} steady)"
      f"  {hwm / 1024:5.1f} MiB peak  first frame {1000 * first:4.0f} ms")
PY
}

run_tessarin() {  # run_tessarin <name> <build>
  local folder="$work/$1"
  make_folder "$folder" "$2"
  for start in cold warm; do
    measure "$1-$start" env XDG_CACHE_HOME="$folder.cache" TESSARIN_DEVICE=hardware ${TESSARIN_BENCH_ENV:-} "$folder/tessarin"
  done
}

echo "$seconds s each, 1024 x 768, $(nproc) cores"
run_tessarin tessarin build
for other in "$@"; do run_tessarin "$(basename "$(realpath "$other/..")")" "$other"; done
measure glplanet /usr/libexec/xscreensaver/glplanet -geometry 1024x768

#!/usr/bin/env bash
# Frames per second, CPU milliseconds per frame (the program's own and the X server's),
# peak memory and the time to the first presented frame, for Tessarin's display, for the
# peer (glplanet from Debian's xscreensaver-gl-extra, its shape pinned: the globe, and the
# flat maps as a second row; at the screen's size and at the size of our band; the globe's
# first run with an empty shader cache as a row of its own) and for a
# floor (bench/floor.cpp: a cleared band presented 100 times a second through the same path),
# each under its own virtual display of 1024 x 768. Every row is the median of three runs.
#
# Usage: bench/display_bench.sh [seconds] [other-build ...]   (after scripts/build.sh)
#   seconds      length of each run (default 20)
#   other-build  build folders of other versions (e.g. a worktree of an older commit),
#                measured in the same way in the same run, named by their folder
# TESSARIN_BENCH_ENV="NAME=value ..." adds environment for the tessarin runs only;
# BENCH_SCREEN=WxH another screen size (the band is half its height); BENCH_PEERS=0 leaves
# out the peer and the floor.
#
# Figures per program: frames per second and CPU ms per frame over the whole run (start-up
# included) and over the steady part (from 3 s on); the X server's CPU ms per frame over the
# steady part (it does the presenting work of a program that has no shared memory); peak
# resident memory; time from the start of the process to the first presented frame. Tessarin is run twice: first with an
# empty cache folder (a first run on a machine; emptied before each of the three runs), then with the cache
# that run left.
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

measure_once() {  # measure_once <name> <command...>: one run, its figures on one line
  local name="$1"; shift
  rm -f "$work/$name.swaps"
  xvfb-run -a -s "-screen 0 ${BENCH_SCREEN:-1024x768}x24" bash -c '
    server=$(pgrep -n -x Xvfb)
    SWAPCOUNT_OUT="'"$work/$name.swaps"'" LD_PRELOAD="'"$work/swapcount.so"'" "$@" &
    pid=$!
    sleep 3
    read -r -a stat < /proc/$pid/stat
    steadyTicks=$(( ${stat[13]} + ${stat[14]} ))
    read -r -a xstat < /proc/$server/stat
    steadyServer=$(( ${xstat[13]} + ${xstat[14]} ))
    read -r steadyFrames rest < "'"$work/$name.swaps"'" || steadyFrames=0
    sleep '"$((seconds - 3))"'
    read -r -a stat < /proc/$pid/stat
    ticks=$(( ${stat[13]} + ${stat[14]} ))
    read -r -a xstat < /proc/$server/stat
    serverTicks=$(( ${xstat[13]} + ${xstat[14]} - steadyServer ))
    hwm=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status)
    kill -TERM $pid; wait $pid 2>/dev/null || true
    echo "$ticks $hwm $steadyTicks $steadyFrames $serverTicks" > "'"$work/$name.proc"'"' _ "$@"
  read -r frames firstFrame lastFrame < "$work/$name.swaps"
  read -r ticks hwm steadyTicks steadyFrames serverTicks < "$work/$name.proc"
  echo "$frames $firstFrame $lastFrame $ticks $hwm $steadyTicks $steadyFrames $serverTicks"
}

measure() {  # measure <name> <command...>: the median of three runs
  local name="$1"; shift
  : > "$work/$name.runs"
  for run in 1 2 3; do measure_once "$name" "$@" >> "$work/$name.runs"; done
  python3 - "$name" "$(getconf CLK_TCK)" "$work/$name.runs" <<'PY'
import statistics, sys
name, hz = sys.argv[1], int(sys.argv[2])
rows = []
for line in open(sys.argv[3]):
    frames, first, last, ticks, hwm, steady_ticks, steady_frames, server_ticks = line.split()
    frames, first, last, ticks, hwm = int(frames), float(first), float(last), int(ticks), int(hwm)
    steady_ticks, steady_frames, server_ticks = int(steady_ticks), int(steady_frames), int(server_ticks)
    steady_n = max(frames - steady_frames, 1)
    rows.append(dict(
        fps=(frames - 1) / (last - first) if frames > 1 and last > first else 0,
        steady_fps=(frames - steady_frames) / (last - 3) if last > 3 else 0,
        whole=1000 * ticks / hz / max(frames, 1),
        steady=1000 * (ticks - steady_ticks) / hz / steady_n,
        server=1000 * server_ticks / hz / steady_n,
        peak=hwm / 1024, first=1000 * first))
m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
print(f"{name:22s} {m['fps']:5.1f} fps ({m['steady_fps']:5.1f} steady)  {m['whole']:5.2f} ms CPU/frame"
      f" ({m['steady']:5.2f} steady, X server {m['server']:5.2f})  {m['peak']:5.1f} MiB peak"
      f"  first frame {m['first']:4.0f} ms   [median of {len(rows)}]")
PY
}

run_tessarin() {  # run_tessarin <name> <build>
  local folder="$work/$1"
  make_folder "$folder" "$2"
  # Every cold run starts from an empty cache folder (the shell empties it, then becomes the
  # program); the warm runs find what the last cold run left.
  measure "$1-cold" bash -c 'rm -rf "$1"; mkdir -p "$1"; exec env XDG_CACHE_HOME="$1" TESSARIN_DEVICE=hardware $2 "$0"' \
    "$folder/tessarin" "$folder.cache" "${TESSARIN_BENCH_ENV:-}"
  measure "$1-warm" env XDG_CACHE_HOME="$folder.cache" TESSARIN_DEVICE=hardware ${TESSARIN_BENCH_ENV:-} "$folder/tessarin"
}

echo "$seconds s each, ${BENCH_SCREEN:-1024x768}, $(nproc) cores"
run_tessarin tessarin build
for other in "$@"; do run_tessarin "$(basename "$(realpath "$other/..")")" "$other"; done
[ "${BENCH_PEERS:-1}" = 1 ] || exit 0
glplanet=/usr/libexec/xscreensaver/glplanet
if [ -x "$glplanet" ]; then
  # The peer's driver keeps compiled shaders in a cache folder too: its first run with an empty
  # one is a row of its own, and the other rows find what that run left (as Tessarin's do).
  peer_cache="$work/glplanet.cache"
  measure glplanet-globe-cold bash -c 'rm -rf "$1"; mkdir -p "$1"; exec env XDG_CACHE_HOME="$1" "$0" --mode globe -geometry 1024x768' \
    "$glplanet" "$peer_cache"
  measure glplanet-globe env XDG_CACHE_HOME="$peer_cache" "$glplanet" --mode globe -geometry 1024x768
  measure glplanet-globe-band env XDG_CACHE_HOME="$peer_cache" "$glplanet" --mode globe -geometry 1024x384
  measure glplanet-flat env XDG_CACHE_HOME="$peer_cache" "$glplanet" --mode equirectangular -geometry 1024x768
else
  echo "glplanet               not measured: $glplanet is missing (Debian's xscreensaver-gl-extra)"
fi
if [ -x build/bin/bench_floor ]; then
  measure floor build/bin/bench_floor
else
  echo "floor                  not measured: build/bin/bench_floor is not built (configure with -DTESSARIN_BUILD_BENCH=ON)"
fi

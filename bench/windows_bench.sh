#!/usr/bin/env bash
# Tessarin.scr under Wine beside the Linux build, in one run, each program alone on its own
# virtual display of 1024 x 768 with GLX (llvmpipe): frames per second and CPU milliseconds per
# frame over the steady part (from 4 s on), peak resident memory, the time to the first frame,
# and the time until the screen is covered, beside a bare Win32 window's under the same Wine
# (so that Wine's own start is left out). Also the floor: bench/windows/floor_d3d8.cpp, a
# minimal Direct3D 8 program drawing what one frame draws. Wine's Direct3D runs its commands on
# a thread of its own by default; the rows "no CS thread" have it off
# (HKCU\Software\Wine\Direct3D\csmt = 0). Every row is the median of three runs.
#
# Usage: bench/windows_bench.sh [seconds]   (after scripts/build.sh; default 15)
# By hand, not in CI. Figures from the Linux build come from bench/swapcount.c, those under
# Wine from bench/putcount.c (whole frames put on the window).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
steady=4
root="$PWD"
win="$root/build/windows/bin"
for f in Tessarin.scr floor_d3d8.exe bare_window.exe; do
  [ -f "$win/$f" ] || { echo "build/windows/bin/$f is missing: run scripts/build.sh first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gcc -shared -fPIC -O2 -o "$work/putcount.so" bench/putcount.c -ldl
gcc -shared -fPIC -O2 -o "$work/swapcount.so" bench/swapcount.c -ldl

# The settings of bench/display_bench.sh: turning at the default speed, travelling back to the
# Earth's distance, names on.
settings() { python3 -c "import sys; open(sys.argv[1],'wb').write('[Section]\r\n視点・距離=-160\r\n視点・回転=0\r\n'.encode('cp932'))" "$1"; }
mkdir -p "$work/linux" "$work/windows"
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$root/build/bin/$f" "$work/linux/$f"; done
for f in Tessarin.scr floor_d3d8.exe bare_window.exe Vantorel1.x Vantorel2.x; do cp "$win/$f" "$work/windows/$f"; done
settings "$work/linux/Tessarin.ini"
settings "$work/windows/Tessarin.ini"

# Two Wine prefixes, made once: Wine's defaults, and one with the command stream thread off.
WINEDEBUG=-all WINEPREFIX="$work/prefix" wineboot -i >/dev/null 2>&1
WINEPREFIX="$work/prefix" wineserver -w
cp -a "$work/prefix" "$work/prefix-nocs"
WINEDEBUG=-all WINEPREFIX="$work/prefix-nocs" wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1
WINEPREFIX="$work/prefix-nocs" wineserver -w

measure_once() {  # measure_once <name> <prefix or -> <program>: one run, its figures on one line
  local name="$1" prefix="$2" program="$3"
  rm -f "$work/$name.count"
  xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" bash -c '
    name="$1" prefix="$2" program="$3" work="$4" seconds="$5" steady="$6"
    if [ "$prefix" = - ]; then
      SWAPCOUNT_OUT="$work/$name.count" LD_PRELOAD="$work/swapcount.so" "$program" &
      pid=$!
    else
      export WINEPREFIX="$prefix" WINEDEBUG=-all
      PUTCOUNT_OUT="$work/$name.count" LD_PRELOAD="$work/putcount.so" wine "$program" &
      # The Windows process, by its name (the loader processes before it go by other names).
      pid=""
      for i in $(seq 1 200); do pid=$(pgrep -n -x "$(basename "$program" | cut -c1-15)" || true); [ -n "$pid" ] && break; sleep 0.1; done
    fi
    sleep "$steady"
    read -r -a stat < /proc/$pid/stat
    ticks0=$(( ${stat[13]} + ${stat[14]} ))
    read -r frames0 rest < "$work/$name.count" || frames0=0
    sleep $(( seconds - steady ))
    read -r -a stat < /proc/$pid/stat
    ticks=$(( ${stat[13]} + ${stat[14]} - ticks0 ))
    hwm=$(awk "/VmHWM/ {print \$2}" /proc/$pid/status)
    read -r frames first last screen < "$work/$name.count" || true
    [ "$prefix" = - ] && { kill -TERM $pid; wait $pid 2>/dev/null || true; } || WINEPREFIX="$prefix" wineserver -k
    echo "$((frames - frames0)) $ticks $hwm ${first:--1} ${screen:--1}" > "$work/$name.proc"' \
    _ "$name" "$prefix" "$program" "$work" "$seconds" "$steady"
  cat "$work/$name.proc"
}

declare -A rows
measure() {  # measure <name> <prefix or -> <program>: the median of three runs
  local name="$1"
  : > "$work/$name.runs"
  for run in 1 2 3; do measure_once "$@" >> "$work/$name.runs"; done
  rows[$name]=$(python3 - "$(getconf CLK_TCK)" "$((seconds - steady))" "$work/$name.runs" <<'PY'
import statistics, sys
hz, span = int(sys.argv[1]), float(sys.argv[2])
runs = [list(map(float, line.split())) for line in open(sys.argv[3]) if line.strip()]
def median(i):
    return statistics.median(r[i] for r in runs)
fps = statistics.median(r[0] / span for r in runs)
cpu = statistics.median(r[1] * 1000 / hz / r[0] if r[0] else 0 for r in runs)
print(f"{fps:.0f} {cpu:.1f} {median(2) / 1024:.0f} {median(3):.2f} {median(4):.2f}")
PY
)
}

measure linux - "$work/linux/tessarin"
measure scr "$work/prefix" "$work/windows/Tessarin.scr"
measure scr-nocs "$work/prefix-nocs" "$work/windows/Tessarin.scr"
measure floor "$work/prefix" "$work/windows/floor_d3d8.exe"
measure floor-nocs "$work/prefix-nocs" "$work/windows/floor_d3d8.exe"
measure bare "$work/prefix" "$work/windows/bare_window.exe"

python3 - "${rows[linux]}" "${rows[scr]}" "${rows[scr-nocs]}" "${rows[floor]}" "${rows[floor-nocs]}" "${rows[bare]}" <<'PY'
import sys
names = ["tessarin on Linux", "Tessarin.scr under Wine", "Tessarin.scr, no CS thread", "floor under Wine",
         "floor, no CS thread", "bare Win32 window"]
rows = [list(map(float, r.split())) for r in sys.argv[1:]]
linux, bare = rows[0], rows[5]
print(f"{'':30} {'fps':>5} {'CPU ms/frame':>13} {'x Linux':>8} {'x floor':>8} {'peak MB':>8} {'x Linux':>8} "
      f"{'first frame s':>14} {'covered s':>10} {'covered - bare s':>17}")
for i, (name, r) in enumerate(zip(names, rows)):
    fps, cpu, mb, first, covered = r
    floor = rows[3] if i == 1 else rows[4] if i == 2 else None
    if i == 5:
        print(f"{name:30} {'':>5} {'':>13} {'':>8} {'':>8} {mb:8.0f} {'':>8} {'':>14} {covered:10.2f} {'':>17}")
        continue
    print(f"{name:30} {fps:5.0f} {cpu:13.1f} {cpu / linux[1]:8.2f} "
          f"{(cpu / floor[1] if floor else float('nan')):8.2f} {mb:8.0f} {mb / linux[2]:8.2f} {first:14.2f} "
          f"{covered:10.2f} {(covered - bare[4] if i > 0 and covered >= 0 else float('nan')):17.2f}")
PY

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
# Then, as root where Xorg's dummy driver is installed, the same on two monitors: Tessarin.scr
# beside the floor drawing once and presenting into both bands (as Tessarin.scr does), and the
# floor with a second device drawing the second band again (what a device per monitor costs).
# Every program runs on an X server of the bench's own, in a Wine prefix of its own, and only
# its processes are measured.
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

# An X server of this bench's own, its number in $display: Xvfb with one 1024 x 768 monitor,
# or, for "two", Xorg with the dummy driver and two such monitors side by side (as a desktop
# with two screens has them; Xvfb cannot place two heads side by side). Xorg needs root.
start_server() {  # start_server one|two
  local fifo="$work/displayfd"
  rm -f "$fifo"; mkfifo "$fifo"
  if [ "$1" = two ]; then
    cat > "$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 8192 768
  EndSubSection
EndSection
CONF
    Xorg -displayfd 3 -nolisten tcp -noreset -config "$work/xorg.conf" -logfile "$work/Xorg.log" \
      -sharevts -novtswitch -keeptty 3>"$fifo" >/dev/null 2>&1 &
  else
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 +extension GLX 3>"$fifo" >/dev/null 2>&1 &
  fi
  server=$!
  read -r display < "$fifo"
  export DISPLAY=":$display"
  if [ "$1" = two ]; then
    xrandr --fb 1024x768 --output DUMMY0 --mode 1024x768
    xrandr --addmode DUMMY1 1024x768
    xrandr --fb 2048x768 --output DUMMY1 --mode 1024x768 --right-of DUMMY0
    xrandr -q >/dev/null  # the server polls its outputs again: Wine reads the whole screen
  fi
}
stop_server() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }

# This bench's own Windows process of that name: the one whose Wine prefix is this bench's
# (another run's Tessarin.scr, in a prefix of its own, is not timed).
own_windows_pid() {  # own_windows_pid <prefix> <program>
  local p
  for p in $(pgrep -x "$(basename "$2" | cut -c1-15)"); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1" && echo "$p"
  done | tail -n1
}

measure_once() {  # measure_once <name> <one|two> <prefix or -> <program> [argument]: one run's figures on one line
  local name="$1" screen="$2" prefix="$3" program="$4" argument="${5:-}" pid="" i
  rm -f "$work/$name.count"
  start_server "$screen"
  if [ "$prefix" = - ]; then
    SWAPCOUNT_OUT="$work/$name.count" LD_PRELOAD="$work/swapcount.so" "$program" &
    pid=$!
  else
    WINEPREFIX="$prefix" WINEDEBUG=-all PUTCOUNT_OUT="$work/$name.count" LD_PRELOAD="$work/putcount.so" \
      wine "$program" $argument &
    local launcher=$!
    # The Windows process (the loader processes before it go by other names).
    for i in $(seq 1 200); do pid=$(own_windows_pid "$prefix" "$program"); [ -n "$pid" ] && break; sleep 0.1; done
  fi
  sleep "$steady"
  read -r -a stat < "/proc/$pid/stat"
  local ticks0=$(( ${stat[13]} + ${stat[14]} )) frames0=0 rest frames first last covered
  read -r frames0 rest < "$work/$name.count" || frames0=0
  sleep $(( seconds - steady ))
  read -r -a stat < "/proc/$pid/stat"
  local ticks=$(( ${stat[13]} + ${stat[14]} - ticks0 ))
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  read -r frames first last covered < "$work/$name.count" || true
  if [ "$prefix" = - ]; then kill -TERM "$pid"; wait "$pid" 2>/dev/null || true; else WINEPREFIX="$prefix" wineserver -k; { wait "$launcher" || true; } 2>/dev/null; fi
  stop_server
  echo "$((frames - frames0)) $ticks $hwm ${first:--1} ${covered:--1}"
}

declare -A rows
measure() {  # measure <name> <one|two> <prefix or -> <program> [argument]: the median of three runs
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

measure linux one - "$work/linux/tessarin"
measure scr one "$work/prefix" "$work/windows/Tessarin.scr"
measure scr-nocs one "$work/prefix-nocs" "$work/windows/Tessarin.scr"
measure floor one "$work/prefix" "$work/windows/floor_d3d8.exe"
measure floor-nocs one "$work/prefix-nocs" "$work/windows/floor_d3d8.exe"
measure bare one "$work/prefix" "$work/windows/bare_window.exe"
# Two monitors: Tessarin.scr draws once and presents into both bands; beside it the floor
# doing the same, and the floor with a second device drawing the second band again.
two=no
if [ "$(id -u)" = 0 ] && command -v Xorg >/dev/null && [ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  two=yes
  measure linux2 two - "$work/linux/tessarin"
  measure scr2 two "$work/prefix" "$work/windows/Tessarin.scr"
  measure floor2 two "$work/prefix" "$work/windows/floor_d3d8.exe" mirror
  measure floor2dev two "$work/prefix" "$work/windows/floor_d3d8.exe" two-devices
fi

echo "One monitor, 1024 x 768:"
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

if [ "$two" = yes ]; then
  echo
  echo "Two monitors, 2048 x 768 (Xorg, dummy driver):"
  python3 - "${rows[linux2]}" "${rows[scr2]}" "${rows[floor2]}" "${rows[floor2dev]}" "${rows[floor]}" <<'PY'
import sys
# Under Wine a frame is put on the screen once per band, two here: the counts of puts are
# halved (and the CPU per put doubled) to give frames. The Linux row is as counted (swaps).
names = ["tessarin on Linux (swaps)", "Tessarin.scr under Wine", "floor, one device, two bands", "floor, two devices"]
rows = [list(map(float, r.split())) for r in sys.argv[1:]]
for r in rows[1:4]:
    r[0] /= 2
    r[1] *= 2
floor = rows[2]
print(f"{'':30} {'fps':>5} {'CPU ms/frame':>13} {'x floor':>8} {'peak MB':>8} {'x floor':>8} {'first frame s':>14} "
      f"{'- floor s':>10}")
for name, r in zip(names, rows):
    fps, cpu, mb, first, covered = r
    print(f"{name:30} {fps:5.0f} {cpu:13.1f} {cpu / floor[1]:8.2f} {mb:8.0f} {mb / floor[2]:8.2f} {first:14.2f} "
          f"{first - floor[3]:10.2f}")
one = rows[4]
print(f"Per frame, one band alone (the floor on one monitor): {one[1]:.1f} CPU ms; presenting the frame into a "
      f"second band too: {floor[1]:.1f}; drawing it again with a second device: {rows[3][1]:.1f} "
      f"(and {rows[3][2] - floor[2]:.0f} MB more).")
PY
else
  echo "Two monitors: not measured (needs root, Xorg and xserver-xorg-video-dummy)."
fi

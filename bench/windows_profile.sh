#!/usr/bin/env bash
# Where Tessarin.scr's time goes under Wine: perf samples of every thread of the program's
# Wine process over a steady stretch of the display bench's run, summed by the library they
# fall in: the program itself, Wine's Direct3D (wined3d), the GL driver and its rasteriser
# (llvmpipe and the shaders it compiles), the rest of Wine, the C library, the kernel. Then
# the same for the floor (bench/windows/floor_d3d8.cpp) for comparison.
#
# Usage: bench/windows_profile.sh [seconds]   (after scripts/build.sh; needs perf, from
# linux-perf; default 8). By hand, not in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-8}"
root="$PWD"
win="$root/build/windows/bin"
command -v perf >/dev/null || { echo "perf is missing: apt-get install linux-perf" >&2; exit 1; }
for f in Tessarin.scr floor_d3d8.exe; do
  [ -f "$win/$f" ] || { echo "build/windows/bin/$f is missing: run scripts/build.sh first" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/windows"
for f in Tessarin.scr floor_d3d8.exe Vantorel1.x Vantorel2.x; do cp "$win/$f" "$work/windows/$f"; done
python3 -c "import sys; open(sys.argv[1],'wb').write('[Section]\r\n視点・距離=-160\r\n視点・回転=0\r\n'.encode('cp932'))" \
  "$work/windows/Tessarin.ini"
WINEDEBUG=-all WINEPREFIX="$work/prefix" wineboot -i >/dev/null 2>&1
WINEPREFIX="$work/prefix" wineserver -w

profile() {  # profile <program>: the table of shares by library
  local program="$1"
  xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" bash -c '
    program="$1" work="$2" seconds="$3"
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all
    wine "$program" &
    pid=""
    for i in $(seq 1 200); do pid=$(pgrep -n -x "$(basename "$program" | cut -c1-15)" || true); [ -n "$pid" ] && break; sleep 0.1; done
    sleep 4  # past the load
    perf record -q -F 999 -o "$work/perf.data" -p "$pid" -- sleep "$seconds" >/dev/null 2>&1
    wineserver -k' _ "$program" "$work" "$seconds"
  perf report -q -i "$work/perf.data" --sort dso --stdio 2>/dev/null | python3 -c '
import re, sys
groups = {}
def group(dso):
    d = dso.lower()
    if d.endswith((".scr", ".exe")): return "the program"
    if "wined3d" in d or d.startswith("d3d8"): return "Wine Direct3D (wined3d, d3d8)"
    if "swrast" in d or "gallium" in d or "llvmpipe" in d or "libllvm" in d or d.startswith("[jit") or "jitted" in d:
        return "rasteriser (llvmpipe, its compiled shaders)"
    if "libgl" in d or "glx" in d or "mesa" in d or "dri" in d: return "GL driver (Mesa)"
    if d.startswith("libc.") or d.startswith("libm.") or "ld-linux" in d: return "C library"
    if "kernel" in d: return "kernel"
    if d.startswith("lib") and (".so" in d): return "other system libraries: " + dso
    return "rest of Wine (" + dso + ")" if dso != "[unknown]" else "unknown (compiled shaders, mostly)"
for line in sys.stdin:
    m = re.match(r"\s*([\d.]+)%\s+(\S+)", line)
    if m: groups[group(m.group(2))] = groups.get(group(m.group(2)), 0) + float(m.group(1))
groups.setdefault("the program", 0.0)
for name, share in sorted(groups.items(), key=lambda kv: -kv[1]):
    if share >= 0.3 or name == "the program": print(f"  {share:5.1f}%  {name}")'
}

echo "Tessarin.scr under Wine, samples of its process by library:"
profile "$work/windows/Tessarin.scr"
echo "The floor (a minimal Direct3D 8 program drawing what one frame draws):"
profile "$work/windows/floor_d3d8.exe"

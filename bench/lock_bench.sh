#!/usr/bin/env bash
# Time from the start of a locked saver run (`/s` with the password on) to the moment the
# keyboard is held: until then a key typed would reach the desktop. Each run has its own
# virtual X server; the time is read by polling whether another client can grab the keyboard.
# By hand, not in CI (after scripts/build.sh).
# Usage: bench/lock_bench.sh [runs] [build folder]   (default 10 and build; another build
#        folder measures an older build, e.g. a worktree of an earlier commit)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}" build="$(cd "${2:-build}" && pwd)"
helper="$PWD/build/bin/x_helper"
work="$(mktemp -d)"
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT
mkdir -p "$work/prog" "$work/config/tessarin" "$work/runtime"
chmod 700 "$work/runtime"
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$build/bin/$f" "$work/prog/$f"; done
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"ScreenSaveUsePassword"=dword:00000001\n' \
  > "$work/config/tessarin/user.reg"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
times=()
for run in $(seq 1 "$runs"); do
  Xvfb :77 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
  export DISPLAY=:77
  until "$helper" grab 2>/dev/null; do sleep 0.05; done
  start=$(date +%s%N)
  "$work/prog/tessarin" /s >/dev/null 2>&1 & program=$!
  until ! "$helper" grab 2>/dev/null; do :; done
  held=$(date +%s%N)
  times+=($(( (held - start) / 1000000 )))
  kill -TERM $program; wait $program 2>/dev/null || true
  kill $xvfb; wait $xvfb 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "keyboard held after (ms): ${times[*]}"
echo "median $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms, worst $(echo "$sorted" | tail -1) ms over $runs runs ($build)"

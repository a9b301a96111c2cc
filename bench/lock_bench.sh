#!/usr/bin/env bash
# Time from the start of a locked saver run (`/s` with the password on) to the moment the
# keyboard is held: until then a key typed would reach the desktop. Each run has its own
# virtual X server; the time is read by polling whether another client can grab the keyboard.
# By hand, not in CI (after scripts/build.sh).
# Usage: bench/lock_bench.sh [runs] [build folder]   (default 10 and build; another build
#        folder measures an older build, e.g. a worktree of an earlier commit)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10}"
source bench/locked_run.sh "${2:-build}"
times=()
for run in $(seq 1 "$runs"); do
  Xvfb :77 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
  export DISPLAY=:77
  until "$helper" grab 2>/dev/null; do sleep 0.05; done
  start=$(date +%s%N)
  locked "$work/prog/tessarin" /s >/dev/null 2>&1 & program=$!
  until ! "$helper" grab 2>/dev/null; do :; done
  held=$(date +%s%N)
  times+=($(( (held - start) / 1000000 )))
  kill -TERM $program; wait $program 2>/dev/null || true
  kill $xvfb; wait $xvfb 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "keyboard held after (ms): ${times[*]}"
echo "median $(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p") ms, worst $(echo "$sorted" | tail -1) ms over $runs runs ($build)"

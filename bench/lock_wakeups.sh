#!/usr/bin/env bash
# How often the locking process wakes while the screen is locked and nobody touches it: its
# voluntary context switches (each one a sleep that ended) over a minute, per second. The
# scene is drawn meanwhile by its own process, which is not counted.
# By hand, not in CI (after scripts/build.sh).
# Usage: bench/lock_wakeups.sh [seconds] [build folder]   (default 60 and build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
source bench/locked_run.sh "${2:-build}"
Xvfb :78 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:78
until "$helper" grab 2>/dev/null; do sleep 0.05; done
locked "$work/prog/tessarin" /s >/dev/null 2>&1 & program=$!
until ! "$helper" grab 2>/dev/null; do sleep 0.05; done
sleep 3  # the scene started, the cover settled
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$program/status"; }
before=$(switches)
sleep "$seconds"
after=$(switches)
kill -TERM $program; wait $program 2>/dev/null || true
kill $xvfb; wait $xvfb 2>/dev/null || true
echo "tessarin-lock woke $((after - before)) times in $seconds s: $(awk "BEGIN {printf \"%.2f\", ($after - $before) / $seconds}") a second ($build)"

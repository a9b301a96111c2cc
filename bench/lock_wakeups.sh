#!/usr/bin/env bash
# How often the locking process wakes while the screen is locked and nobody touches it: its
# voluntary context switches (each one a sleep that ended) over a minute, per second. The
# scene is drawn meanwhile by its own process, which is not counted.
# By hand, not in CI (after scripts/build.sh).
# Usage: bench/lock_wakeups.sh [seconds] [build folder]   (default 60 and build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}" build="$(cd "${2:-build}" && pwd)"
helper="$PWD/build/bin/x_helper"
work="$(mktemp -d)"
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT
mkdir -p "$work/prog" "$work/config/tessarin" "$work/runtime"
chmod 700 "$work/runtime"
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$build/bin/$f" "$work/prog/$f"; done
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"ScreenSaveUsePassword"=dword:00000001\n' \
  > "$work/config/tessarin/user.reg"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
Xvfb :78 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:78
until "$helper" grab 2>/dev/null; do sleep 0.05; done
"$work/prog/tessarin" /s >/dev/null 2>&1 & program=$!
until ! "$helper" grab 2>/dev/null; do sleep 0.05; done
sleep 3  # the scene started, the cover settled
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$program/status"; }
before=$(switches)
sleep "$seconds"
after=$(switches)
kill -TERM $program; wait $program 2>/dev/null || true
kill $xvfb; wait $xvfb 2>/dev/null || true
echo "tessarin-lock woke $((after - before)) times in $seconds s: $(awk "BEGIN {printf \"%.2f\", ($after - $before) / $seconds}") a second ($build)"

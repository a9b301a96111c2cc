#!/usr/bin/env bash
# CPU of the display per second of wall time while it is seen, wholly covered by another
# window, and unmapped: nothing should be drawn while nobody can see it. Under a virtual
# display; by hand, not in CI (after scripts/build.sh).
# Usage: bench/unseen_bench.sh [seconds per phase]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
helper="$PWD/build/bin/x_helper"
work="$(mktemp -d)"
trap 'rm -rf "$work"; kill $(jobs -p) 2>/dev/null || true' EXIT
for f in tessarin Vantorel1.x Vantorel2.x; do ln -s "$PWD/build/bin/$f" "$work/$f"; done
export XDG_RUNTIME_DIR="$work"
Xvfb :78 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
export DISPLAY=:78
until "$helper" grab 2>/dev/null; do sleep 0.1; done
"$work/tessarin" >/dev/null 2>&1 & program=$!
sleep 4
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
phase() {  # phase <name>
  local before after
  before=$(ticks); sleep "$seconds"; after=$(ticks)
  awk -v n="$1" -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%-10s %6.2f %% of a core\n", n, 100 * t / hz / s }'
}
phase seen
"$helper" popup 0x000000 1024 768 >/dev/null & cover=$!
sleep 1; phase covered
kill $cover; sleep 1; phase seen-again
window=$(xdotool search --name '^Vantorel_Main$' | head -1)
"$helper" unmap "$window"; sleep 1; phase unmapped
"$helper" map "$window"; sleep 1; phase mapped
kill -TERM $program; wait $program 2>/dev/null || true

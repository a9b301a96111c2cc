#!/usr/bin/env bash
# Builds and runs the benchmarks: one frame's logic, and the display against its peer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
build/bin/frame_logic_bench --benchmark_min_time=1
bench/display_bench.sh "${1:-20}"

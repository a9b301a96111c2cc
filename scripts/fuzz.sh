#!/usr/bin/env bash
# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer, in build-fuzz/.
#   scripts/fuzz.sh build          installs clang if missing and builds the targets
#   scripts/fuzz.sh run [seconds]  runs each target for that long (default 300) on its seeds
#   scripts/fuzz.sh smoke <target> [seconds]
#                                  one short run (the test command's), regression inputs first;
#                                  a fixed seed and number of inputs, so every machine replays
#                                  the same inputs (the long runs explore at random)
# A crash is saved under tests/fuzz/regressions/<target>/; keep it there once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
targets=(fuzz_profile fuzz_settings fuzz_arguments fuzz_x_mesh fuzz_bitmap fuzz_media_commands)

build() {
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if ! dpkg-query -W -f='${Status}' clang-14 libclang-rt-14-dev 2>/dev/null | grep -c "ok installed" | grep -q 2; then
    $SUDO apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null
  fi
  [ -f build-fuzz/build.ninja ] || CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j2 --target "${targets[@]}"
}

seeds() {  # seeds <target> <folder>
  mkdir -p "$2"
  bash tests/fuzz/make_seeds.sh "$1" "$2"
}

run_one() {  # run_one <target> <seconds> [libFuzzer options...]
  local target="$1" seconds="$2" work
  shift 2
  if [ ! -x "build-fuzz/bin/$target" ]; then
    echo "$target: skipped, the fuzz targets are not built (bash scripts/fuzz.sh build)"
    exit 77
  fi
  work="$(mktemp -d)"
  seeds "$target" "$work/corpus"
  local regressions="tests/fuzz/regressions/$target"
  mkdir -p "$regressions"
  # Every kept crash first: each must pass now.
  if [ -n "$(ls -A "$regressions")" ]; then
    "build-fuzz/bin/$target" -runs=0 "$regressions"/* >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
  fi
  ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "build-fuzz/bin/$target" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$regressions/" "$@" "$work/corpus" >"$work/log" 2>&1 || {
    tail -40 "$work/log"; echo "$target: a crash was saved in $regressions"; exit 1; }
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$work/log" | tail -1 | sed "s/^/$target: /"
  rm -rf "$work"
}

case "${1:-run}" in
  build) build ;;
  smoke) run_one "$2" "${3:-10}" -seed=1 -runs=5000 ;;
  run) build; for t in "${targets[@]}"; do run_one "$t" "${2:-300}"; done ;;
  *) echo "usage: $0 build | run [seconds] | smoke <target> [seconds]" >&2; exit 2 ;;
esac

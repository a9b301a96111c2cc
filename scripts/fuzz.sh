#!/usr/bin/env bash
# libFuzzer targets with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, in
# build-fuzz/.
#   scripts/fuzz.sh build          installs clang if missing and builds the targets
#   scripts/fuzz.sh run [seconds]  runs every target that long (default 300) on its seeds, two
#                                  at a time (one per core); a crash or leak stops the run
#   scripts/fuzz.sh smoke <target> [seconds]
#                                  one short run (the test command's), regression inputs first;
#                                  a fixed seed and number of inputs, so every machine replays
#                                  the same inputs (the long runs explore at random)
#   scripts/fuzz.sh one <target> [seconds]
#                                  one long run of one target (after a fix, say)
# A crash or leak is saved under tests/fuzz/regressions/<target>/; keep it there once fixed.
# Leaks are looked for in every run; the few inside system libraries that cannot be mended are
# named, one a line, in tests/fuzz/leaks.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
targets=(fuzz_profile fuzz_settings fuzz_arguments fuzz_window_ids fuzz_x_mesh fuzz_bitmap fuzz_picture_decoder
         fuzz_media_commands fuzz_cue_sheet fuzz_wave_repair fuzz_auth_protocol fuzz_pam_stack fuzz_registry_file fuzz_windows_command_line fuzz_cache_files)

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

build() {
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if ! dpkg-query -W -f='${Status}\n' clang-14 libclang-rt-14-dev 2>/dev/null | grep -c "ok installed" | grep -q 2; then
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

# A target that cannot run on this machine (one that needs root, say) says why and ends with
# 78; libFuzzer's own exit status for a crash is 77, which the tests read as skipped.
cannot_run_here() {  # cannot_run_here <status> <work folder>
  if [ "$1" -eq 78 ]; then
    tail -1 "$2/log"; rm -rf "$2"; exit 77
  fi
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
  local status=0
  if [ -n "$(ls -A "$regressions")" ]; then
    "build-fuzz/bin/$target" -runs=0 "$regressions"/* >"$work/log" 2>&1 || status=$?
    cannot_run_here "$status" "$work"
    [ "$status" -eq 0 ] || { cat "$work/log"; exit 1; }
  fi
  # Inputs up to 8 kB at least, so that a parser's limits (a 255-byte value, a 1024-byte PAM
  # line) are reached; targets with larger seeds keep those sizes.
  local largest
  largest=$(find "$work/corpus" -type f -printf '%s\n' | sort -n | tail -1)
  [ "${largest:-0}" -lt 8192 ] && set -- -max_len=8192 "$@"
  "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
      -artifact_prefix="$regressions/" "$@" "$work/corpus" >"$work/log" 2>&1 || status=$?
  cannot_run_here "$status" "$work"
  if [ "$status" -ne 0 ]; then
    tail -60 "$work/log"; echo "$target: a crash or leak was saved in $regressions"; exit 1
  fi
  grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$work/log" | tail -1 | sed "s/^/$target: /"
  rm -rf "$work"
}

run_all() {  # run_all <seconds>: two targets at a time, every target to its end
  local seconds="$1" failed=0 pids=() names=()
  for t in "${targets[@]}"; do
    if [ "${#pids[@]}" -ge 2 ]; then
      finished "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
    (run_one "$t" "$seconds") &
    pids+=("$!")
  done
  for p in "${pids[@]}"; do finished "$p" || failed=1; done
  return "$failed"
}

finished() {  # finished <pid>: false when the run failed (a skipped one has not)
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ]
}

case "${1:-run}" in
  build) build ;;
  smoke) run_one "$2" "${3:-10}" -seed=1 -runs=5000 ;;
  run) build; run_all "${2:-300}" ;;
  one) build; run_one "$2" "${3:-300}" ;;
  *) echo "usage: $0 build | run [seconds] | smoke <target> [seconds] | one <target> [seconds]" >&2; exit 2 ;;
esac

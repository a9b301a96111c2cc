#!/usr/bin/env bash
# Installs what is missing, then configures and builds the Linux program into build/.
#   scripts/build.sh             the Linux program only
#   scripts/build.sh --tests     its tests and benchmarks too
#   scripts/build.sh --windows   Tessarin.scr too (mingw-w64, Wine and NSIS are installed for it)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF windows=OFF deps=()
for option in "$@"; do
  case "$option" in
    --tests) tests=ON deps+=(--tests) ;;
    --windows) windows=ON deps+=(--windows) ;;
    *) echo "usage: $0 [--tests] [--windows]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh "${deps[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_BUILD_TESTS=$tests -DTESSARIN_BUILD_BENCH=$tests \
  -DTESSARIN_BUILD_WINDOWS=$windows >/dev/null
cmake --build build -j2

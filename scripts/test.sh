#!/usr/bin/env bash
# Installs what is missing, builds both systems' programs, the Debian package and the fuzz
# targets, and runs every test (tests that need a display start their own X server; the
# Windows program's run under Wine). Ends with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests --windows
bash scripts/fuzz.sh build
cd build
ctest -j2 --output-on-failure --timeout 900

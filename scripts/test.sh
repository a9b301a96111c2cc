#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (tests that need a display
# start their own virtual X server). Ends with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/fuzz.sh build
cd build
ctest -j2 --output-on-failure --timeout 600

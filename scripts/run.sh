#!/usr/bin/env bash
# Installs what is missing, builds, and runs the screen saver in its test mode
# (a key, a click or Escape ends it). With no display, runs it for a few seconds
# under a virtual display and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/tessarin "$@"
fi
shot="${SCREENSHOT:-$PWD/build/tessarin-screenshot.png}"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  build/bin/tessarin "$@" & pid=$!
  sleep 6
  import -window root "'"$shot"'"
  kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null || true' _ "$@"
echo "No display here: ran under a virtual display; screenshot saved to $shot"

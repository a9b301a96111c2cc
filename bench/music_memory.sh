#!/usr/bin/env bash
# Resident memory of the music over a long run: a short looping WAV, an MP3 restarted when
# it ends, and a disc image with a short track repeated. Sound goes to a fake sink at real
# time. By hand, not in CI (after scripts/build.sh).
# Usage: bench/music_memory.sh [seconds] [interval]   (default 600 and 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}" interval="${2:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TESSARIN_AUDIO_SINK="fakesink sync=true"
gst-launch-1.0 -q audiotestsrc num-buffers=11 samplesperbuffer=2205 ! audio/x-raw,rate=44100,channels=2 ! wavenc ! filesink location="$work/short.wav"
gst-launch-1.0 -q audiotestsrc num-buffers=20 samplesperbuffer=2205 ! audioconvert ! lamemp3enc ! filesink location="$work/short.mp3"
gst-launch-1.0 -q audiotestsrc num-buffers=40 samplesperbuffer=2205 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! filesink location="$work/disc.bin"
printf 'FILE "disc.bin" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n' > "$work/disc.cue"
for kind in wav mp3 cd; do
  file="$work/short.$kind"; [ "$kind" = cd ] && file="$work/disc.cue"
  build/bin/music_soak "$kind" "$file" "$seconds" "$interval" &
done
wait

#!/usr/bin/env bash
# Makes the README's animated preview from a headless capture: one whole turn of the cloud
# (720 frames), every second frame, shown at 4:3.
#   scripts/make-preview.sh [BUILD_DIR] [OUTPUT.gif]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
output=${2:-$root/docs/preview.gif}
for tool in convert gifsicle; do
  command -v "$tool" >/dev/null || {
    echo "make-preview.sh: needs $tool (apt-get install imagemagick gifsicle)" >&2
    exit 1
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DOTCLOUD_DISPLAY=headless DOTCLOUD_CLOCK=12:34:56.78 DOTCLOUD_KEY_AFTER=720 \
  DOTCLOUD_CAPTURE="$work" "$build/programs/host/dotcloud87"
# Frame by frame, so ImageMagick never holds the whole animation in memory.
frames=()
for ((n = 2; n <= 720; n += 2)); do
  frame=$(printf '%s/frame-%06d' "$work" "$n")
  convert "$frame.png" "$frame.gif"
  frames+=("$frame.gif")
done
# 70 frames per second halved is 35; GIF delays count hundredths, so 3 is the nearest. Sampling
# keeps the pixels sharp while stretching 320x200 to 4:3.
gifsicle --no-warnings --delay 3 --loop --resize 640x480 --resize-method sample -O3 \
  "${frames[@]}" >"$output"
echo "wrote $output ($(du -h "$output" | cut -f1))"

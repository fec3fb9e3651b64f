#!/usr/bin/env bash
# Draws the application icons from one headless capture of the cloud: the scalable SVG and the
# hicolor PNGs, into packaging/icons/hicolor. The clock and the frame are fixed, so the icons
# change only when the picture does.
#   scripts/make-icons.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
app_id=$(cat "$root/packaging/app-id")
for tool in convert rsvg-convert python3; do
  command -v "$tool" >/dev/null || {
    echo "make-icons.sh: needs $tool (apt-get install imagemagick librsvg2-bin python3)" >&2
    exit 1
  }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frame 120: the cloud after a little under two seconds, turned far enough to show its depth.
DOTCLOUD_DISPLAY=headless DOTCLOUD_CLOCK=12:34:56.78 DOTCLOUD_KEY_AFTER=120 \
  DOTCLOUD_CAPTURE="$work" "$build/programs/host/dotcloud87"
convert "$work/frame-000120.png" txt:- >"$work/pixels.txt"
icons=$root/packaging/icons/hicolor
draw=$root/packaging/icons/draw_icon.py
mkdir -p "$icons/scalable/apps"
python3 "$draw" "$work/pixels.txt" large >"$icons/scalable/apps/$app_id.svg"
python3 "$draw" "$work/pixels.txt" small >"$work/small.svg"
# The small sizes from the variant with fewer, larger dots.
for size in 16 22 24 32 48 64 128 256 512; do
  source=$icons/scalable/apps/$app_id.svg
  [ "$size" -le 32 ] && source=$work/small.svg
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$source" -o "$icons/${size}x${size}/apps/$app_id.png"
done
echo "wrote the icons in $icons"

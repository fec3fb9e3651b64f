#!/usr/bin/env bash
# The window on a screen of the given size: its first size is the largest whole multiple of
# 320x240 that fits with a margin, on the screen; the picture is evenly sharp at 4:3 and fills
# the window at that size, after a resize and in fullscreen; whole blocks on request.
#   window_fit_checks.sh BIN_DIR WIDTHxHEIGHT
set -euo pipefail
bin=$1
screen=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/programs/host/window_check_start.sh
source "$here/window_check_start.sh"
require_tools Xvfb openbox xdotool import /usr/bin/python3
fail_context=$screen

start_screen "$screen"
start_window_manager
screen_width=${screen%x*}
screen_height=${screen#*x}

# Sets width, height, left and top from the window's geometry.
measure() {
  local info
  info=$(xdotool getwindowgeometry "$window")
  read -r width height < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$info")
  read -r left top < <(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p' <<<"$info")
}

# Checks the picture in the window as it stands.
check_picture() {
  local mode=$1 what=$2
  sleep 0.5
  measure
  import -window "$window" -depth 8 "ppm:$work/shot.ppm"
  /usr/bin/python3 "$here/window_picture_check.py" "$mode" "$work/shot.ppm" ||
    fail "$what: the picture in the ${width}x${height} window"
}

start() {
  env "$@" DOTCLOUD_DISPLAY=window "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
  demo=$!
  window=$(await_window --name '^dotcloud87$') ||
    fail "no window appeared"
  sleep 1
}

start DOTCLOUD_SCALING=sharp
measure
# A sixteenth of each side, at least 32 pixels, stays free for the window's frame and panels.
margin_x=$((screen_width / 16 > 32 ? screen_width / 16 : 32))
margin_y=$((screen_height / 16 > 32 ? screen_height / 16 : 32))
scale=$(((screen_width - margin_x) / 320))
[ $(((screen_height - margin_y) / 240)) -lt "$scale" ] && scale=$(((screen_height - margin_y) / 240))
[ "$width" -eq $((320 * scale)) ] && [ "$height" -eq $((240 * scale)) ] ||
  fail "first size ${width}x${height}, not $((320 * scale))x$((240 * scale))"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le "$screen_width" ] &&
  [ $((top + height)) -le "$screen_height" ] || fail "window at $left,$top is off the screen"
check_picture sharp "first size"

# Shapes of no whole multiple, wider than 4:3, then taller; at least two pixels to a dot, so
# that each dot has a middle to read back.
narrow=$((screen_width * 3 / 8 > 700 ? screen_width * 3 / 8 : 700))
for size in "$((screen_width * 7 / 8)) $((screen_height * 5 / 6))" \
  "$narrow $((screen_height * 9 / 10))"; do
  # Moved to the corner first, so that the screenshot sees all of it.
  xdotool windowmove --sync "$window" 0 0
  # shellcheck disable=SC2086 # width and height as two words
  xdotool windowsize --sync "$window" $size
  check_picture sharp "resized to $size"
done

xdotool windowfocus --sync "$window"
xdotool key alt+Return
sleep 1
measure
[ "$width" -eq "$screen_width" ] && [ "$height" -eq "$screen_height" ] ||
  fail "fullscreen is ${width}x${height}"
check_picture sharp "fullscreen"
end_demo_with_key

start DOTCLOUD_SCALING=whole
check_picture whole "whole blocks"
end_demo_with_key
echo "ok: window on $screen"

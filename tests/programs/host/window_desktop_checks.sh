#!/usr/bin/env bash
# The window as a desktop's window manager sees it (openbox on a virtual X server): its class is
# the desktop entry's ID; DOTCLOUD_FULLSCREEN=1 maps it fullscreen from the first, the windowed
# size kept for Alt+Enter; Alt+Enter and F11 each toggle fullscreen; it cannot be made smaller
# than 320x240; and after Ctrl+F5 its title says for a few seconds where the screenshot went, or
# why there is none.
#   window_desktop_checks.sh BIN_DIR APP_ID
set -euo pipefail
bin=$(cd "$1" && pwd)
app_id=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/programs/host/window_check_start.sh
source "$here/window_check_start.sh"
require_tools Xvfb openbox xdotool xprop
screen_width=1280 screen_height=1024
start_screen "${screen_width}x$screen_height"
start_window_manager

# start VARIABLES...: dotcloud87 in a window; sets demo and window.
start() {
  env "$@" DOTCLOUD_DISPLAY=window "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
  demo=$!
  window=$(await_window --pid "$demo") ||
    fail "no window appeared"
}

# Sets width and height from the window's geometry.
measure() {
  read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
}

windowed=960x720  # the largest whole multiple of 320x240 that fits 1280x1024 with a margin
screen=${screen_width}x$screen_height
# expect_size SIZE WHEN: the window is SIZE, and fullscreen to the window manager when it is the
# screen's size.
expect_size() {
  measure
  [ "${width}x$height" = "$1" ] || fail "$2 at ${width}x$height, not $1"
  local state
  state=$(xprop -id "$window" _NET_WM_STATE)
  if [ "$1" = "$screen" ]; then
    grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" ||
      fail "$2 not fullscreen to the window manager: $state"
  else
    ! grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" || fail "$2 fullscreen to the window manager"
  fi
}
# Each case: the settings, the first size, what xdotool does, the size after it. Held down, a key
# comes again and again, as the keyboard repeats it, and toggles once.
while IFS='|' read -r setting expected keys toggled; do
  [ -n "$setting" ] || continue
  fail_context="$setting, then $keys"
  # "-" sets nothing.
  # shellcheck disable=SC2086 # no word at all for "-"
  start ${setting#-}
  # The size it is mapped at, before anything else can change it.
  expect_size "$expected" "first"
  class=$(xprop -id "$window" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || fail "$class, not $app_id"
  xdotool windowfocus --sync "$window"
  # shellcheck disable=SC2086 # xdotool's commands as words
  xdotool $keys
  sleep 1
  kill -0 "$demo" 2>/dev/null || fail "the keys ended the demo"
  expect_size "$toggled" "after the keys"
  end_demo_with_key
done <<CASES
-|$windowed|key F11|$screen
DOTCLOUD_FULLSCREEN=0|$windowed|key alt+Return|$screen
DOTCLOUD_FULLSCREEN=1|$screen|key alt+Return|$windowed
DOTCLOUD_FULLSCREEN=1|$screen|key F11|$windowed
-|$windowed|keydown F11 sleep 1.5 keyup F11|$screen
-|$windowed|keydown alt+Return sleep 1.5 keyup alt+Return|$screen
CASES
fail_context=

# Smaller than 320x240 it cannot be made, however it is asked; larger shapes it takes.
start
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 320 by 240' ||
  fail "the window asks for no minimum size: $(xprop -id "$window" WM_NORMAL_HINTS)"
while read -r asked least_width least_height; do
  [ -n "$asked" ] || continue
  # shellcheck disable=SC2086 # width and height as two words
  xdotool windowsize "$window" ${asked/x/ }
  sleep 0.5
  measure
  [ "$width" -ge "$least_width" ] && [ "$height" -ge "$least_height" ] ||
    fail "asked for $asked, the window is ${width}x$height"
done <<CASES
100x60 320 240
320x100 320 240
200x600 320 600
CASES
end_demo_with_key

# Ctrl+F5: the title names the file a moment, then the program again; where the working folder
# is gone (and no pictures folder is set), it says why there is no screenshot.
title_after_screenshot() {
  local said
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+F5
  for _ in $(seq 20); do
    said=$(xdotool getwindowname "$window")
    [ "$said" != dotcloud87 ] && break
    sleep 0.1
  done
  title=$said
}
mkdir -p "$work/home" "$work/gone"
(cd "$work/gone" && exec env -u XDG_CONFIG_HOME HOME="$work/home" DOTCLOUD_DISPLAY=window \
  "$bin/dotcloud87") >"$work/stdout" 2>"$work/stderr" &
demo=$!
window=$(await_window --pid "$demo") ||
  fail "no window appeared for the screenshots"
[ "$(xdotool getwindowname "$window")" = dotcloud87 ] || fail "titled $(xdotool getwindowname "$window")"
title_after_screenshot
quoted=${title#dotcloud87: screenshot written to \"}
shot=${quoted%\"}
[ "$quoted" != "$title" ] && [ -f "$shot" ] && [ "$(dirname "$shot")" = "$work/gone" ] ||
  fail "after Ctrl+F5 the window is titled '$title'"
sleep 5
[ "$(xdotool getwindowname "$window")" = dotcloud87 ] ||
  fail "five seconds later still titled '$(xdotool getwindowname "$window")'"
rm -rf "$work/gone"
title_after_screenshot
case $title in
  "dotcloud87: no screenshot: "?*) ;;
  *) fail "without a folder to write to, the window is titled '$title'" ;;
esac
kill -0 "$demo" 2>/dev/null || fail "Ctrl+F5 ended the demo"
end_demo_with_key
echo "ok: the window as the desktop sees it"

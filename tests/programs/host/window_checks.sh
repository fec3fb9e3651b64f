#!/usr/bin/env bash
# The window presenter under a virtual X server: the cloud at 4:3, Alt+Enter and F11 toggle
# fullscreen without ending the demo, a key ends it with exit code 0.
#   window_checks.sh BIN_DIR CURSOR_PROBE
set -euo pipefail
bin=$(cd "$1" && pwd)
cursor_probe=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/programs/host/window_check_start.sh
source "$here/window_check_start.sh"
require_tools Xvfb xdotool import

# Gives the demo 5 s to end and sets rc to its exit code.
wait_for_demo() {
  for _ in $(seq 50); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo" 2>/dev/null && fail "the demo is still running"
  rc=0
  wait "$demo" || rc=$?
  demo=
}

start_screen 1280x1024

# Each program's window carries its own name.
DOTCLOUD_DISPLAY=window DOTCLOUD_STATS=1 "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
demo=$!
window=$(await_window --name '^dotcloud87$') ||
  fail "no window appeared"
sleep 1
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
import -window "$window" -depth 8 "ppm:$work/shot.ppm"
/usr/bin/python3 "$here/window_picture_check.py" sharp "$work/shot.ppm" ||
  fail "the window does not show the cloud at 4:3"

# The cursor shows while the mouse moves over the window, goes after two seconds at rest, comes
# back with the next move, and stays away in fullscreen.
cursor_after() {
  sleep "$1"
  shown=$("$cursor_probe") || fail "cannot read the cursor"
  [ "$shown" = "$2" ] || fail "the cursor is $shown, not $2, $3"
}
xdotool mousemove --window "$window" 100 100
cursor_after 0.5 shown "just after a move"
cursor_after 2.5 hidden "three seconds after a move"
xdotool mousemove --window "$window" 120 110
cursor_after 0.5 shown "after moving again"
xdotool windowfocus --sync "$window"
xdotool key alt+Return
sleep 1
kill -0 "$demo" 2>/dev/null || fail "Alt+Enter ended the demo"
xdotool mousemove --window "$window" 140 120
cursor_after 0.5 hidden "in fullscreen, even when moving"
xdotool key F11
sleep 1
kill -0 "$demo" 2>/dev/null || fail "F11 ended the demo"
xdotool mousemove --window "$window" 160 130
cursor_after 0.5 shown "after F11 left fullscreen"
xdotool key space
wait_for_demo
[ "$rc" -eq 0 ] || fail "exit code $rc after a key"
grep -q '^frames shown' "$work/stderr" || fail "no statistics line"

# Ctrl+F5 is kept by the host: the frame as it stands goes into the pictures folder, or the
# working folder when there is none, equal to the capture of that frame; the demo goes on. The
# line that says where names the file whole, escaped, even when the working folder's name holds
# an escape code and a line break.
cwd=$work/$'odd\e]2;owned\a\nname'
mkdir -p "$work/home/.config" "$work/home/Shots" "$cwd"
echo 'XDG_PICTURES_DIR="$HOME/Shots"' >"$work/home/.config/user-dirs.dirs"
(cd "$cwd" && exec env -u XDG_CONFIG_HOME HOME="$work/home" DOTCLOUD_DISPLAY=window \
  DOTCLOUD_CAPTURE="$work/frames" "$bin/dotcloud") >"$work/stdout" 2>"$work/stderr" &
demo=$!
window=$(await_window --name '^dotcloud$') ||
  fail "no window appeared for the screenshots"
xdotool windowfocus --sync "$window"
for folder in "$work/home/Shots" "$cwd"; do
  sleep 0.5
  lines=$(wc -l <"$work/stderr")
  xdotool key ctrl+F5
  for _ in $(seq 50); do
    [ "$(wc -l <"$work/stderr")" -gt "$lines" ] && break
    sleep 0.1
  done
  said=$(tail -1 "$work/stderr")
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f-\xff]' <<<"$said" ||
    fail "after Ctrl+F5, a control byte got through: $(od -c <<<"$said" | head)"
  quoted=${said#dotcloud: screenshot written to \"}
  quoted=${quoted%\"}
  shot=$(python3 -c 'import sys; sys.stdout.buffer.write(sys.argv[1].encode().decode("unicode_escape").encode("latin-1"))' "$quoted")
  [ "$quoted" != "$said" ] && [ "$(dirname "$(realpath "$shot")")" = "$folder" ] ||
    fail "after Ctrl+F5, for $folder: $said"
  kill -0 "$demo" 2>/dev/null || fail "Ctrl+F5 ended the demo"
  python3 "$here/screenshot_check.py" "$shot" "$work/frames" || fail "the screenshot $shot"
  [ -d "$work/home/Shots" ] && mv "$work/home/Shots" "$work/home/Shots.gone"
done
# Held down, as the keyboard repeats it, Ctrl+F5 still writes one screenshot.
lines=$(wc -l <"$work/stderr")
xdotool keydown ctrl+F5 sleep 1.5 keyup ctrl+F5
sleep 0.5
written=$(($(wc -l <"$work/stderr") - lines))
[ "$written" -eq 1 ] || fail "Ctrl+F5 held down for 1.5 s wrote $written screenshots, not 1"
xdotool key space
wait_for_demo
[ "$rc" -eq 0 ] || fail "exit code $rc after a key, after screenshots"

# Ctrl+C in the window is a Ctrl-Break: "^C", CR LF and exit code 255.
DOTCLOUD_DISPLAY=window "$bin/dotcloud" >"$work/stdout" 2>"$work/stderr" &
demo=$!
window=$(await_window --name '^dotcloud$') ||
  fail "no window appeared for dotcloud"
xdotool windowfocus --sync "$window"
xdotool key ctrl+c
wait_for_demo
[ "$rc" -eq 255 ] || fail "exit code $rc after Ctrl+C"
[ "$(od -An -c "$work/stdout" | tr -d ' \n')" = '^C\r\n' ] || fail "printed: $(cat "$work/stdout")"

# The X server going away ends the demo instead of leaving it running with nowhere to draw:
# one line of its own that names the display, exit code 1.
DOTCLOUD_DISPLAY=window "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
demo=$!
await_window --name '^dotcloud87$' >/dev/null ||
  fail "no window appeared the third time"
kill "$server"
wait "$server" 2>/dev/null || true
ended_already "$server"
wait_for_demo
[ "$rc" -eq 1 ] || fail "exit code $rc after losing the X server"
[ "$(cat "$work/stderr")" = "dotcloud87: lost the connection to display \"$DISPLAY\"" ] ||
  fail "losing the X server"
echo "ok: window"

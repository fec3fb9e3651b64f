#!/usr/bin/env bash
# The window on Wayland: through SDL's Wayland driver under weston (nested in a virtual X
# server, which gives it a seat); and a compositor without a seat, such as weston's headless
# backend, named in one line, or passed over for X11 when there is an X display too. The
# window's app_id is the desktop entry's ID, which the compositor's protocol log shows. Weston
# leaves the window's frame to the window, which draws a title bar (libdecor's plugin), and the
# window with its title bar fits below weston's panel.
#   wayland_checks.sh BIN_DIR APP_ID
set -euo pipefail
bin=$1 app_id=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/programs/host/window_check_start.sh
source "$here/window_check_start.sh"
require_tools Xvfb weston import
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

start_screen 1280x1024
x_display=$DISPLAY
unset DISPLAY

# start_weston SOCKET BACKEND: a compositor of our own, its socket in our runtime folder.
start_weston() {
  DISPLAY=$x_display weston --backend="$2" --socket="$1" --width=1024 --height=768 \
    --idle-time=0 --logger-scopes=log,proto >"$work/$1.log" 2>&1 &
  end_at_exit $!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$1" ] && return
    sleep 0.1
  done
  cat "$work/$1.log" >&2
  fail "weston with $2 did not start"
}
start_weston nested x11-backend.so
start_weston seatless headless-backend.so

# run_demo VARIABLES...: 300 retraces on the display the variables name; sets rc.
run_demo() {
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" DOTCLOUD_DISPLAY=window \
    DOTCLOUD_STATS=1 DOTCLOUD_KEY_AFTER=300 timeout 30 "$bin/dotcloud87" >"$work/stdout" \
    2>"$work/stderr" || rc=$?
}

run_demo WAYLAND_DISPLAY=nested
[ "$rc" -eq 0 ] || fail "exit code $rc under weston"
grep -q '^frames shown 300,.*wayland driver' "$work/stderr" || fail "not drawn through Wayland"
app_ids=$(grep -o 'set_app_id("[^"]*")' "$work/nested.log" | sort -u)
[ "$app_ids" = "set_app_id(\"$app_id\")" ] || fail "the window's app_id: ${app_ids:-none}, not $app_id"

# The title bar, as the screen shows it while the demo runs: the picture at 640x480, the largest
# whole multiple of 320x240 that fits weston's 1024x768 with a margin once its panel is taken off.
env -u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=nested DOTCLOUD_DISPLAY=window \
  DOTCLOUD_KEY_AFTER=700 timeout 30 "$bin/dotcloud87" >"$work/stdout" 2>"$work/stderr" &
demo=$!
said=
for _ in $(seq 40); do
  sleep 0.25
  kill -0 "$demo" 2>/dev/null || break
  DISPLAY=$x_display import -window root -crop 1024x768+0+0 -depth 8 "ppm:$work/desktop.ppm"
  said=$(/usr/bin/python3 "$here/title_bar_check.py" "$work/desktop.ppm" 640x480) && break
done
[ "${said#a title bar}" != "$said" ] ||
  fail "under weston: ${said:-no screenshot} (scripts/install-deps.sh test has the decorations)"
kill "$demo"
wait "$demo" 2>/dev/null || true
demo=

# On a desktop where the Wayland compositor also runs XWayland, both are set; here X11 is used
# only when Wayland cannot be.
run_demo WAYLAND_DISPLAY=nested DISPLAY="$x_display"
[ "$rc" -eq 0 ] || fail "exit code $rc with both displays"
grep -q 'wayland driver' "$work/stderr" || fail "X11 taken over a working Wayland"

run_demo WAYLAND_DISPLAY=seatless
[ "$rc" -eq 1 ] || fail "exit code $rc on a compositor without a seat"
[ "$(cat "$work/stderr")" = 'dotcloud87: cannot open the Wayland display "seatless" (it has no seat)' ] ||
  fail "said: $(cat "$work/stderr")"

run_demo WAYLAND_DISPLAY=seatless DISPLAY="$x_display"
[ "$rc" -eq 0 ] || fail "exit code $rc falling back to X11"
grep -q '^frames shown 300,.*x11 driver' "$work/stderr" || fail "not drawn through X11"
echo "ok: wayland"

#!/usr/bin/env bash
# Screenshots of the presenters for the README, taken under a virtual X server: the window,
# and the terminal presenter inside an xterm; and the web page in headless Chromium.
#   scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || {
    echo "make-screenshots.sh: needs $tool (apt-get install xvfb xdotool imagemagick)" >&2
    exit 1
  }
done
work=$(mktemp -d)
pids=()
# The X server last, after the clients on it.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/programs/host/virtual_x.sh
source "$root/tests/programs/host/virtual_x.sh"
server=
if ! start_virtual_x 1280x1024 "$work"; then
  [ -n "$server" ] && kill "$server"
  echo "make-screenshots.sh: Xvfb did not start" >&2
  exit 1
fi
pids+=("$server")

# The window at its opening size on a 1280x1024 screen, 3 x 320x240.
DOTCLOUD_DISPLAY=window DOTCLOUD_CLOCK=12:34:56.78 "$build/programs/host/dotcloud87" &
pids+=($!)
window=$(await_window --name '^dotcloud87$')
sleep 2
import -window "$window" "$root/docs/window.png"
echo "wrote docs/window.png"

if command -v xterm >/dev/null; then
  # Half blocks need 320 columns and 100 rows: a small font keeps the xterm on the screen.
  xterm -geometry 322x102 -fa Monospace -fs 4 -bg black -title dotcloud-terminal \
    -e env DOTCLOUD_DISPLAY=terminal DOTCLOUD_CLOCK=12:34:56.78 \
    "$build/programs/host/dotcloud87" &
  pids+=($!)
  terminal=$(await_window --name '^dotcloud-terminal$')
  sleep 3
  import -window "$terminal" "$root/docs/terminal.png"
  echo "wrote docs/terminal.png"
else
  echo "make-screenshots.sh: no xterm, so no terminal screenshot (apt-get install xterm)" >&2
fi

# The web page in headless Chromium, a 960x720 viewport.
if [ -f "$build/web/index.html" ] && [ -x /usr/bin/chromium ]; then
  python3 "$root/tests/programs/web/page_checks.py" screenshot "$build/web" "$root/docs/web.png"
fi

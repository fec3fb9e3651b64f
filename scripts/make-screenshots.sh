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
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -1 "$work/display")"

# The window at its opening size, 3 x 320x240.
DOTCLOUD_DISPLAY=window DOTCLOUD_CLOCK=12:34:56.78 "$build/programs/host/dotcloud87" &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^dotcloud$' | head -1)
sleep 2
import -window "$window" "$root/docs/window.png"
echo "wrote docs/window.png"

if command -v xterm >/dev/null; then
  # Half blocks need 320 columns and 100 rows: a small font keeps the xterm on the screen.
  xterm -geometry 322x102 -fa Monospace -fs 4 -bg black -title dotcloud-terminal \
    -e env DOTCLOUD_DISPLAY=terminal DOTCLOUD_CLOCK=12:34:56.78 \
    "$build/programs/host/dotcloud87" &
  pids+=($!)
  terminal=$(timeout 20 xdotool search --sync --onlyvisible --name '^dotcloud-terminal$' | head -1)
  sleep 3
  import -window "$terminal" "$root/docs/terminal.png"
  echo "wrote docs/terminal.png"
else
  echo "make-screenshots.sh: no xterm, so no terminal screenshot (apt-get install xterm)" >&2
fi

# The web page in headless Chromium, a 960x720 viewport.
if [ -f "$build/web/index.html" ] && [ -x /usr/bin/chromium ]; then
  python3 "$root/tests/web/page_checks.py" screenshot "$build/web" "$root/docs/web.png"
fi

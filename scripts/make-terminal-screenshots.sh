#!/usr/bin/env bash
# Screenshots of the terminal presenter in each terminal the docs name, after a minute's run:
# each is taken by the emulator check, which also makes sure a full repaint changes nothing.
#   make-terminal-screenshots.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: make-terminal-screenshots.sh BUILD_DIR}
bin="$build/programs/host"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shots="$root/docs/terminal"
mkdir -p "$shots"
check() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  EMULATOR_RUN_SECONDS=60 EMULATOR_SCREENSHOTS="$work/$name" \
    python3 "$root/tests/programs/host/terminal/emulator_check.py" "$bin" "$@"
  cp "$work/$name"/*-running.png "$shots/$name.png"
}
pids=()
check xterm xterm "24-bit colour, UTF-8" key & pids+=($!)
check xterm-lc-all-c xterm "24-bit colour, ASCII" key LC_ALL=C & pids+=($!)
check xterm-term-linux xterm "16 colours, UTF-8" key TERM=linux & pids+=($!)
check screen screen "256 colours, UTF-8" key & pids+=($!)
check urxvt urxvt "256 colours, UTF-8" key & pids+=($!)
check mlterm mlterm "sixel graphics" key & pids+=($!)
check kitty kitty "kitty graphics" key & pids+=($!)
check xterm-sixel xterm-vt340 "sixel graphics" key DOTCLOUD_TERMINAL=sixel & pids+=($!)
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
ls -l "$shots"
exit "$failed"

#!/usr/bin/env bash
# What opening the window costs beside the other ways of showing the demo: wall time from start
# to exit and the largest resident size, for two frames (DOTCLOUD_KEY_AFTER=2), headless, in a
# tmux pane (the terminal) and in a window under Xvfb, taking turns in one run.
#   bench/window_start.sh [BUILD_DIR] [ROUNDS]
# Two frames are two retraces, 28.5 ms of waiting for the frame's pace in every figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-10}
program=$build/programs/host/dotcloud
for tool in Xvfb tmux /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }

work=$(mktemp -d)
server=
socket="dotcloud-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/programs/host/virtual_x.sh
source "$root/tests/programs/host/virtual_x.sh"
start_virtual_x 1280x1024 "$work" || { echo "Xvfb did not start" >&2; exit 1; }
printf 'set -g status off\n' >"$work/tmux.conf"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s bench -x 160 -y 50 \
  "env -u DISPLAY TERM=tmux-256color COLORTERM=truecolor bash --norc --noprofile"

# The timed run, in a script of its own so that the terminal's pane runs it as the others do:
# the time from just before the start to just after the exit (GNU time's own clock counts in
# hundredths), and the largest resident size.
cat >"$work/timed.sh" <<'SH'
display=$1 program=$2 out=$3 work=$4
rss=$work/rss
start=$EPOCHREALTIME
if [ "$display" = terminal ]; then
  /usr/bin/time -o "$rss" -f '%M' env DOTCLOUD_DISPLAY=terminal DOTCLOUD_KEY_AFTER=2 "$program" \
    2>"$work/err"
else
  /usr/bin/time -o "$rss" -f '%M' env DOTCLOUD_DISPLAY="$display" DOTCLOUD_KEY_AFTER=2 \
    "$program" >/dev/null 2>"$work/err" </dev/null
fi
end=$EPOCHREALTIME
echo "$display ${start/./} ${end/./} $(cat "$rss")" >"$out"
SH

# run DISPLAY: one start to exit, appended to the figures as NAME MICROSECONDS KILOBYTES.
run() {
  local display=$1 out=$work/out
  rm -f "$out"
  if [ "$display" = terminal ]; then
    tmux -L "$socket" send-keys -t bench \
      "bash '$work/timed.sh' terminal '$program' '$out' '$work'; clear" Enter
    for _ in $(seq 200); do
      [ -s "$out" ] && break
      sleep 0.05
    done
  else
    bash "$work/timed.sh" "$display" "$program" "$out" "$work"
  fi
  [ -s "$out" ] || { echo "$display did not finish" >&2; cat "$work/err" >&2; exit 1; }
  read -r name start end kilobytes <"$out"
  echo "$name $((end - start)) $kilobytes" >>"$work/figures"
}

for round in $(seq "$rounds"); do
  run headless
  run terminal
  run window
done

python3 - "$work/figures" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, microseconds, kilobytes = line.split()
    entry = rows.setdefault(name, {"ms": [], "mb": []})
    entry["ms"].append(int(microseconds) / 1000)
    entry["mb"].append(int(kilobytes) / 1024)
terminal = rows["terminal"]
print(f"Start to exit with two frames, medians of {len(terminal['ms'])} turns (Xvfb, tmux)")
print(f"  {'':10} {'ms':>6} {'x terminal':>11} {'max RSS MB':>11} {'x terminal':>11}")
for name, entry in rows.items():
    ms, mb = statistics.median(entry["ms"]), statistics.median(entry["mb"])
    print(f"  {name:10} {ms:6.0f} {ms / statistics.median(terminal['ms']):11.2f} {mb:11.1f} "
          f"{mb / statistics.median(terminal['mb']):11.2f}")
PY

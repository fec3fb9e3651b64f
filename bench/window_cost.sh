#!/usr/bin/env bash
# What showing the demo costs: CPU per second of wall time of the window presenter, beside
# DOSBox running the DOS build in a window of the same size on the same virtual X server, taken
# in turns in one run. Each figure also gives the X server's own share, and for the window the
# frames shown and late (DOTCLOUD_STATS=1).
#   bench/window_cost.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# BUILD_DIR holds the host programs and the DOS programs (a test build's dos/com).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-8}
rounds=${3:-3}
program=$build/programs/host/dotcloud
com=$build/dos/com/DOTCLOUD.COM
for tool in Xvfb xdotool dosbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
[ -f "$com" ] || { echo "no $com: build with tests on (the DOS tree)" >&2; exit 2; }

work=$(mktemp -d)
server=
subject=
cleanup() {
  [ -n "$subject" ] && kill "$subject" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# 1280x1024 is a screen on which the window's first size is 960x720, DOSBox's normal3x with
# aspect correction.
# shellcheck source=tests/programs/host/virtual_x.sh
source "$root/tests/programs/host/virtual_x.sh"
start_virtual_x 1280x1024 "$work" || { echo "Xvfb did not start" >&2; exit 1; }

mkdir "$work/c"
cp "$com" "$work/c/DOTCLOUD.COM"
# DOSBox as it comes, but for sound off and a window of the window presenter's size.
cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[render]
scaler=normal3x
aspect=true
[mixer]
nosound=true
[sblaster]
sbtype=none
[speaker]
pcspeaker=false
[autoexec]
mount c "$work/c"
c:
DOTCLOUD.COM
CONF

# Clock ticks of user and system time, all threads.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ns() { date +%s%N; }

# measure NAME TITLE COMMAND...: starts the command, waits for its window, measures, ends it.
measure() {
  local name=$1 title=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err" &
  subject=$!
  local window
  window=$(await_window --name "$title") || {
    echo "$name: no window appeared" >&2
    cat "$work/err" >&2
    exit 1
  }
  sleep 2
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  local c0 x0 t0 c1 x1 t1
  c0=$(cpu_ticks "$subject") x0=$(cpu_ticks "$server") t0=$(now_ns)
  sleep "$seconds"
  c1=$(cpu_ticks "$subject") x1=$(cpu_ticks "$server") t1=$(now_ns)
  kill -TERM "$subject"
  wait "$subject" 2>/dev/null || true
  subject=
  local frames
  frames=$(sed -n 's/^\(frames shown [0-9]*, late [0-9]*\).*/\1/p' "$work/err")
  echo "$name $geometry $(((c1 - c0) * 10000000000000 / $(getconf CLK_TCK) / (t1 - t0))) \
$(((x1 - x0) * 10000000000000 / $(getconf CLK_TCK) / (t1 - t0))) ${frames:-}" >>"$work/figures"
}

for round in $(seq "$rounds"); do
  measure "window" '^dotcloud$' env DOTCLOUD_DISPLAY=window DOTCLOUD_STATS=1 "$program"
  measure "window,SDL_RENDER_DRIVER=opengl" '^dotcloud$' \
    env DOTCLOUD_DISPLAY=window DOTCLOUD_STATS=1 SDL_RENDER_DRIVER=opengl "$program"
  measure "window,SDL_RENDER_DRIVER=software" '^dotcloud$' \
    env DOTCLOUD_DISPLAY=window DOTCLOUD_STATS=1 SDL_RENDER_DRIVER=software "$program"
  measure "dosbox" 'DOSBox' dosbox -conf "$work/dosbox.conf" -noconsole
  echo "round $round of $rounds done" >&2
done

python3 - "$work/figures" "$seconds" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, geometry, cpu, server, *frames = line.split(maxsplit=4)
    entry = rows.setdefault(name, {"geometry": geometry, "cpu": [], "server": [], "frames": []})
    entry["cpu"].append(int(cpu) / 1e4)
    entry["server"].append(int(server) / 1e4)
    if frames:
        entry["frames"].append(frames[0].strip())
dosbox = statistics.median(rows["dosbox"]["cpu"])
total_dosbox = dosbox + statistics.median(rows["dosbox"]["server"])
print(f"CPU per second of wall time under Xvfb (Mesa's software OpenGL), median of "
      f"{len(rows['dosbox']['cpu'])} turns of {sys.argv[2]} s")
print(f"  {'':34} {'window':>9} {'program':>8} {'X server':>9} {'x DOSBox':>9} {'both x DOSBox':>14}")
for name, entry in rows.items():
    cpu, server = statistics.median(entry["cpu"]), statistics.median(entry["server"])
    print(f"  {name:34} {entry['geometry']:>9} {cpu:8.3f} {server:9.3f} {cpu / dosbox:9.2f} "
          f"{(cpu + server) / total_dosbox:14.2f}")
    for frames in entry["frames"]:
        print(f"  {'':34} {frames}")
PY

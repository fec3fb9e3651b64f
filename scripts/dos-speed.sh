#!/usr/bin/env bash
# Finds, for each DOS program, the lowest DOSBox "cycles=fixed N" at which it still draws one
# frame per retrace (70.086 a second in mode 13h) with the demo's 101 dots.
#
#   scripts/dos-speed.sh [DOS_TREE]      (default: build-dos, configured if missing, and built)
#
# Both builds are measured: the 386 programs in the tree's com/ folder and the 80186 ones in
# com186/ (FOLDERS="com186" for one of them; HIGH186 is the 80186 programs' upper bound).
#
# It runs the timing builds DC87TIME.COM and DCTIME.COM (the programs with an observer that
# times every retrace on the PIT) for RETRACES retraces at each setting, bisecting between LOW
# and HIGH cycles, and prints the lowest passing setting of each to the nearest STEP cycles. DOSBox keeps emulated time in step with real time, so each trial takes
# as long as it emulates; the whole run takes a few minutes. Last, it prints each program's
# start-up (from its start to setting the video mode: the sine table and the dots) at one
# setting for both, STARTUP_CYCLES.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$root/build-dos}
step=${STEP:-25}
retraces=${RETRACES:-283}  # 4 seconds
startup_cycles=${STARTUP_CYCLES:-2000}
low_start=${LOW:-500}
high_start=${HIGH:-8000}
high186=${HIGH186:-80000}
folders=${FOLDERS:-com com186}

if [ ! -f "$tree/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/dos-toolchain.cmake"
fi
cmake --build "$tree" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whether PROGRAM keeps up at CYCLES: no retrace missed, and the BIOS clock agrees that the
# frames took no longer than their retraces (a gap of 4 or more retraces escapes the PIT).
keeps_up() {
  local program=$1 cycles=$2
  rm -f "$work/TIMING.TXT"
  printf '@ECHO OFF\r\n%s %s\r\n' "$program" "$retraces" >"$work/TEST.BAT"
  bash "$root/tests/programs/dos/dosbox_run.sh" --cycles "$cycles" --timeout 120 "$work" >&2
  local report
  report=$(tr -d '\r' <"$work/TIMING.TXT")
  local frames missed unmeasured ticks
  frames=$(sed -n 's/^frames=//p' <<<"$report")
  missed=$(sed -n 's/^missed=//p' <<<"$report")
  unmeasured=$(sed -n 's/^unmeasured=//p' <<<"$report")
  ticks=$(sed -n 's/^ticks=//p' <<<"$report")
  echo "  $program at $cycles cycles: $(tr '\n' ' ' <<<"$report")" >&2
  startup=$(sed -n 's/^startup_us=//p' <<<"$report")
  # 18.2065 ticks a second against 70.086 frames, one tick either way for the ends.
  [ "$missed" -eq 0 ] && [ "$unmeasured" -eq 0 ] &&
    [ $((ticks * 70086)) -le $(((frames + 4) * 18207)) ]
}

lowest() {
  local program=$1 low=$low_start high=$high_start
  if keeps_up "$program" "$low"; then
    echo "$low or fewer"
    return
  fi
  if ! keeps_up "$program" "$high"; then
    echo "more than $high"
    return
  fi
  # low fails, high passes.
  while [ $((high - low)) -gt "$step" ]; do
    local middle=$(((low + high) / 2))
    if keeps_up "$program" "$middle"; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

for folder in $folders; do
  rm -f "$work"/*.COM
  cp "$tree/$folder/DC87TIME.COM" "$tree/$folder/DCTIME.COM" "$work/"
  kind="386"
  high_saved=$high_start
  if [ "$folder" = com186 ]; then
    kind="80186"
    high_start=$high186
  fi
  x87=$(lowest DC87TIME)
  float48=$(lowest DCTIME)
  echo "$kind DOTCLD87.COM keeps one frame per retrace from cycles=fixed $x87"
  echo "$kind DOTCLOUD.COM keeps one frame per retrace from cycles=fixed $float48"
  for program_and_name in DC87TIME:DOTCLD87.COM DCTIME:DOTCLOUD.COM; do
    keeps_up "${program_and_name%%:*}" "$startup_cycles" || true
    echo "$kind ${program_and_name#*:} starts up in $((startup / 1000)) ms at cycles=fixed $startup_cycles"
  done
  high_start=$high_saved
done

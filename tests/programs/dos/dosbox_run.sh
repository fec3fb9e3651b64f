#!/usr/bin/env bash
# Runs a DOS batch file in a headless DOSBox and returns when DOSBox has ended.
#
#   dosbox_run.sh [--cycles N] [--timeout SECONDS] WORKDIR
#
# WORKDIR holds TEST.BAT and whatever it runs; it becomes drive C: and the current folder, so
# the files the batch writes land there. Each run gets its own configuration file in WORKDIR.
# Exit status: 0 when DOSBox ended by itself, 124 when the timeout ended it.
set -euo pipefail

cycles=30000
limit=60
while [ $# -gt 1 ]; do
  case "$1" in
    --cycles) cycles=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: $0 [--cycles N] [--timeout SECONDS] WORKDIR" >&2; exit 2; }
work=$(cd "$1" && pwd)
[ -f "$work/TEST.BAT" ] || { echo "$work has no TEST.BAT" >&2; exit 2; }
command -v dosbox >/dev/null || { echo "dosbox is not installed (apt-get install dosbox)" >&2; exit 2; }

# machine=svga_s3 is the VGA the programs are written for; the normal core counts one cycle per
# instruction, so "cycles=fixed N" means N instructions per emulated millisecond.
cat > "$work/DOSBOX.CNF" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=4
[render]
frameskip=0
[cpu]
core=normal
cputype=auto
cycles=fixed $cycles
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[dos]
xms=false
ems=false
umb=false
[autoexec]
mount c "$work"
c:
CALL TEST.BAT
exit
CONF

# DOSBox keeps its own settings file under HOME; a throw-away HOME keeps runs independent.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout --kill-after=5 "$limit" dosbox -conf "$work/DOSBOX.CNF" -exit \
  >"$work/dosbox.log" 2>&1 </dev/null || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "DOSBox did not end within $limit s" >&2
  exit 124
fi
exit "$status"

#!/usr/bin/env bash
# The DOS program and the host program draw the same frames for the same clock, byte for byte.
#
#   fidelity_test.sh [--machine MACHINE] COMDIR HOST_PROGRAM x87|float48 HH:MM:SS.hh KEY_AFTER
#
# The host program captures with DOTCLOUD_CAPTURE; the DOS program's capture build (DC87CAP or
# DCCAP, the same program with an observer that fixes the clock and appends every finished frame
# to FRAMES.BIN) runs in DOSBox, or on the machine named (as run_machine.sh takes it), with the
# same clock and the same retrace for the keystroke; for KEY_AFTER 0 the keystroke is waiting
# before either starts.
set -euo pipefail
machine=dosbox
if [ "${1:-}" = "--machine" ] && [ $# -ge 2 ]; then
  machine=$2
  shift 2
fi
usage="usage: $0 [--machine MACHINE] COMDIR HOST_PROGRAM x87|float48 CLOCK KEY_AFTER"
[ $# -eq 5 ] || { echo "$usage" >&2; exit 2; }
comdir=$1 host=$2 build=$3 clock=$4 key_after=$5
here=$(cd "$(dirname "$0")" && pwd)
case "$build" in
  x87) capture=DC87CAP ;;
  float48) capture=DCCAP ;;
  *) echo "unknown build $build" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dos" "$work/host"

DOTCLOUD_DISPLAY=headless DOTCLOUD_CLOCK=$clock DOTCLOUD_KEY_AFTER=$key_after \
  DOTCLOUD_CAPTURE=$work/host timeout 60 "$host" </dev/null

cp "$comdir/$capture.COM" "$comdir/REPORT.COM" "$comdir/KEYIN.COM" "$work/dos/"
{
  printf '@ECHO OFF\r\n'
  [ "$key_after" -ne 0 ] || printf 'KEYIN\r\n'
  printf '%s %s %s\r\nREPORT > REPORT.TXT\r\n' "$capture" "$clock" "$key_after"
} >"$work/dos/TEST.BAT"
bash "$here/run_machine.sh" "$machine" --timeout 60 "$work/dos"
if ! grep -qx $'exit=0000\r' "$work/dos/REPORT.TXT"; then
  echo "$capture did not end normally:" >&2
  cat "$work/dos/REPORT.TXT" >&2
  exit 1
fi
python3 "$here/compare_frames.py" "$work/dos/FRAMES.BIN" "$work/host"

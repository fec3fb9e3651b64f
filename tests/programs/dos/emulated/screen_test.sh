#!/usr/bin/env bash
# What a person sees of a DOS program on an emulated PC: the cloud on the screen after a moment,
# then a key pressed on the emulated keyboard ends the program with exit code 0, back in text
# mode, the key left waiting (as REPORT.COM finds them).
#
#   screen_test.sh MACHINE COMDIR PROGRAM
#
# MACHINE is emulated-TYPE, as run_machine.sh takes it; COMDIR holds PROGRAM.COM and REPORT.COM.
# The screenshot stays in SCREENSHOT_DIR when that is set.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 emulated-TYPE COMDIR PROGRAM" >&2; exit 2; }
machine=$1 comdir=$2 program=$3
here=$(cd "$(dirname "$0")" && pwd)
# Long enough for the start-up and a few frames at the tests' cycles; the key a little later.
shot_millis=2500
key_millis=3000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$comdir/$program.COM" "$comdir/REPORT.COM" "$work/"
printf '@ECHO OFF\r\n%s\r\nREPORT > AFTER.TXT\r\n' "$program" >"$work/TEST.BAT"
shot=$work/screen.png
bash "$here/../run_machine.sh" "$machine" --timeout 30 --screenshot "$shot@$shot_millis" \
  --key-at "$key_millis" "$work"
[ -z "${SCREENSHOT_DIR:-}" ] || [ ! -f "$shot" ] || cp "$shot" "$SCREENSHOT_DIR/$program-$machine.png"

failures=0
if [ ! -f "$shot" ]; then
  echo "$program on $machine: the batch ended before the screenshot at $shot_millis ms"
  failures=$((failures + 1))
elif ! python3 "$here/screen_check.py" "$shot"; then
  failures=$((failures + 1))
fi
report=$(tr -d '\r' <"$work/AFTER.TXT")
for want in exit=0000 mode=03 key=3920; do
  if ! grep -qx "$want" <<<"$report"; then
    echo "$program on $machine: REPORT does not show $want"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -ne 0 ]; then
  echo "-- REPORT after the program:"
  echo "$report"
  exit 1
fi
echo "$program on $machine: the cloud drawn, a key ended it with exit code 0"

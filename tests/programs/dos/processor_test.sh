#!/usr/bin/env bash
# Whether a program runs to its end on a machine's processor or stops at an instruction the
# processor lacks, as TRAP6.COM reports it on an emulated one: "invalid opcode ..." on standard
# output and exit code 6.
#
#   processor_test.sh MACHINE PROGRAM.COM runs|stops
#
# MACHINE as run_machine.sh takes it. "runs" wants exit code 0 and no such line; "stops" wants
# both. The program must end by itself when it runs.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 MACHINE PROGRAM.COM runs|stops" >&2; exit 2; }
machine=$1 program=$2 want=$3
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$program" .COM)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
# The exit code through ERRORLEVEL, as the helpers that report it may need a newer processor.
{
  printf '@ECHO OFF\r\n%s > OUT.TXT\r\n' "$name"
  printf 'IF ERRORLEVEL 7 GOTO OTHER\r\nIF ERRORLEVEL 6 GOTO SIX\r\nIF ERRORLEVEL 1 GOTO OTHER\r\n'
  printf 'ECHO 0> EXIT.TXT\r\nGOTO END\r\n:SIX\r\nECHO 6> EXIT.TXT\r\nGOTO END\r\n'
  printf ':OTHER\r\nECHO other> EXIT.TXT\r\n:END\r\n'
} >"$work/TEST.BAT"
bash "$here/run_machine.sh" "$machine" --timeout 30 "$work"

exit_code=$(tr -d '\r\n' <"$work/EXIT.TXT")
stopped=$(tr -d '\r' <"$work/OUT.TXT" | grep '^invalid opcode ' || true)
case "$want" in
  runs) [ "$exit_code" = 0 ] && [ -z "$stopped" ] ;;
  stops) [ "$exit_code" = 6 ] && [ -n "$stopped" ] ;;
  *) echo "want runs or stops, not $want" >&2; exit 2 ;;
esac || {
  echo "$name on $machine: exit code $exit_code, wanted it to $want; it wrote:"
  cat "$work/OUT.TXT"
  exit 1
}
echo "$name on $machine ${want%s}s as expected${stopped:+: $stopped}"

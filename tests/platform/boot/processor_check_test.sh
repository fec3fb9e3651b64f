#!/usr/bin/env bash
# The boot sector's processor test, run under DOS on an emulated processor (PROCHECK.COM holds
# the same test), says what the processor is.
#
#   processor_check_test.sh CPUTYPE PROCHECK.COM "WHAT IT MUST SAY"
#
# DOS_EMULATOR_FOLDER and DOS_TRAP6_COM as run_machine.sh takes them.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 8086|80186|286|386 PROCHECK.COM TEXT" >&2; exit 2; }
cpu=$1 program=$2 wanted=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/PROCHECK.COM"
printf 'PROCHECK > RESULT.TXT\r\n' >"$work/TEST.BAT"
bash "$here/../../programs/dos/run_machine.sh" "emulated-$cpu" --timeout 30 "$work"
said=$(tr -d '\r' <"$work/RESULT.TXT")
[ "$said" = "$wanted" ] || { echo "FAIL: on an emulated $cpu the test says '$said', not '$wanted'"; exit 1; }
echo "ok: on an emulated $cpu the test says '$said'"

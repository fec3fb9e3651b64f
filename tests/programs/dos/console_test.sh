#!/usr/bin/env bash
# How a DOS program leaves the machine: exit code, video mode, keyboard buffer, the Ctrl-Break
# vector, the coprocessor's control word and what is on the screen, as REPORT.COM finds them
# right after the program ends.
#
#   console_test.sh [--machine MACHINE] COMDIR CASE   runs one case on its own machine
#   console_test.sh --list                            names the cases
#
# MACHINE is one run_machine.sh takes: dosbox (the default) or emulated-TYPE.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# name | batch lines before the program (";" between lines) | the program's command line |
# what REPORT must show, "key" "mode" "exit" "cw" "screen" ("-" where it does not matter, CW
# where it is the word the coprocessor check sets on this machine's processor;
# screen is the text rows, "/" between them, "" for a blank screen) | a file the program's
# output must be redirected to and equal, or "-".
cases=(
  "float48-key-waiting|KEYIN|DOTCLOUD|3920|03|0000|-||-"
  "x87-key-waiting|KEYIN|DOTCLD87|3920|03|0000|CW||-"
  "x87-key-waiting-87-Y|SET 87=Y;KEYIN|DOTCLD87|3920|03|0000|CW||-"
  "x87-key-waiting-87-y|SET 87=yes;KEYIN|DOTCLD87|3920|03|0000|CW||-"
  "float48-from-graphics-mode|SETMODE 13h;KEYIN|DOTCLOUD|3920|03|0000|-||-"
  "float48-ignores-87-N|SET 87=N;KEYIN|DOTCLOUD|3920|03|0000|037F||-"
  "float48-ctrl-break|BREAKIN 20|DOTCLOUD|none|03|00FF|-|^C|-"
  "x87-ctrl-break|BREAKIN 20|DOTCLD87|none|03|00FF|CW|^C|-"
  "x87-ctrl-break-keys-after|BREAKIN 20 3|DOTCLD87|none|03|00FF|CW|^C|-"
  "x87-87-N-graphics-mode|SETMODE 13h;SET 87=N;KEYIN|DOTCLD87 > OUT.TXT|3920|13|00FF|037F|-|Numeric co-processor required"
  "x87-87-n-text-40|SETMODE 1;SET 87=nope|DOTCLD87|none|01|00FF|037F|Numeric co-processor required|-"
)

machine=dosbox
if [ "${1:-}" = "--machine" ] && [ $# -ge 2 ]; then
  machine=$2
  shift 2
fi
# 1330h where the processor is older than the 80286 or the coprocessor is an 80287 (DOSBox-X
# gives its emulated 80286 one), 1332h with an 80387 (DOSBox, DOSBox-X's emulated 80386).
case "$machine" in
  emulated-8086 | emulated-80186 | emulated-286) checked_cw=1330 ;;
  *) checked_cw=1332 ;;
esac

if [ "${1:-}" = "--list" ]; then
  for c in "${cases[@]}"; do echo "${c%%|*}"; done
  exit 0
fi
[ $# -eq 2 ] || { echo "usage: $0 [--machine MACHINE] COMDIR CASE | --list" >&2; exit 2; }
comdir=$1 wanted=$2
line=
for c in "${cases[@]}"; do
  [ "${c%%|*}" = "$wanted" ] && line=$c
done
[ -n "$line" ] || { echo "no case named $wanted" >&2; exit 2; }
IFS='|' read -r name setup program key mode exit_code cw screen output <<<"$line"
[ "$cw" != CW ] || cw=$checked_cw

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$comdir"/{DOTCLOUD,DOTCLD87,KEYIN,REPORT,SETMODE,BREAKIN}.COM "$work/"
{
  # CLS sets mode 03h, so it comes before the case's own lines.
  printf '@ECHO OFF\r\nCLS\r\nREPORT > BEFORE.TXT\r\n'
  IFS=';' read -ra lines <<<"$setup"
  for l in "${lines[@]}"; do printf '%s\r\n' "$l"; done
  printf '%s\r\nREPORT > AFTER.TXT\r\n' "$program"
} >"$work/TEST.BAT"
bash "$here/run_machine.sh" "$machine" --timeout 30 "$work"

# The screen when the program started was blank; whatever it shows now is the program's.
tr -d '\r' <"$work/AFTER.TXT" >"$work/after"
tr -d '\r' <"$work/BEFORE.TXT" >"$work/before"
failures=0
expect() {
  local field=$1 want=$2 got
  got=$(sed -n "s/^$field=//p" "$work/after")
  if [ "$got" != "$want" ]; then
    echo "$name: $field is '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}
expect key "$key"
expect mode "$mode"
expect exit "$exit_code"
# Bit 6 of the control word is reserved: a real coprocessor, and DOSBox-X's, reads it as 1
# whatever was loaded, where DOSBox gives back what was loaded.
if [ "$cw" != "-" ]; then
  got=$(sed -n 's/^cw=//p' "$work/after")
  if [ -z "$got" ] || [ $((0x$got & ~0x40)) -ne $((0x$cw & ~0x40)) ]; then
    echo "$name: cw is '$got', expected '$cw' (bit 6 aside)"
    failures=$((failures + 1))
  fi
fi
expect break "$(sed -n 's/^break=//p' "$work/before")"
if [ "$screen" != "-" ]; then
  got=$(sed -n 's/^row=//p' "$work/after" | paste -sd/ -)
  if [ "$got" != "$screen" ]; then
    echo "$name: the screen shows '$got', expected '$screen'"
    failures=$((failures + 1))
  fi
fi
if [ "$output" != "-" ]; then
  if [ "$(cat "$work/OUT.TXT")" != "$output"$'\r' ]; then
    echo "$name: the program wrote '$(cat -A "$work/OUT.TXT")', expected '$output' and CR LF"
    failures=$((failures + 1))
  fi
fi
if [ "$failures" -ne 0 ]; then
  echo "-- REPORT after the program:"
  cat "$work/after"
  exit 1
fi
echo "$name: as expected"

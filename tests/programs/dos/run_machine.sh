#!/usr/bin/env bash
# Runs a DOS batch file on the machine a test names and returns when the batch has ended.
#
#   run_machine.sh MACHINE [--cycles N] [--timeout SECONDS] WORKDIR
#
# MACHINE is "dosbox" (Debian's DOSBox, dosbox_run.sh) or "emulated-TYPE", TYPE one of 8086,
# 80186, 286, 386: DOSBox-X built for WebAssembly, with that processor, through
# emulated/run_dos.js. There TRAP6.COM (DOS_TRAP6_COM, the path of the built helper) runs
# first, so that an instruction the processor lacks ends the program with exit code 6 and a line
# naming it, where the BIOS would return to it for ever. DOS_EMULATOR_FOLDER names the folder npm
# installed the emulator into.
#
# WORKDIR holds TEST.BAT and whatever it runs; the files the batch writes land there.
# Exit status: 0 when the batch ended, 124 when the timeout ended it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 dosbox|emulated-TYPE [--cycles N] [--timeout SECONDS] WORKDIR" >&2; exit 2; }
machine=$1
shift
case "$machine" in
  dosbox) exec bash "$here/dosbox_run.sh" "$@" ;;
  emulated-8086 | emulated-80186 | emulated-286 | emulated-386) ;;
  *) echo "unknown machine $machine" >&2; exit 2 ;;
esac
[ -f "${DOS_TRAP6_COM:-}" ] || { echo "DOS_TRAP6_COM does not name TRAP6.COM" >&2; exit 2; }
command -v node >/dev/null || { echo "node is not installed (apt-get install nodejs)" >&2; exit 2; }

# The emulator's own occasional fault (exit status 3) says nothing about the program: the same
# run starts again from the same files, as many times as it takes within reason.
attempts=8
for attempt in $(seq "$attempts"); do
  status=0
  node "$here/emulated/run_dos.js" --cputype "${machine#emulated-}" --first "$DOS_TRAP6_COM" "$@" ||
    status=$?
  [ "$status" -eq 3 ] || exit "$status"
  echo "the emulator failed on attempt $attempt of $attempts; starting it again" >&2
done
exit 3

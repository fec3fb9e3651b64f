#!/usr/bin/env bash
# DOTCLOUD.COM must run on a 386 without a coprocessor, where any x87 instruction hangs or
# faults: its code holds none. The code is disassembled from the linked ELF, whose .text is
# exactly the code of the .COM (the tables after it would decode as anything). DOTCLD87's ELF is
# checked the other way round, so a scan that stops finding x87 instructions fails too.
#
#   x87_free_test.sh DOTCLOUD.elf DOTCLD87.elf
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FLOAT48_ELF X87_ELF" >&2; exit 2; }

# x87 instructions are the D8h-DFh escapes, which objdump names f..., and FWAIT (9Bh), which it
# names fwait, or wait when a prefix makes it stand alone.
x87_instructions() {
  objdump -d -m i8086 --no-show-raw-insn -j .text "$1" |
    grep -E $'^[[:space:]]*[0-9a-f]+:\t(f[a-z0-9]*|wait)([[:space:]]|$)' || true
}

found=$(x87_instructions "$1")
if [ -n "$found" ]; then
  echo "$(basename "$1") holds x87 instructions:"
  echo "$found" | head -20
  exit 1
fi
if [ -z "$(x87_instructions "$2")" ]; then
  echo "no x87 instruction found in $(basename "$2"): the scan does not see them"
  exit 1
fi
echo "$(basename "$1"): no x87 instruction in $(objdump -d -m i8086 -j .text "$1" | grep -c $':\t') instructions"

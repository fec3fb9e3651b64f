#!/usr/bin/env bash
# The software-float build's core must not use floating-point hardware: no x87 instruction and
# no SSE register anywhere in its object code.
#   no_floating_point_check.sh LIBRARY...
set -euo pipefail
found=0
for library in "$@"; do
  # x87 mnemonics all start with f (fld, fstp, fadd, fistp, fnstcw, ...); SSE arithmetic needs
  # an %xmm register.
  if objdump -d --no-show-raw-insn "$library" |
    grep -E $'^\\s+[0-9a-f]+:\t(f[a-z0-9]+\\b|.*%xmm)' >"${TMPDIR:-/tmp}/fp-$$.txt"; then
    echo "FAIL: floating-point instructions in $library:"
    head -5 "${TMPDIR:-/tmp}/fp-$$.txt"
    found=1
  fi
  rm -f "${TMPDIR:-/tmp}/fp-$$.txt"
done
[ "$found" -eq 0 ] && echo "ok: no floating point in $*"
exit "$found"

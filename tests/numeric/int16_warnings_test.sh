#!/usr/bin/env bash
# The core compiled for a processor whose int is 16 bits wide (MSP430, as clang knows it), with
# every conversion and overflow warning an error: a result cut to 16 bits, a constant that
# overflows int, a builtin that takes an unsigned int where 32 bits were meant.
#   int16_warnings_test.sh CLANGXX SOURCE_DIR FILE...
set -euo pipefail
clang=$1 root=$2
shift 2
status=0
for file in "$@"; do
  if ! "$clang" --target=msp430 -ffreestanding -fno-exceptions -fno-rtti -std=c++20 -Os \
    -Wall -Wextra -Wconversion -Winteger-overflow -Werror -fsyntax-only -DDOTCLOUD_X87_CALLS -I "$root" \
    "$root/$file"; then
    echo "FAIL: $file with a 16-bit int" >&2
    status=1
  fi
done
exit $status

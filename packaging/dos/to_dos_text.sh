#!/usr/bin/env bash
# Turns a UTF-8 text with LF line ends into a DOS text: code page 437 and CR LF. A character
# that code page 437 lacks fails the conversion rather than turning into something else.
#   to_dos_text.sh IN OUT
set -euo pipefail
iconv -f UTF-8 -t CP437 "$1" | sed 's/$/\r/' >"$2.part"
mv "$2.part" "$2"

#!/usr/bin/env python3
"""Finds the instructions of a linked DOS program that an 80186 with an 8087 lacks.

    opcode_scan.py PROGRAM.elf          fails, listing them, when there are any
    opcode_scan.py --expect-some PROGRAM.elf
                                        fails when there are none (the 386 build, so that a
                                        scan that stops seeing them fails too)

The code is disassembled from the ELF's .text, which is exactly the code of the .COM. Looked
for: the 0Fh opcodes (every 286 system instruction and 386 addition), the operand-size,
address-size, FS and GS prefixes (66h, 67h, 64h, 65h), ARPL (63h), and the coprocessor forms
only an 80287 or 80387 has (FNSTSW AX, FSETPM, FSIN, FCOS, FSINCOS, FPREM1, FUCOM and its
popping forms).
"""

import re
import subprocess
import sys

PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3, 0x64, 0x65, 0x66, 0x67, 0x9B}
LATER_PREFIXES = {0x64: "FS prefix", 0x65: "GS prefix", 0x66: "operand-size prefix",
                  0x67: "address-size prefix"}
LATER_X87 = {
    (0xDF, 0xE0): "FNSTSW AX",
    (0xDB, 0xE4): "FSETPM",
    (0xD9, 0xFE): "FSIN",
    (0xD9, 0xFF): "FCOS",
    (0xD9, 0xFB): "FSINCOS",
    (0xD9, 0xF5): "FPREM1",
    (0xDA, 0xE9): "FUCOMPP",
}


def why_later(code):
    """The reason an instruction's bytes need a later processor, or None."""
    i = 0
    while i < len(code) and code[i] in PREFIXES:
        if code[i] in LATER_PREFIXES:
            return LATER_PREFIXES[code[i]]
        i += 1
    if i >= len(code):
        return None
    opcode = code[i]
    if opcode == 0x0F:
        return "0Fh opcode"
    if opcode == 0x63:
        return "ARPL"
    if i + 1 < len(code):
        pair = (opcode, code[i + 1])
        if pair in LATER_X87:
            return LATER_X87[pair]
        if opcode == 0xDD and 0xE0 <= code[i + 1] <= 0xEF:
            return "FUCOM"
    return None


LINE = re.compile(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$")


def instructions(elf):
    listing = subprocess.run(
        ["objdump", "-d", "-m", "i8086", "--insn-width=16", "-j", ".text", elf],
        check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = LINE.match(line)
        if match:
            yield match.group(1), bytes(int(b, 16) for b in match.group(2).split()), \
                match.group(3).strip()


def main(argv):
    expect_some = argv[1:2] == ["--expect-some"]
    paths = argv[2:] if expect_some else argv[1:]
    if len(paths) != 1:
        sys.stderr.write(__doc__)
        return 2
    elf = paths[0]
    total = 0
    found = []
    for address, code, text in instructions(elf):
        total += 1
        reason = why_later(code)
        if reason:
            found.append("%s: %s  %s (%s)" % (address, code.hex(" "), text, reason))
    if total == 0:
        print("%s: no instructions found in .text" % elf)
        return 1
    if expect_some:
        if not found:
            print("%s: no instruction an 80186 lacks found: the scan does not see them" % elf)
            return 1
        print("%s: %d of %d instructions need a later processor, as expected" %
              (elf, len(found), total))
        return 0
    if found:
        print("%s: %d of %d instructions need a later processor than the 80186:" %
              (elf, len(found), total))
        print("\n".join(found[:40]))
        return 1
    print("%s: all %d instructions run on an 80186 with an 8087" % (elf, total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Translates the MSP430 assembly that clang writes for 16-bit C++ into 80186 assembly for nasm.

clang's MSP430 back end has what the 80186 build needs (a 16-bit int, 16-bit pointers, a small
set of two-operand instructions), and its output maps closely onto the 80186's. The translation
works one instruction at a time, with two passes over the whole file first:

- a flag liveness pass, so that the x86 flags are made to equal the MSP430 status bits only where
  a later instruction reads them, and instructions that keep the MSP430 flags but change the x86
  ones are wrapped in PUSHF/POPF only where flags are live across them;
- a carry polarity track: after a subtraction or compare the x86 carry is the borrow, the
  inverse of the MSP430 carry. Within a block the translator remembers which sense the carry has
  and reads it accordingly; at every block boundary where the carry is live it is made the
  MSP430 sense (CMC).

What the translation knows of each MSP430 instruction (the flags it writes, those its 80186 form
keeps right, the flags it reads, the carry's sense after it, its 80186 form) is one row of
INSTRUCTIONS.

Registers (REGISTER_HOMES, MEMORY_REGISTERS): r1 is SP, r4 is BP, r12-r15 are DX, CX, SI, DI
(the argument and result registers of the calling convention), the rest are words in memory
(the runtime's R5..R11, read from its list in platform/i186/registers.asm). AX and BX are the translator's own scratch. A flag read the translation
cannot reproduce is an error, never a silent guess. Calls of the routines in IN_LINE_ROUTINES
become the routines' own bodies.

The translation is a pass in modules, each a step of a compiler: parsing (the statements),
flag_analysis (the flags read where, and the runs of shifts that can merge), allocation (the
registers' homes), selection (the 80186 instructions of each MSP430 one, from the one table in
instructions), emission (the lines written out) and directives (sections and data).

Usage: msp430_to_186.py INPUT.s OUTPUT.asm
"""

import os
import re
import sys

from allocation import give_base_pointer
from directives import SECTION_ATTRIBUTES, Output, translate_directive
from emission import Emitter
from flag_analysis import analyse_flags, check_faithful, drop_repeated_tests, merge_shift_runs
from parsing import TranslationError, parse, symbol, symbols_in
from repository import repository_path
from selection import fold_arguments, translate_instruction


def translate_label(em, out, line):
    if out.section is None:
        return
    # At a block boundary the carry is always in MSP430 sense.
    if em.inverted and "C" in line.live_in:
        em.emit("cmc")
    em.inverted = False
    out.defined.add(symbol(line.name))
    em.label(line.name)


def note_symbols(out, line):
    """The symbols an instruction's operands refer to."""
    for operand in line.operands:
        body = operand.lstrip("#&@")
        body = re.sub(r"\(r\d+\)$", "", body)
        if not re.fullmatch(r"r\d+", body):
            out.referenced.update(symbols_in(body))


def assemble_file(em, out):
    """The nasm file: its includes, globals and externs, the lines, then the common symbols."""
    lines = ["bits 16", "cpu 186"]
    for include in sorted(em.includes):
        lines.append('%%include "%s"' % repository_path(include))
    for name in sorted(set(out.globals_)):
        lines.append("global " + name)
    for text_line in em.out:
        out.referenced.update(re.findall(r"\$__(?:R\d+|status_inverted|status)\b", text_line))
    for name in sorted(out.referenced - out.defined):
        lines.append("extern " + name)
    lines.extend(em.out)
    if out.bss_symbols:
        lines.append("section .bss " + SECTION_ATTRIBUTES[".bss"])
        for name, size, align in out.bss_symbols:
            if align > 1:
                lines.append("\talign %d, resb 1" % align)
            lines.append("%s:\tresb %d" % (name, size))
    return "\n".join(lines) + "\n"


def translate(text):
    lines = parse(text)
    give_base_pointer(lines)
    analyse_flags(lines)
    lines = drop_repeated_tests(merge_shift_runs(lines))
    fold_arguments(lines)
    em = Emitter()
    out = Output()
    for line in lines:
        if line.kind == "label":
            translate_label(em, out, line)
        elif line.kind == "directive":
            translate_directive(em, out, line)
        else:
            if out.section != ".text":
                raise TranslationError("an instruction outside the code: " + line.source.strip())
            em.out.append("\t; " + line.source.strip())
            note_symbols(out, line)
            check_faithful(line)
            translate_instruction(em, line)
    return assemble_file(em, out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: msp430_to_186.py INPUT.s OUTPUT.asm\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            text = f.read()
        result = translate(text)
    except (OSError, TranslationError) as error:
        sys.stderr.write("msp430_to_186: %s: %s\n" % (argv[1], error))
        return 1
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

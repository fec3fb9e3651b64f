#!/usr/bin/env python3
"""The 80186 routines that stand for numeric/ functions (numeric/i186/unscaled_products.asm,
numeric/i186/position_estimate.asm), called and as the translator writes them in place of a
call, against the C++ forms they replace, all run on the 80186.

The C++ forms are compiled for the MSP430 and translated as the programs are. A harness calls
each routine and its C++ form with the same operands and counts the cases where the result in DX
(and CX, for a 32-bit one) differs: first every combination of each
operand's edge values (the ends of the ranges, the values beside a rounding step's boundary),
then a large set of pseudo-random operands across each operand's range. DOSBox runs it.

    numeric_routines_test.py REPOSITORY_ROOT
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dos_harness  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "to186"))
import selection  # noqa: E402

RANDOM_CASES = 30000
FACTORS = [0, 1, -1, 1023, -1023, 1024, -1024]
VALUES = [0, 1, -1, 1023, -1023, 1024, -1024, 1025, -1025, 2047, -2049, 32767, -32767, -32768]
# Multipliers that put the fraction of coordinate 1 or -1 on each side of the margins, make it
# an exact half, or are the ends of 32 bits.
MARGIN = (1 << 19) + (1 << 12)
MULTIPLIERS = [0, 1, -1, 1 << 27, -(1 << 27), 1 << 28, (1 << 27) + 1, (1 << 27) - 1,
               ((1 << 31) + MARGIN) // 16, ((1 << 31) + MARGIN) // 16 - 1,
               ((1 << 31) - MARGIN) // 16, ((1 << 31) - MARGIN) // 16 + 1,
               0x7FFFFFFF, -0x80000000, 0x12345678, -0x0ABCDEF1]
COORDINATES = [0, 1, -1, 2, 3, 174, -174, 32767, -32768]
CENTRES = [160, 100, 0, -1, 32767]


class Operand:
    """One operand: the registers it goes in (low word first), its edge values, and how a
    random value is drawn: "word" any 16 bits, "factor" -1024..1024, "long" any 32 bits."""

    def __init__(self, registers, edges, draw):
        self.registers = registers
        self.edges = edges
        self.draw = draw


UNSCALED = [Operand(["dx"], FACTORS, "factor"), Operand(["cx"], VALUES, "word"),
            Operand(["si"], FACTORS, "factor"), Operand(["di"], VALUES, "word")]
# routine, its C++ form's declaration, the call of that form, operands, whether the result is
# 32 bits (its high half in CX).
FORMS = [
    ("UnscaledSum", "int16_t %s(int16_t a, int16_t x, int16_t b, int16_t y)",
     "unscaled_products::SumOfProducts(a, x, b, y)", UNSCALED, False),
    ("UnscaledDifference", "int16_t %s(int16_t a, int16_t x, int16_t b, int16_t y)",
     "unscaled_products::DifferenceOfProducts(a, x, b, y)", UNSCALED, False),
    ("EstimatePosition", "uint32_t %s(int32_t m, int16_t c, int16_t k)",
     "position_estimate::EstimatePortablyAsOne(m, c, k)",
     [Operand(["dx", "cx"], MULTIPLIERS, "long"), Operand(["si"], COORDINATES, "word"),
      Operand(["di"], CENTRES, "word")], True),
]
# Each routine is checked called, and as the translator writes it in place of a call (its
# macro, with no return address on the stack), here wrapped in a routine of the harness; one
# whose macro can also name its operands, again with each operand a memory word and with each
# the argument register it would be in.
IN_LINE = re.compile(r"(?:OfMemory|OfRegisters)?InLine$")
NAMED = ["OfMemoryInLine", "OfRegistersInLine"]
ROUTINES = [(form[0] + suffix,) + form[1:] for form in FORMS for suffix in
            ["", "InLine"] + (NAMED if form[0] in selection.WITH_OPERANDS else [])]
# Each routine's results: cases checked (two words), cases that differ, then the first that
# does: its four operand words, the routine's DX and second result word, the C++ form's.
OPERAND_WORDS = 4
RESULT_WORDS = 3 + OPERAND_WORDS + 4
SENTINEL = 0x5A5A

WRAPPER = """#include "numeric/position_estimate.h"
#include "numeric/unscaled_products.h"
"""


def translated_forms(root, work):
    """The C++ forms, as extern "C" functions, compiled and translated as the programs are."""
    source = os.path.join(work, "portable.cpp")
    with open(source, "w") as f:
        f.write(WRAPPER)
        for name, declaration, call, _, _ in FORMS:
            f.write('extern "C" %s {\n  return %s;\n}\n' % (declaration % ("Portable" + name),
                                                           call))
    subprocess.run(["clang++", "--target=msp430", "-Os", "-ffreestanding", "-fno-exceptions",
                    "-fno-rtti", "-std=c++20", "-I", root, "-S", "-o", "portable.s", source],
                   cwd=work, check=True)
    subprocess.run([sys.executable, os.path.join(root, "tools", "to186", "msp430_to_186.py"),
                    "portable.s", "portable.asm"], cwd=work, check=True)
    return os.path.join(work, "portable.asm")


def call_lines(routine, wide):
    """The call, and the result's second word at result: its high half, or the sentinel."""
    lines = ["\tmov word [result], %d" % SENTINEL]
    lines += ["\tmov dx, [operands]", "\tmov cx, [operands + 2]", "\tmov si, [operands + 4]",
              "\tmov di, [operands + 6]", "\tcall %s" % routine]
    if wide:
        lines.append("\tmov [result], cx")
    return lines


def check_lines(index, routine, wide):
    """check_N: calls the routine and its C++ form on the words at operands; notes a case."""
    base = "results + %d" % (index * RESULT_WORDS * 2)
    return (["check_%d:" % index] + call_lines(routine, wide) +
            ["\tmov [got], dx", "\tmov ax, [result]", "\tmov [got + 2], ax"] +
            call_lines("Portable" + IN_LINE.sub("", routine), wide) +
            ["\tadd word [%s], 1" % base, "\tadc word [%s + 2], 0" % base,
             "\tmov ax, [result]", "\tcmp dx, [got]", "\tjne .differs", "\tcmp ax, [got + 2]",
             "\tje .same",
             ".differs:", "\tinc word [%s + 4]" % base, "\tcmp word [%s + 4], 1" % base,
             "\tjne .same",
             "\tmov [%s + 18], dx" % base, "\tmov [%s + 20], ax" % base,
             "\tmov si, operands", "\tlea di, [%s + 6]" % base, "\tmov cx, 6",
             ".copy:", "\tmov ax, [si]", "\tmov [di], ax", "\tadd si, 2", "\tadd di, 2",
             "\tloop .copy",
             ".same:", "\tret"])


def in_line_wrapper(routine):
    """The translator's in-line form of ROUTINE as a routine: its return address is set aside
    first, so that the stack is as the macro finds it in translated code."""
    name = IN_LINE.sub("", routine)
    macro, include = selection.IN_LINE_ROUTINES[name]
    named, registers = selection.WITH_OPERANDS.get(name, (None, []))
    if routine.endswith("OfMemoryInLine"):
        macro = "%s %s" % (named, ", ".join("word [operands + %d]" % (2 * k)
                                            for k in range(len(registers))))
    elif routine.endswith("OfRegistersInLine"):
        # The argument registers themselves, as where the call's arguments were not loaded
        # just before it.
        macro = "%s %s" % (named, ", ".join(["dx", "cx", "si", "di"][:len(registers)]))
    return ["%%include \"%s\"" % include, "%s:" % routine, "\tpop word [return_address]",
            "\t" + macro, "\tpush word [return_address]", "\tret"]


def word_places(operands):
    """The offset within operands of each register's word."""
    order = {"dx": 0, "cx": 2, "si": 4, "di": 6}
    return [[order[r] for r in operand.registers] for operand in operands]


def edge_loops(index, operands):
    """Nested loops over every combination of the operands' edge values, each time calling
    check_INDEX."""
    out = []
    places = word_places(operands)
    for k, operand in enumerate(operands):
        out += ["\tmov word [edge_%d_%d], 0" % (index, k), ".edges_%d_%d:" % (index, k)]
        for w, place in enumerate(places[k]):
            out += ["\tmov bx, [edge_%d_%d]" % (index, k),
                    "\tmov ax, [edges_%d_%d + bx + %d]" % (index, k, 2 * w),
                    "\tmov [operands + %d], ax" % place]
    out.append("\tcall check_%d" % index)
    for k in reversed(range(len(operands))):
        width = 2 * len(operands[k].registers)
        out += ["\tadd word [edge_%d_%d], %d" % (index, k, width),
                "\tcmp word [edge_%d_%d], %d" % (index, k, width * len(operands[k].edges)),
                "\tjb .edges_%d_%d" % (index, k)]
    return out


def random_loop(index, operands):
    out = ["\tmov word [count], %d" % RANDOM_CASES, ".random_%d:" % index]
    for operand, places in zip(operands, word_places(operands)):
        for place in places:
            out.append("\tcall next_random")
            if operand.draw == "factor":
                out += ["\txor dx, dx", "\tmov cx, 2049", "\tdiv cx", "\tsub dx, 1024",
                        "\tmov ax, dx"]
            out.append("\tmov [operands + %d], ax" % place)
    out += ["\tcall check_%d" % index, "\tdec word [count]", "\tjnz .random_%d" % index]
    return out


def edge_tables(index, operands):
    out = []
    for k, operand in enumerate(operands):
        words = []
        for value in operand.edges:
            words += [(value >> (16 * w)) & 0xFFFF for w in range(len(operand.registers))]
        out += ["edges_%d_%d: dw %s" % (index, k, ", ".join(str(w) for w in words)),
                "edge_%d_%d: dw 0" % (index, k)]
    return out


def harness_source():
    out = ["bits 16", "cpu 186", "global DosMain",
           "extern " + ", ".join(f[0] for f in FORMS),
           "extern " + ", ".join("Portable" + f[0] for f in FORMS),
           "section .text progbits alloc exec nowrite align=2",
           "next_random:", "\tmov ax, [state]", "\tmov bx, ax", "\tshl bx, 7", "\txor ax, bx",
           "\tmov bx, ax", "\tshr bx, 9", "\txor ax, bx", "\tmov bx, ax", "\tshl bx, 8",
           "\txor ax, bx", "\tmov [state], ax", "\tret"]
    for routine in ROUTINES:
        if IN_LINE.search(routine[0]):
            out += in_line_wrapper(routine[0])
    for i, (routine, _, _, _, wide) in enumerate(ROUTINES):
        out += check_lines(i, routine, wide)
    out.append("DosMain:")
    for i, (_, _, _, operands, _) in enumerate(ROUTINES):
        out += ["\tmov word [operands + %d], 0" % (2 * w) for w in range(OPERAND_WORDS)]
        out += edge_loops(i, operands) + random_loop(i, operands)
    out += dos_harness.write_results_and_exit(len(ROUTINES) * RESULT_WORDS * 2)
    out += ["section .data progbits alloc noexec write align=2", "state: dw 0xACE1"]
    for i, (_, _, _, operands, _) in enumerate(ROUTINES):
        out += edge_tables(i, operands)
    # got follows operands: a differing case's six words are copied as one.
    out += ["section .bss nobits alloc noexec write align=2", "operands: resw %d" % OPERAND_WORDS,
            "got: resw 2", "result: resw 1", "count: resw 1", "return_address: resw 1"]
    return "\n".join(out) + "\n"


def signed(word):
    return word - 0x10000 if word & 0x8000 else word


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        portable = translated_forms(root, work)
        with open(os.path.join(work, "harness.asm"), "w") as f:
            f.write(harness_source())
        sources = [("harness", "harness.asm"), ("portable", portable)]
        for name in ["unscaled_products", "position_estimate", "wide_arithmetic"]:
            sources.append((name, os.path.join(root, "numeric", "i186", name + ".asm")))
        got = dos_harness.run(root, work, sources,
                              ["com_start", "registers", "multiply", "divide", "shift"])
    failures = 0
    for i, (routine, _, call, operands, _) in enumerate(ROUTINES):
        row = got[i * RESULT_WORDS:(i + 1) * RESULT_WORDS]
        expected = RANDOM_CASES
        edge_cases = 1
        for operand in operands:
            edge_cases *= len(operand.edges)
        expected += edge_cases
        checked = row[0] | row[1] << 16
        if checked != expected:
            failures += 1
            print("FAIL %s: %d cases checked, expected %d" % (routine, checked, expected))
        if row[2]:
            failures += 1
            print("FAIL %s: differs from %s in %d cases, first with DX, CX, SI, DI = %s: "
                  "DX %d and CX %d, expected %d and %d" % (
                      routine, call, row[2], ", ".join("%04X" % w for w in row[3:7]),
                      signed(row[7]), signed(row[8]), signed(row[9]), signed(row[10])))
        else:
            print("%s equals %s in %d cases" % (routine, call, checked))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""The 80186 routines for the rotation's unscaled sums (numeric/i186/unscaled_products.asm)
against the C++ forms they stand for (numeric/unscaled_products.h), both run on the 80186.

The C++ is compiled for the MSP430 and translated as the programs are; a harness calls each
routine and its C++ form with the same operands and counts where they differ: every pair of
edge factors (0, +-1, +-1023, +-1024) with every pair of edge values (0, +-1, the multiples of
1024 and their neighbours, the 16-bit ends), then a large set of pseudo-random factors within
-1024..1024 and values across all 16 bits. DOSBox runs it.

    unscaled_products_test.py REPOSITORY_ROOT
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dos_harness  # noqa: E402

ROUTINES = [("UnscaledSum", "SumOfProducts"), ("UnscaledDifference", "DifferenceOfProducts")]
EDGE_FACTORS = [0, 1, -1, 1023, -1023, 1024, -1024]
EDGE_VALUES = [0, 1, -1, 1023, -1023, 1024, -1024, 1025, -1025, 2047, -2049, 32767, -32767,
               -32768]
RANDOM_CASES = 40000
# Each routine's results: cases checked (low, high word), cases that differ, and the first that
# does: its four operands, the routine's result and the C++ form's.
RESULT_WORDS = 9

WRAPPER = """#include "numeric/unscaled_products.h"
%s
"""
WRAPPED = """extern "C" int16_t Portable%(routine)s(int16_t a, int16_t x, int16_t b, int16_t y) {
  return unscaled_products::%(form)s(a, x, b, y);
}"""


def translated_wrapper(root, work):
    """The C++ forms, as extern "C" functions, compiled and translated as the programs are."""
    source = os.path.join(work, "portable.cpp")
    with open(source, "w") as f:
        f.write(WRAPPER % "\n".join(WRAPPED % {"routine": r, "form": f_} for r, f_ in ROUTINES))
    subprocess.run(["clang++", "--target=msp430", "-Os", "-ffreestanding", "-fno-exceptions",
                    "-fno-rtti", "-std=c++20", "-I", root, "-S", "-o", "portable.s", source],
                   cwd=work, check=True)
    subprocess.run([sys.executable, os.path.join(root, "tools", "to186", "msp430_to_186.py"),
                    "portable.s", "portable.asm"], cwd=work, check=True)
    return os.path.join(work, "portable.asm")


def words_line(label, values):
    return "%s: dw %s" % (label, ", ".join(str(v & 0xFFFF) for v in values))


def check_block(routine, index):
    """Calls ROUTINE and its C++ form on the operands at operands; notes a difference."""
    base = "results + %d" % (index * RESULT_WORDS * 2)
    return [
        "\tcall load_operands", "\tcall %s" % routine, "\tmov [got], dx",
        "\tcall load_operands", "\tcall Portable%s" % routine,
        "\tadd word [%s], 1" % base, "\tadc word [%s + 2], 0" % base,
        "\tcmp dx, [got]", "\tje .same%d" % index,
        "\tinc word [%s + 4]" % base, "\tcmp word [%s + 4], 1" % base,
        "\tjne .same%d" % index,
        "\tmov [%s + 16], dx" % base, "\tmov ax, [got]", "\tmov [%s + 14], ax" % base,
        "\tmov si, operands", "\tlea di, [%s + 6]" % base, "\tmov cx, 4",
        ".copy%d:" % index, "\tmov ax, [si]", "\tmov [di], ax", "\tadd si, 2", "\tadd di, 2",
        "\tloop .copy%d" % index,
        ".same%d:" % index,
    ]


def harness_source():
    checks = []
    for i, (routine, _) in enumerate(ROUTINES):
        checks += check_block(routine, i)
    out = ["bits 16", "cpu 186", "global DosMain",
           "extern " + ", ".join(r for r, _ in ROUTINES),
           "extern " + ", ".join("Portable" + r for r, _ in ROUTINES),
           "section .text progbits alloc exec nowrite align=2",
           "check_all:"] + checks + [
           "\tret",
           "load_operands:", "\tmov dx, [operands]", "\tmov cx, [operands + 2]",
           "\tmov si, [operands + 4]", "\tmov di, [operands + 6]", "\tret",
           "next_random:", "\tmov ax, [state]", "\tmov bx, ax", "\tshl bx, 7", "\txor ax, bx",
           "\tmov bx, ax", "\tshr bx, 9", "\txor ax, bx", "\tmov bx, ax", "\tshl bx, 8",
           "\txor ax, bx", "\tmov [state], ax", "\tret",
           "DosMain:",
           # The edge cases: four nested loops over the two tables.
           "\tmov word [ia], 0",
           ".a:", "\tmov word [ix], 0",
           ".x:", "\tmov word [ib], 0",
           ".b:", "\tmov word [iy], 0",
           ".y:"]
    out += ["\tmov bx, [ia]", "\tmov ax, [factors + bx]", "\tmov [operands], ax",
            "\tmov bx, [ix]", "\tmov ax, [values + bx]", "\tmov [operands + 2], ax",
            "\tmov bx, [ib]", "\tmov ax, [factors + bx]", "\tmov [operands + 4], ax",
            "\tmov bx, [iy]", "\tmov ax, [values + bx]", "\tmov [operands + 6], ax",
            "\tcall check_all"]
    for index, table, count in [("iy", "values", len(EDGE_VALUES)),
                                ("ib", "factors", len(EDGE_FACTORS)),
                                ("ix", "values", len(EDGE_VALUES)),
                                ("ia", "factors", len(EDGE_FACTORS))]:
        label = {"iy": ".y", "ib": ".b", "ix": ".x", "ia": ".a"}[index]
        out += ["\tadd word [%s], 2" % index, "\tcmp word [%s], %d" % (index, 2 * count),
                "\tjb %s" % label]
    # The random cases: a 16-bit xorshift for each operand, factors reduced to -1024..1024.
    out += ["\tmov word [count], %d" % RANDOM_CASES,
            ".random:",
            "\tcall next_random", "\txor dx, dx", "\tmov cx, 2049", "\tdiv cx",
            "\tsub dx, 1024", "\tmov [operands], dx",
            "\tcall next_random", "\tmov [operands + 2], ax",
            "\tcall next_random", "\txor dx, dx", "\tmov cx, 2049", "\tdiv cx",
            "\tsub dx, 1024", "\tmov [operands + 4], dx",
            "\tcall next_random", "\tmov [operands + 6], ax",
            "\tcall check_all",
            "\tdec word [count]", "\tjnz .random"]
    out += ["section .data progbits alloc noexec write align=2",
            words_line("factors", EDGE_FACTORS), words_line("values", EDGE_VALUES),
            "state: dw 0xACE1",
            "section .bss nobits alloc noexec write align=2",
            "operands: resw 4", "got: resw 1", "ia: resw 1", "ix: resw 1", "ib: resw 1",
            "iy: resw 1", "count: resw 1",
            "section .text progbits alloc exec nowrite align=2"]
    out += dos_harness.write_results_and_exit(len(ROUTINES) * RESULT_WORDS * 2)
    return "\n".join(out) + "\n"


def signed(word):
    return word - 0x10000 if word & 0x8000 else word


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        portable = translated_wrapper(root, work)
        with open(os.path.join(work, "harness.asm"), "w") as f:
            f.write(harness_source())
        routines = os.path.join(root, "numeric", "i186", "unscaled_products.asm")
        got = dos_harness.run(root, work, [("harness", "harness.asm"), ("routines", routines),
                                           ("portable", portable)],
                              ["com_start", "registers", "multiply", "divide", "shift"])
    expected_cases = len(EDGE_FACTORS) ** 2 * len(EDGE_VALUES) ** 2 + RANDOM_CASES
    failures = 0
    for i, (routine, form) in enumerate(ROUTINES):
        row = got[i * RESULT_WORDS:(i + 1) * RESULT_WORDS]
        checked = row[0] | row[1] << 16
        if checked != expected_cases:
            failures += 1
            print("FAIL %s: %d cases checked, expected %d" % (routine, checked, expected_cases))
        if row[2]:
            failures += 1
            a, x, b, y = (signed(w) for w in row[3:7])
            print("FAIL %s: differs from %s in %d cases, first a=%d x=%d b=%d y=%d: %d, "
                  "expected %d" % (routine, form, row[2], a, x, b, y, signed(row[7]),
                                   signed(row[8])))
    if failures:
        return 1
    print("each routine equals its C++ form in %d cases" % expected_cases)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

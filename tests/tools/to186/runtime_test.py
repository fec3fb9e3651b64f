#!/usr/bin/env python3
"""The 80186 runtime's arithmetic helpers against Python's integers, run in DOSBox.

A table of calls, each with its operands where the MSP430 ABI puts them (and the helper's own
forms of the Float48 build's wide steps), chosen for every path a helper has: the fast forms
for narrow operands and the general ones, each sign, whole-word shift counts and the bits
beyond. The harness also checks that each call keeps BP and r5-r10.

    runtime_test.py REPOSITORY_ROOT
"""

import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dos_harness  # noqa: E402

M16, M32, M64 = (1 << 16) - 1, (1 << 32) - 1, (1 << 64) - 1
OUTPUTS = ["dx", "cx", "si", "di"]
KEPT = {"bp": 0xB00B, "[__R5]": 0x5005, "[__R6]": 0x6006, "[__R7]": 0x7007, "[__R8]": 0x8008,
        "[__R9]": 0x9009, "[__R10]": 0xA00A}


def words(value, count):
    return [(value >> (16 * k)) & M16 for k in range(count)]


def truncating(a, b):
    q = abs(a) // abs(b)
    q = -q if (a < 0) != (b < 0) else q
    return q, a - q * b


def pair16(a, b):
    return {"dx": a & M16, "cx": b & M16}


def pair32(a, b):
    dx, cx = words(a & M32, 2)
    si, di = words(b & M32, 2)
    return {"dx": dx, "cx": cx, "si": si, "di": di}


def pair64(a, b):
    registers = dict(zip(["[__R8]", "[__R9]", "[__R10]", "[__R11]"], words(a & M64, 4)))
    registers.update(zip(OUTPUTS, words(b & M64, 4)))
    return registers


def shift32(value, count):
    dx, cx = words(value & M32, 2)
    return {"dx": dx, "cx": cx, "si": count}


def shift64(value):
    return dict(zip(OUTPUTS, words(value & M64, 4)))


def signed(value, bits):
    value &= (1 << bits) - 1
    return value - (1 << bits) if value >> (bits - 1) else value


# routine, registers, stack words (pushed last first), result width in words, result.
CASES = []


def case(routine, registers, result, width, stack=()):
    CASES.append((routine, registers, list(stack), width, result))


for a, b in [(7, -3), (0x1234, 0x5678), (-1, -1)]:
    case("__mspabi_mpyi", pair16(a, b), a * b, 1)
# The translator's form of a multiply by a constant it knows CX holds, each wrapped in a
# routine of the harness.
BY_CONSTANT = [320, -3, 0x8001]
for a, b in [(7, 320), (-1, 320), (0x1234, -3), (0x7FFF, 0x8001)]:
    case("multiply_by_%d" % BY_CONSTANT.index(b), pair16(a, b), a * b, 1)
for a, b in [(-300, 1024), (1024, 32767), (0x12345678, 0x9ABCDEF0), (-1, 0x10000),
             (0x8000, -1), (-70000, 3)]:
    case("__mspabi_mpyl", pair32(a, b), a * b, 2)
for a, b in [(0x123456789ABCDEF0, 0x0FEDCBA987654321), (0x0000FFFF0000FFFF, 0xFFFF0000FFFF0000),
             (0xFFFFFFFF, 0xFFFFFFFF), (3, 0)]:
    case("__mspabi_mpyll", pair64(a, b), a * b, 4)
for a, b in [(50000, 7), (0xFFFF, 0xFFFF)]:
    case("__mspabi_divu", pair16(a, b), a // b, 1)
    case("__mspabi_remu", pair16(a, b), a % b, 1)
for a, b in [(-7, 2), (7, -2), (-32768, 3)]:
    case("__mspabi_divi", pair16(a, b), truncating(a, b)[0], 1)
    case("__mspabi_remi", pair16(a, b), truncating(a, b)[1], 1)
for a, b in [(0xFFFFFFFF, 10), (0x12345678, 0x10001), (0xFFFFFFFF, 0xFFFFFFFF), (5, 0x80000000)]:
    case("__mspabi_divul", pair32(a, b), a // b, 2)
    case("__mspabi_remul", pair32(a, b), a % b, 2)
for a, b in [(-100000, 7), (100000, -70000), (-5, -3), (-0x7FFFFFFF, 0x10000)]:
    case("__mspabi_divli", pair32(a, b), truncating(a, b)[0], 2)
    case("__mspabi_remli", pair32(a, b), truncating(a, b)[1], 2)
for a, b in [(0x123456789ABCDEF0, 0x12345), (0xFFFFFFFFFFFFFFFF, 0x100000001), (7, 9),
             (0x8000000000000000, 0x8000000000000001)]:
    case("__mspabi_divull", pair64(a, b), a // b, 4)
    case("__mspabi_remull", pair64(a, b), a % b, 4)
for count in [0, 1, 15, 16, 17, 31]:
    case("__mspabi_slll", shift32(0x8001C003, count), 0x8001C003 << count, 2)
    case("__mspabi_srll", shift32(0x8001C003, count), 0x8001C003 >> count, 2)
    case("__mspabi_sral", shift32(0x8001C003, count), signed(0x8001C003, 32) >> count, 2)
for count in [0, 5, 16, 33, 63]:
    value = 0x8123456789ABCDEF
    case("__ashldi3", shift64(value), value << count, 4, [count])
    case("__lshrdi3", shift64(value), value >> count, 4, [count])
    case("__ashrdi3", shift64(value), signed(value, 64) >> count, 4, [count])
for a, b in [(0x7FFFFFFF, 1000), (-0x7FFFFFFF, 3), (-123456, -654321), (0x40000000, -0x40000000),
             (5, -0x12345678), (0, -1)]:
    case("MultiplySigned32", pair32(a, b), a * b, 4)
for high, low, divisor in [(5, 0x12345678, 7), (0x12345, 0x9ABCDEF0, 0x23456789),
                           (0x7FFFFFFF, 0xFFFFFFFF, 0x80000000), (0, 0xFFFFFFFF, 0xFFFF)]:
    dividend = high << 32 | low
    quotient, remainder = divmod(dividend, divisor)
    case("DivideUnsigned64By32", pair32(high, low), remainder << 32 | quotient, 4,
         words(divisor, 2))

RESULT_WORDS = len(OUTPUTS) + len(KEPT)


def harness_source():
    out = ["bits 16", "cpu 186", "global DosMain",
           "extern " + ", ".join("__R%d" % n for n in range(5, 12)),
           "extern " + ", ".join(sorted({c[0] for c in CASES if c[0].startswith("_")} |
                                        {c[0] for c in CASES if c[0][0].isupper()})),
           "%include \"platform/i186/multiply.mac\"",
           "section .text progbits alloc exec nowrite align=2"]
    for k, constant in enumerate(BY_CONSTANT):
        out += ["multiply_by_%d:" % k, "\tMULTIPLY_WORDS_BY %d" % constant, "\tret"]
    out.append("DosMain:")
    for i, (routine, registers, stack, _, _) in enumerate(CASES):
        for place, value in dict(KEPT, **registers).items():
            out.append("\tmov %s%s, 0x%04X" % ("word " if place.startswith("[") else "", place,
                                               value))
        for word in reversed(stack):
            out.append("\tpush 0x%04X" % word)
        out.append("\tcall %s" % routine)
        if stack:
            out.append("\tadd sp, %d" % (2 * len(stack)))
        for j, place in enumerate(OUTPUTS + list(KEPT)):
            if place.startswith("["):
                out.append("\tmov ax, %s" % place)
                place = "ax"
            out.append("\tmov [results + %d], %s" % ((i * RESULT_WORDS + j) * 2, place))
    out += dos_harness.write_results_and_exit(len(CASES) * RESULT_WORDS * 2)
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "harness.asm"), "w") as f:
            f.write(harness_source())
        runtime = ["com_start", "registers", "multiply", "divide", "shift"]
        wide = os.path.join(root, "numeric", "i186", "wide_arithmetic.asm")
        got = dos_harness.run(root, work, [("harness", "harness.asm"), ("wide", wide)], runtime)
    failures = 0
    for i, (routine, registers, stack, width, result) in enumerate(CASES):
        row = got[i * RESULT_WORDS:(i + 1) * RESULT_WORDS]
        value = sum(w << (16 * k) for k, w in enumerate(row[:width]))
        expected = result & ((1 << (16 * width)) - 1)
        kept = dict(zip(KEPT, row[len(OUTPUTS):]))
        # r8-r10 that carry an operand in must come back with it.
        should_keep = {k: registers.get(k, v) for k, v in KEPT.items()}
        if value != expected or kept != should_keep:
            failures += 1
            print("FAIL %s %s %s: %0*X, expected %0*X%s" % (
                routine, {k: "%04X" % v for k, v in registers.items()}, stack, 4 * width, value,
                4 * width, expected, "" if kept == should_keep else "; changed %s" % {
                    k: "%04X" % v for k, v in kept.items() if should_keep[k] != v}))
    if failures:
        print("%d of %d calls wrong" % (failures, len(CASES)))
        return 1
    print("every helper call gives Python's result and keeps BP and r5-r10")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

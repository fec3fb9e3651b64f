#!/usr/bin/env python3
"""The translator against the MSP430's own semantics, on an x86 that runs the translation.

Each case is a few MSP430 instructions as clang writes them, with the flag reads that follow
them in clang's code (a jump, a copy of the status register, the borrow read as
mov #1, x / bic r2, x). All cases are translated as one file, assembled by nasm with
"cpu 186", linked with the runtime and a harness that loads each case's registers, calls it and
stores the registers it leaves; DOSBox runs the program. The registers r4-r15 after each case
must equal what msp430_model.py computes.

    translation_test.py REPOSITORY_ROOT
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dos_harness  # noqa: E402
import msp430_model  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "to186"))
import allocation  # noqa: E402

REGISTERS = ["r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"]
# Where the harness finds each register: the x86 register the translator gives it, or the
# runtime's memory word.
HOMES = {r: home for r, home in allocation.REGISTER_HOMES.items() if r in REGISTERS}
DEFAULTS = {r: 0x1111 * (i + 1) & 0xFFFF for i, r in enumerate(REGISTERS)}

# name, registers that differ from DEFAULTS, code.
CASES = [
    ("add carry out and zero", {"r12": 0xFFFF, "r13": 1}, "add r13, r12\nmov r2, r11"),
    ("add signed overflow", {"r12": 0x7FFF, "r13": 1}, "add r13, r12\nmov r2, r11"),
    ("sub with a borrow", {"r12": 1, "r13": 2}, "sub r13, r12\nmov r2, r11"),
    ("sub of equals", {"r12": 0x1234, "r13": 0x1234}, "sub r13, r12\nmov r2, r11"),
    ("sub signed overflow", {"r12": 0x8000, "r13": 1}, "sub r13, r12\nmov r2, r11"),
    ("cmp then jhs taken", {"r12": 5, "r13": 3},
     "cmp r13, r12\njhs .L1\nmov #1, r10\n.L1:\nmov #2, r9"),
    ("cmp then jhs not taken", {"r12": 3, "r13": 5},
     "cmp r13, r12\njhs .L1\nmov #1, r10\n.L1:\nmov #2, r9"),
    ("cmp then jlo", {"r12": 3, "r13": 5}, "cmp r13, r12\njlo .L1\nmov #1, r10\n.L1:"),
    ("cmp then jl across overflow", {"r12": 0x8000, "r13": 1},
     "cmp r13, r12\njl .L1\nmov #1, r10\n.L1:"),
    ("cmp then jge", {"r12": 0x7FFF, "r13": 0xFFFF},
     "cmp r13, r12\njge .L1\nmov #1, r10\n.L1:"),
    ("32-bit add carries", {"r12": 0xFFFF, "r13": 0x7FFF, "r14": 1, "r15": 0},
     "add r14, r12\naddc r15, r13\nmov r2, r11"),
    ("32-bit sub borrows", {"r12": 0, "r13": 0, "r14": 1, "r15": 0},
     "sub r14, r12\nsubc r15, r13\nmov r2, r11"),
    ("32-bit sub without a borrow", {"r12": 5, "r13": 9, "r14": 4, "r15": 9},
     "sub r14, r12\nsubc r15, r13\nmov r2, r11"),
    ("borrow read after cmp", {"r7": 3, "r12": 4},
     "cmp r12, r7\nmov #1, r14\nbic r2, r14"),
    ("no borrow read after cmp", {"r7": 4, "r12": 4},
     "cmp r12, r7\nmov #1, r14\nbic r2, r14"),
    ("carry read after add", {"r12": 0x8000, "r13": 0x8000},
     "add r13, r12\nmov #1, r14\nbic r2, r14"),
    ("carry of bit copied", {"r15": 0x8000}, "bit #-32768, r15\nmov r2, r14\nand #1, r14"),
    ("carry of bit clear", {"r15": 0x7FFF}, "bit #-32768, r15\nmov r2, r14\nand #1, r14"),
    ("zero of bit copied", {"r11": 0xFFFD},
     "bit #2, r11\nmov r2, r13\nrra r13\nand #1, r13"),
    ("a copied carry read later as a borrow", {"r10": 5, "r12": 3, "r13": 1, "r8": 4},
     "add r10, r12\ncmp r10, r12\nmov r2, r15\nadd r8, r13\nmov #1, r14\nbic r15, r14"),
    ("a copied carry read later, no borrow", {"r10": 0xFFFF, "r12": 3, "r13": 1, "r8": 4},
     "add r10, r12\ncmp r10, r12\nmov r2, r15\nadd r8, r13\nmov #1, r14\nbic r15, r14"),
    ("carry of and", {"r12": 0x0004}, "and #3, r12\nmov r2, r11\nand #1, r11"),
    ("32-bit shift right", {"r12": 0x0001, "r13": 0x8003},
     "clrc\nrrc r13\nrrc r12\nmov r2, r11\nand #1, r11"),
    ("rrc with the carry set", {"r12": 0x0002}, "setc\nrrc r12"),
    ("rra of a negative", {"r12": 0x8001}, "rra r12\nmov r2, r11"),
    ("rra.b of a memory register", {"r8": 0x12F1}, "rra.b r8\nmov #1, r9\nbic r2, r9"),
    ("add.b clears the high byte", {"r12": 0x12F0}, "add.b #88, r12\nmov r2, r11"),
    ("mov.b zero-extends", {"r8": 0xABCD, "r14": 0x1280}, "mov.b r8, r8\nmov.b r14, r5"),
    ("mov.b into index registers", {"r12": 0x12F0, "r13": 0x3481},
     "mov.b r12, r15\nmov.b r13, r4\nmov.b #-1, r14\nmov.b r12, r12"),
    ("sub.b from an index register", {"r4": 0x0203, "r14": 0x0101},
     "sub.b r4, r14\nmov r2, r11"),
    ("xor.b and cmp.b", {"r13": 0x55AA},
     "xor.b #15, r13\ncmp.b #-91, r13\njeq .L1\nmov #1, r10\n.L1:"),
    ("swpb keeps the flags", {"r12": 1, "r13": 2, "r14": 0x1234, "r6": 0xAB00},
     "cmp r13, r12\nswpb r14\nswpb r12\nswpb r6\njlo .L1\nmov #1, r10\n.L1:"),
    ("sxt", {"r12": 0x0080, "r6": 0x127F}, "sxt r12\nsxt r6"),
    ("sxt then jeq", {"r12": 0x1200}, "sxt r12\njeq .L1\nmov #1, r10\n.L1:"),
    ("inv then jeq", {"r12": 0xFFFF}, "inv r12\njeq .L1\nmov #1, r10\n.L1:"),
    ("bis and bic keep the flags", {"r12": 1, "r13": 2, "r14": 0, "r15": 0xFFFF},
     "cmp r13, r12\nbis #4, r14\nbic #1, r15\nbis r12, r5\njlo .L1\nmov #1, r10\n.L1:"),
    ("tst then jn", {"r12": 0x8000}, "tst r12\njn .L1\nmov #1, r10\n.L1:"),
    ("tst then jge", {"r12": 0}, "tst r12\njge .L1\nmov #1, r10\n.L1:\nmov r2, r11"),
    ("memory registers on both sides", {"r5": 0xFFFF, "r6": 2, "r7": 0, "r8": 5},
     "add r5, r6\naddc r7, r8\nmov r2, r11"),
    ("a borrow carried across a block boundary", {"r12": 1, "r13": 2, "r14": 10},
     "sub r13, r12\njne .L1\nmov #7, r9\n.L1:\nsubc #0, r14"),
    ("a borrow into addc across a block", {"r12": 1, "r13": 2, "r14": 10},
     "cmp r13, r12\njeq .L1\nmov #7, r9\n.L1:\naddc #0, r14"),
    ("increments and decrements", {"r5": 0xFFFF, "r6": 0, "r7": 1, "r12": 0x7FFE},
     "inc r5\ndec r6\ndecd r7\nincd r12\nmov r2, r11\nclr r9"),
    ("a run of shifts right of a memory register", {"r9": 0x9234},
     "rra r9\nrra r9\nrra r9\nrra r9\nrra r9\nrra r9\nrra r9\nmov r2, r11\nand #1, r11"),
    ("a run of shifts left, its carry read", {"r12": 0x1801},
     "rla r12\nrla r12\nrla r12\nrla r12\nmov #1, r14\nbic r2, r14"),
    ("a run of shifts left, its sign read", {"r12": 0x0801},
     "rla r12\nrla r12\nrla r12\nrla r12\njn .L1\nmov #1, r10\n.L1:"),
    ("a run of shifts left, its overflow read", {"r12": 0x2001},
     "rla r12\nrla r12\nrla r12\njl .L1\nmov #1, r10\n.L1:"),
    ("the frame register", {"r4": 0x0102, "r12": 0x0304}, "add r4, r12\nrla r4\nrlc r12"),
    # A function that saves r4 and r7 and uses r7 most, in a loop: the two trade homes inside
    # it, and its caller sees both as they were.
    ("a callee-saved register given BP", {"r4": 0x4444, "r7": 0x7777, "r12": 3, "r13": 0x0100},
     "push r7\npush r4\nmov r13, r7\nmov #2, r4\n.L1:\nadd r7, r7\nadd r7, r13\n"
     "sub #1, r12\njne .L1\nadd r4, r13\nmov r7, r14\npop r4\npop r7"),
    # clang's count down: a test of what the decrement just wrote, its Z or N alone read.
    ("a count down in a memory register", {"r9": 3, "r12": 0},
     ".L1:\nadd #5, r12\nadd #-1, r9\ntst r9\njne .L1"),
    ("a count down to a negative byte", {"r12": 0x0180},
     "sub.b #1, r12\ntst.b r12\njn .L1\nmov #1, r10\n.L1:"),
    ("a sum tested for zero", {"r12": 0xFFFF, "r13": 1},
     "add r13, r12\ntst r12\njeq .L1\nmov #1, r10\n.L1:"),
    # V and C are the test's own (0 and 1): a test whose V is read stays.
    ("a test whose overflow is read", {"r12": 0x7FFF, "r13": 1},
     "add r13, r12\ntst r12\njl .L1\nmov #1, r10\n.L1:"),
    ("a test whose carry is read", {"r12": 0xFFFF, "r13": 1},
     "add r13, r12\ntst r12\nmov r2, r11"),
]


def rename_labels(code, index):
    return re.sub(r"\.L(\w+)", r".Lc%d_\1" % index, code)


def msp430_source():
    out = ["\t.text"]
    for i, (_, _, code) in enumerate(CASES):
        out += ["\t.globl\tcase_%d" % i, "case_%d:" % i]
        for line in rename_labels(code, i).splitlines():
            out.append(line if line.endswith(":") else "\t" + line)
        out.append("\tret")
    return "\n".join(out) + "\n"


def harness_source():
    """DosMain: every case with its registers, the registers after it into a table, the table
    to RESULT.BIN."""
    out = ["bits 16", "cpu 186", "global DosMain",
           "extern " + ", ".join("__R%s" % r[1:] for r in allocation.MEMORY_REGISTERS)]
    out += ["extern case_%d" % i for i in range(len(CASES))]
    out += ["section .text progbits alloc exec nowrite align=2", "DosMain:"]
    for i, (_, registers, _) in enumerate(CASES):
        values = dict(DEFAULTS, **registers)
        for r in REGISTERS:
            home = HOMES.get(r)
            if home:
                out.append("\tmov %s, 0x%04X" % (home, values[r]))
            else:
                out.append("\tmov word [__R%s], 0x%04X" % (r[1:], values[r]))
        out.append("\tcall case_%d" % i)
        for j, r in enumerate(REGISTERS):
            home = HOMES.get(r) or "[__R%s]" % r[1:]
            if home.startswith("["):
                out.append("\tmov ax, %s" % home)
                home = "ax"
            out.append("\tmov [results + %d], %s" % ((i * len(REGISTERS) + j) * 2, home))
    out += dos_harness.write_results_and_exit(len(CASES) * len(REGISTERS) * 2)
    return "\n".join(out) + "\n"


def build_and_run(root, work):
    with open(os.path.join(work, "cases.s"), "w") as f:
        f.write(msp430_source())
    with open(os.path.join(work, "harness.asm"), "w") as f:
        f.write(harness_source())
    translator = os.path.join(root, "tools", "to186", "msp430_to_186.py")
    subprocess.run([sys.executable, translator, "cases.s", "cases.asm"], cwd=work, check=True)
    words = dos_harness.run(root, work, [("cases", "cases.asm"), ("harness", "harness.asm")])
    return [dict(zip(REGISTERS, words[i * len(REGISTERS):(i + 1) * len(REGISTERS)]))
            for i in range(len(CASES))]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with tempfile.TemporaryDirectory() as work:
        results = build_and_run(os.path.abspath(argv[1]), work)
    failures = 0
    for (name, registers, code), got in zip(CASES, results):
        expected = msp430_model.run(code, dict(DEFAULTS, **registers))
        wrong = [r for r in REGISTERS if got[r] != expected[r]]
        if wrong:
            failures += 1
            print("FAIL %s:\n  %s" % (name, code.replace("\n", " / ")))
            for r in wrong:
                print("  %s: translation %04X, MSP430 %04X" % (r, got[r], expected[r]))
    if failures:
        print("%d of %d cases differ from the MSP430" % (failures, len(CASES)))
        return 1
    print("every case leaves the registers as the MSP430 does")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""The MSP430 instructions the 80186 translation handles, as the MSP430 family's user guide
defines them: registers, the status register's C, Z, N and V, and byte operations on registers
clearing the high byte. Register operands, immediates, jumps to labels and a stack for push and
pop; the test cases use nothing else."""

import re

C_BIT, Z_BIT, N_BIT, V_BIT = 0x001, 0x002, 0x004, 0x100


class Machine:
    def __init__(self, registers):
        self.r = dict(registers)
        self.sr = 0
        self.stack = []

    def flag(self, bit):
        return 1 if self.sr & bit else 0

    def set_flags(self, c, z, n, v):
        self.sr = ((C_BIT if c else 0) | (Z_BIT if z else 0) | (N_BIT if n else 0) |
                   (V_BIT if v else 0))

    def read(self, operand, byte):
        operand = operand.strip()
        if operand.startswith("#"):
            value = int(operand[1:], 0)
        elif operand == "r2":
            value = self.sr
        else:
            value = self.r[operand]
        return value & (0xFF if byte else 0xFFFF)

    def write(self, operand, value, byte):
        # A byte result in a register clears its high byte.
        self.r[operand.strip()] = value & (0xFF if byte else 0xFFFF)


def run(text, registers):
    """Runs the snippet from its first line to its end; returns the registers."""
    m = Machine(registers)
    lines = []
    labels = {}
    for raw in text.strip().splitlines():
        line = raw.split(";")[0].strip()
        if not line:
            continue
        if line.endswith(":"):
            labels[line[:-1]] = len(lines)
            continue
        lines.append(line)
    pc = 0
    while pc < len(lines):
        parts = lines[pc].split(None, 1)
        pc += 1
        op = parts[0]
        byte = op.endswith(".b")
        op = op[:-2] if byte else op
        ops = [o.strip() for o in parts[1].split(",")] if len(parts) > 1 else []
        mask = 0xFF if byte else 0xFFFF
        sign = 0x80 if byte else 0x8000
        jump = step(m, op, ops, byte, mask, sign)
        if jump is not None:
            pc = labels[jump]
    return m.r


CONDITIONS = {
    "jeq": lambda m: m.flag(Z_BIT), "jz": lambda m: m.flag(Z_BIT),
    "jne": lambda m: not m.flag(Z_BIT), "jnz": lambda m: not m.flag(Z_BIT),
    "jc": lambda m: m.flag(C_BIT), "jhs": lambda m: m.flag(C_BIT),
    "jnc": lambda m: not m.flag(C_BIT), "jlo": lambda m: not m.flag(C_BIT),
    "jn": lambda m: m.flag(N_BIT),
    "jge": lambda m: m.flag(N_BIT) == m.flag(V_BIT),
    "jl": lambda m: m.flag(N_BIT) != m.flag(V_BIT),
    "jmp": lambda m: True,
}


def arithmetic(m, d, s, carry_in, mask, sign):
    total = d + s + carry_in
    r = total & mask
    v = (d & sign) == (s & sign) and (r & sign) != (d & sign)
    m.set_flags(total > mask, r == 0, r & sign, v)
    return r


def step(m, op, ops, byte, mask, sign):
    if op in CONDITIONS:
        return ops[0] if CONDITIONS[op](m) else None
    if op == "push":
        m.stack.append(m.read(ops[0], False))
        return None
    if op == "pop":
        m.write(ops[0], m.stack.pop(), False)
        return None
    if op == "clrc":
        m.sr &= ~C_BIT
        return None
    if op == "setc":
        m.sr |= C_BIT
        return None
    if op in ("rra", "rrc", "swpb", "sxt", "inv", "clr", "inc", "dec", "incd", "decd", "tst",
              "rla", "rlc"):
        dst = ops[0]
        d = m.read(dst, byte)
        if op == "rra":
            r = (d >> 1) | (d & sign)
            m.set_flags(d & 1, r == 0, r & sign, 0)
        elif op == "rrc":
            r = (d >> 1) | (sign if m.flag(C_BIT) else 0)
            m.set_flags(d & 1, r == 0, r & sign, 0)
        elif op == "swpb":
            r = ((d & 0xFF) << 8) | (d >> 8)
        elif op == "sxt":
            r = d & 0xFF
            r = r - 0x100 & 0xFFFF if r & 0x80 else r
            m.set_flags(r != 0, r == 0, r & 0x8000, 0)
        elif op == "inv":
            r = ~d & mask
            m.set_flags(r != 0, r == 0, r & sign, d & sign)
        elif op == "clr":
            r = 0
        elif op in ("inc", "incd"):
            r = arithmetic(m, d, 1 if op == "inc" else 2, 0, mask, sign)
        elif op in ("dec", "decd"):
            r = arithmetic(m, d, ~(1 if op == "dec" else 2) & mask, 1, mask, sign)
        elif op == "tst":
            arithmetic(m, d, 0xFFFF & mask, 1, mask, sign)
            return None
        elif op == "rla":
            r = arithmetic(m, d, d, 0, mask, sign)
        else:
            r = arithmetic(m, d, d, m.flag(C_BIT), mask, sign)
        m.write(dst, r, byte)
        return None
    src, dst = ops
    s = m.read(src, byte)
    d = m.read(dst, byte) if op != "mov" else 0
    if op == "mov":
        r = s
    elif op == "add":
        r = arithmetic(m, d, s, 0, mask, sign)
    elif op == "addc":
        r = arithmetic(m, d, s, m.flag(C_BIT), mask, sign)
    elif op in ("sub", "cmp"):
        r = arithmetic(m, d, ~s & mask, 1, mask, sign)
    elif op == "subc":
        r = arithmetic(m, d, ~s & mask, m.flag(C_BIT), mask, sign)
    elif op in ("and", "bit"):
        r = d & s
        m.set_flags(r != 0, r == 0, r & sign, 0)
    elif op == "xor":
        r = d ^ s
        m.set_flags(r != 0, r == 0, r & sign, (d & sign) and (s & sign))
    elif op == "bic":
        r = d & ~s
    elif op == "bis":
        r = d | s
    else:
        raise ValueError("the model lacks " + op)
    if op not in ("cmp", "bit"):
        m.write(dst, r, byte)
    return None

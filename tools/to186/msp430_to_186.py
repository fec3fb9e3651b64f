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
(the runtime's R5..R11). AX and BX are the translator's own scratch. A flag read the translation
cannot reproduce is an error, never a silent guess. Calls of the routines in IN_LINE_ROUTINES
become the routines' own bodies.

Usage: msp430_to_186.py INPUT.s OUTPUT.asm
"""

import re
import sys
from typing import NamedTuple

ALL_FLAGS = frozenset("CZNV")

REGISTER_HOMES = {
    "r1": "sp",
    "r4": "bp",
    "r12": "dx",
    "r13": "cx",
    "r14": "si",
    "r15": "di",
}
MEMORY_REGISTERS = ["r5", "r6", "r7", "r8", "r9", "r10", "r11"]
BYTE_HALVES = {"dx": ("dl", "dh"), "cx": ("cl", "ch")}
# x86 registers that can be a memory operand's base or index in 16-bit addressing.
ADDRESSING = {"si", "di", "bp", "bx"}

# Emulated (alias) instructions, as the MSP430 assembler defines them.
ALIASES = {
    "clr": ("mov", "#0"),
    "inc": ("add", "#1"),
    "incd": ("add", "#2"),
    "dec": ("sub", "#1"),
    "decd": ("sub", "#2"),
    "tst": ("cmp", "#0"),
    "inv": ("xor", "#-1"),
    "rla": ("add", None),
    "rlc": ("addc", None),
    "adc": ("addc", "#0"),
    "sbc": ("subc", "#0"),
}

NO_FLAGS = frozenset()
CARRY = frozenset("C")


class Instruction(NamedTuple):
    """What the translation knows of one MSP430 instruction."""

    # "two" (source, destination), "one" (one operand), "shift" (operand, count), "jump" (a
    # conditional jump), "none" (no operand).
    form: str
    writes: frozenset  # the MSP430 flags it sets
    kept: frozenset  # of those, the ones its 80186 form leaves right (the carry in either sense)
    reads: frozenset  # the MSP430 flags it reads
    borrow: bool  # its 80186 form leaves the carry a borrow, the inverse of the MSP430 carry
    x86: str  # its 80186 form: the instruction, or for a jump the one for the carry as it is
    x86_borrow: str = ""  # a jump's 80186 form for the carry left as a borrow
    stores: bool = False  # it writes its destination


INSTRUCTIONS = {
    # name: Instruction(form, writes, kept, reads, borrow, x86, x86_borrow, stores)
    "mov": Instruction("two", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "mov", stores=True),
    "add": Instruction("two", ALL_FLAGS, ALL_FLAGS, NO_FLAGS, False, "add", stores=True),
    "addc": Instruction("two", ALL_FLAGS, ALL_FLAGS, CARRY, False, "adc", stores=True),
    "sub": Instruction("two", ALL_FLAGS, ALL_FLAGS, NO_FLAGS, True, "sub", stores=True),
    "subc": Instruction("two", ALL_FLAGS, ALL_FLAGS, CARRY, True, "sbb", stores=True),
    "cmp": Instruction("two", ALL_FLAGS, ALL_FLAGS, NO_FLAGS, True, "cmp"),
    "and": Instruction("two", ALL_FLAGS, frozenset("ZNV"), NO_FLAGS, False, "and", stores=True),
    "bit": Instruction("two", ALL_FLAGS, frozenset("ZNV"), NO_FLAGS, False, "test"),
    # AND with its source complemented.
    "bic": Instruction("two", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "and", stores=True),
    "bis": Instruction("two", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "or", stores=True),
    "xor": Instruction("two", ALL_FLAGS, frozenset("ZN"), NO_FLAGS, False, "xor", stores=True),
    "rra": Instruction("one", ALL_FLAGS, ALL_FLAGS, NO_FLAGS, False, "sar"),
    "rrc": Instruction("one", ALL_FLAGS, CARRY, CARRY, False, "rcr"),
    "swpb": Instruction("one", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "rol"),
    "sxt": Instruction("one", ALL_FLAGS, frozenset("ZNV"), NO_FLAGS, False, "cbw"),
    "push": Instruction("one", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "push"),
    "pop": Instruction("one", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "pop"),
    "call": Instruction("one", ALL_FLAGS, ALL_FLAGS, NO_FLAGS, False, "call"),
    # A run of one-bit shifts of one operand (merge_shift_runs); the counted shift leaves V
    # undefined.
    "sarn": Instruction("shift", ALL_FLAGS, frozenset("CZN"), NO_FLAGS, False, "sar"),
    "shln": Instruction("shift", ALL_FLAGS, frozenset("CZN"), NO_FLAGS, False, "shl"),
    "clrc": Instruction("none", CARRY, CARRY, NO_FLAGS, False, "clc"),
    "setc": Instruction("none", CARRY, CARRY, NO_FLAGS, False, "stc"),
    "nop": Instruction("none", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "nop"),
    "ret": Instruction("none", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "ret"),
    "jmp": Instruction("one", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "jmp"),
    "br": Instruction("one", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "jmp"),
    "jeq": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("Z"), False, "je", "je"),
    "jz": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("Z"), False, "je", "je"),
    "jne": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("Z"), False, "jne", "jne"),
    "jnz": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("Z"), False, "jne", "jne"),
    "jc": Instruction("jump", NO_FLAGS, NO_FLAGS, CARRY, False, "jc", "jnc"),
    "jhs": Instruction("jump", NO_FLAGS, NO_FLAGS, CARRY, False, "jc", "jnc"),
    "jnc": Instruction("jump", NO_FLAGS, NO_FLAGS, CARRY, False, "jnc", "jc"),
    "jlo": Instruction("jump", NO_FLAGS, NO_FLAGS, CARRY, False, "jnc", "jc"),
    "jn": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("N"), False, "js", "js"),
    "jge": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("NV"), False, "jge", "jge"),
    "jl": Instruction("jump", NO_FLAGS, NO_FLAGS, frozenset("NV"), False, "jl", "jl"),
}
UNKNOWN = Instruction("", NO_FLAGS, NO_FLAGS, NO_FLAGS, False, "")


def row_of(name):
    """The instruction's row, or an empty one for a name the table lacks."""
    return INSTRUCTIONS.get(name, UNKNOWN)


def is_jump(name):
    return row_of(name).form == "jump"


class TranslationError(Exception):
    pass


class Line:
    """One statement of the input: a label, a directive or an instruction."""

    def __init__(self, kind, name, operands=(), byte=False, source=""):
        self.kind = kind
        self.name = name
        self.operands = list(operands)
        self.byte = byte
        self.source = source
        self.live_out = frozenset()
        self.live_in = frozenset()
        # mov #1, x / bic r2, x: x becomes the inverse of the carry alone.
        self.reads_borrow = False
        # mov r2, x / and #1, x: x becomes the carry alone.
        self.reads_carry = False
        # The flags a copy of the status register is used for, when a look ahead can tell.
        self.status_bits = None
        # An instruction whose effect the next one's translation includes.
        self.superseded = False


def symbol(name):
    """A label or symbol as nasm spells it: GAS's .L locals become L. names, and every symbol
    is written with nasm's $ so that none is taken for a register or keyword."""
    if name.startswith(".L"):
        name = "L" + name
    return "$" + name


SYMBOL_RE = re.compile(r"[A-Za-z_.$][A-Za-z0-9_.$]*")


def expression(text):
    """An address or constant expression with its symbols renamed."""
    out = []
    pos = 0
    for match in SYMBOL_RE.finditer(text):
        out.append(text[pos:match.start()])
        out.append(symbol(match.group(0)))
        pos = match.end()
    out.append(text[pos:])
    return "".join(out)


def symbols_in(text):
    return [symbol(m.group(0)) for m in SYMBOL_RE.finditer(text) if not m.group(0).isdigit()]


def split_operands(text):
    parts = []
    depth = 0
    current = ""
    for ch in text:
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def strip_comment(text):
    out = []
    quoted = False
    for i, ch in enumerate(text):
        if ch == '"' and (i == 0 or text[i - 1] != "\\"):
            quoted = not quoted
        if ch == ";" and not quoted:
            break
        out.append(ch)
    return "".join(out).rstrip()


def parse(text):
    lines = []
    for raw in text.splitlines():
        line = strip_comment(raw).strip()
        if not line:
            continue
        match = re.match(r"^([A-Za-z_.$][\w.$]*):(.*)$", line)
        if match:
            lines.append(Line("label", match.group(1), source=raw))
            line = match.group(2).strip()
            if not line:
                continue
        if line.startswith("."):
            parts = line.split(None, 1)
            arguments = [parts[1]] if len(parts) > 1 else []
            lines.append(Line("directive", parts[0], arguments, source=raw))
            continue
        parts = line.split(None, 1)
        mnemonic = parts[0].lower()
        byte = False
        if mnemonic.endswith(".b"):
            byte = True
            mnemonic = mnemonic[:-2]
        elif mnemonic.endswith(".w"):
            mnemonic = mnemonic[:-2]
        operands = split_operands(parts[1]) if len(parts) > 1 else []
        if mnemonic in ALIASES:
            real, source_operand = ALIASES[mnemonic]
            if source_operand is None:
                operands = [operands[0], operands[0]]
            else:
                operands = [source_operand, operands[0]]
            mnemonic = real
        line = Line("insn", mnemonic, operands, byte, raw)
        previous = lines[-1] if lines else None
        if (mnemonic == "bic" and not byte and operands[0] == "r2" and previous is not None and
                previous.kind == "insn" and previous.name == "mov" and not previous.byte and
                previous.operands == ["#1", operands[1]]):
            line.reads_borrow = True
            # The borrow read sets x itself.
            previous.superseded = True
        if (mnemonic == "and" and not byte and operands[0] == "#1" and previous is not None and
                previous.kind == "insn" and previous.name == "mov" and not previous.byte and
                previous.operands == ["r2", operands[1]]):
            previous.reads_carry = True
        lines.append(line)
    for i, line in enumerate(lines):
        if line.kind == "insn" and line.name == "mov" and line.operands[0] == "r2":
            line.status_bits = status_bits_used(lines, i)
    return lines


STATUS_BITS = "CZN"


def status_bits_used(lines, at):
    """Which flag a copy of the status register in x stands for, when x is only shifted right
    and then reduced to its lowest bit: mov r2, x / rra x (k times) / and #1, x (or a
    bic x, y with y just set to 1)."""
    target = lines[at].operands[1]
    shifts = 0
    for line in lines[at + 1:]:
        if line.kind != "insn":
            return None
        mentions = [o for o in line.operands if re.search(r"\b%s\b" % target, o)]
        if not mentions:
            if is_jump(line.name) or line.name in ("jmp", "br", "call", "ret"):
                return None
            continue
        if line.byte:
            return None
        if line.name == "rra" and line.operands == [target, target]:
            shifts += 1
            continue
        if line.name == "rra" and line.operands == [target]:
            shifts += 1
            continue
        if line.name == "and" and line.operands == ["#1", target]:
            break
        if line.name == "bic" and line.operands[0] == target and line.operands[1] != target:
            index = lines.index(line)
            previous = lines[index - 1]
            if previous.kind == "insn" and previous.operands == ["#1", line.operands[1]] and \
                    previous.name == "mov":
                break
        return None
    if shifts >= len(STATUS_BITS):
        return None
    return frozenset(STATUS_BITS[shifts])


def reads_of(line):
    if line.reads_borrow or line.reads_carry:
        return frozenset("C")
    if line.status_bits is not None:
        return line.status_bits
    flags = set()
    row = row_of(line.name)
    flags.update(row.reads)
    for operand in line.operands[:1] if row.form == "two" else line.operands:
        if operand == "r2":
            flags.update(ALL_FLAGS)
    if row.form == "two" and line.name not in ("mov",) and len(line.operands) == 2:
        # A status register destination read-modify-write (clrc and the like).
        if line.operands[1] == "r2":
            flags.update(ALL_FLAGS)
    return frozenset(flags)


def writes_of(line):
    flags = row_of(line.name).writes
    if row_of(line.name).form == "two" and len(line.operands) == 2 and line.operands[1] == "r2":
        raise TranslationError("a write to the status register: " + line.source.strip())
    return flags


def ends_flow(line):
    return line.kind == "insn" and line.name in ("jmp", "br", "ret", "reti")


def jump_target(line):
    if line.kind != "insn":
        return None
    if is_jump(line.name) or line.name == "jmp":
        return line.operands[0]
    if line.name == "br" and line.operands[0].startswith("#"):
        return line.operands[0][1:]
    return None


def analyse_flags(lines):
    """Backward liveness of the four MSP430 flags over the file's instructions."""
    labels = {line.name: i for i, line in enumerate(lines) if line.kind == "label"}

    def successors(i):
        line = lines[i]
        result = []
        target = jump_target(line)
        if target is not None:
            if target not in labels:
                raise TranslationError("a jump to an unknown label: " + line.source.strip())
            result.append(labels[target])
        if not ends_flow(line) and i + 1 < len(lines):
            result.append(i + 1)
        return result

    succ = [successors(i) for i in range(len(lines))]
    changed = True
    while changed:
        changed = False
        for i in range(len(lines) - 1, -1, -1):
            line = lines[i]
            out = frozenset().union(*(lines[s].live_in for s in succ[i]))
            if line.kind == "insn":
                leaves = line.name in ("ret", "reti") or (line.name == "br" and
                                                          jump_target(line) is None)
                if leaves:
                    out = frozenset()
                live_in = reads_of(line) | (out - writes_of(line))
            elif line.kind == "directive" and line.name in (".section", ".text", ".data", ".bss"):
                out = frozenset()
                live_in = frozenset()
            else:
                live_in = out
            if out != line.live_out or live_in != line.live_in:
                line.live_out = out
                line.live_in = live_in
                changed = True
    return succ


class Operand:
    """An MSP430 operand as x86 sees it: an immediate, a register or a memory reference, with
    the instructions that must run first to form its address."""

    def __init__(self, kind, word, setup=(), register=None):
        self.kind = kind  # "imm", "reg", "mem"
        self.word = word
        self.setup = list(setup)
        self.register = register  # the MSP430 register of a register operand

    def byte_form(self):
        if self.kind == "imm":
            return "(%s) & 0xFF" % self.word
        if self.kind == "mem":
            return "byte " + self.word
        if self.word in BYTE_HALVES:
            return BYTE_HALVES[self.word][0]
        return None

    def word_form(self):
        if self.kind == "mem":
            return "word " + self.word
        return self.word


def register_home(register):
    if register in REGISTER_HOMES:
        return Operand("reg", REGISTER_HOMES[register], register=register)
    if register in MEMORY_REGISTERS:
        return Operand("mem", "[$__%s]" % register.upper(), register=register)
    raise TranslationError("register %s has no home" % register)


def parse_operand(text, base_scratch="bx"):
    text = text.strip()
    if text.startswith("#"):
        return Operand("imm", expression(text[1:]))
    if text.startswith("&"):
        return Operand("mem", "[%s]" % expression(text[1:]))
    if re.fullmatch(r"r\d+", text):
        return register_home(text)
    match = re.fullmatch(r"(.*)\((r\d+)\)", text)
    indirect = re.fullmatch(r"@(r\d+)", text)
    if indirect:
        match = None
        displacement, base = "0", indirect.group(1)
    elif match:
        displacement, base = match.group(1) or "0", match.group(2)
    else:
        if text.startswith("@"):
            raise TranslationError("an addressing mode the translation lacks: " + text)
        return Operand("mem", "[%s]" % expression(text))
    home = register_home(base)
    displacement = expression(displacement)
    if home.kind == "reg" and home.word in ADDRESSING:
        return Operand("mem", "[%s+%s]" % (home.word, displacement))
    return Operand("mem", "[%s+%s]" % (base_scratch, displacement),
                   setup=["mov %s, %s" % (base_scratch, home.word_form())])


# Instructions whose only register or memory write is their first operand (none for CMP and
# TEST), for the scratch registers' tracking.
FIRST_OPERAND_WRITERS = {"mov", "add", "adc", "sub", "sbb", "and", "or", "xor", "sar", "shl",
                         "shr", "rcr", "rcl", "rol", "not", "neg"}
NO_WRITE = {"cmp", "test", "jmp", "je", "jne", "jc", "jnc", "js", "jge", "jl", "clc", "stc",
            "cmc", "nop"}
TRACKABLE = re.compile(r"^(?:sp|si|di|dx|cx|bp|word \[\$__R\d+\])$")
# A register word in memory, which only the translated code's register operands reach: no
# pointer write can change one.
REGISTER_WORD = re.compile(r"^word \[\$__R\d+\]$")
WORD_REGISTERS = ("ax", "bx", "cx", "dx", "si", "di", "bp")
HALF_OF = {"al": "ax", "ah": "ax", "bl": "bx", "bh": "bx", "dl": "dx", "dh": "dx", "cl": "cx",
           "ch": "cx"}


class Emitter:
    """Collects the output; remembers within a block what each register last took from a
    register word in memory or stored there (and what AX and BX were copied from), so that a
    load of the same again becomes a copy between registers, or is left out, and a store of a
    value the word already holds is left out."""

    def __init__(self):
        self.out = []
        self.inverted = False  # the x86 carry is the inverse of the MSP430 carry
        self.holds = {}
        self.includes = set()  # the macro files of the routines written in line

    def forget(self, written):
        for scratch, source in list(self.holds.items()):
            if scratch == written or written in source or source in written:
                del self.holds[scratch]

    def holder_of(self, source):
        for register, held in self.holds.items():
            if held == source:
                return register
        return None

    def emit(self, text):
        parts = text.split(None, 1)
        op = parts[0]
        operands = [o.strip() for o in split_operands(parts[1])] if len(parts) > 1 else []
        if op == "mov" and operands[0] in WORD_REGISTERS and REGISTER_WORD.match(operands[1]):
            if self.holds.get(operands[0]) == operands[1]:
                return
            holder = self.holder_of(operands[1])
            self.out.append("\t" + (text if holder is None else
                                    "mov %s, %s" % (operands[0], holder)))
            self.forget(operands[0])
            self.holds[operands[0]] = operands[1]
            return
        if (op == "mov" and operands[1] in WORD_REGISTERS and REGISTER_WORD.match(operands[0])
                and self.holds.get(operands[1]) == operands[0]):
            return
        if op == "mov" and operands[0] in ("ax", "bx") and TRACKABLE.match(operands[1]):
            if self.holds.get(operands[0]) == operands[1]:
                return
            self.out.append("\t" + text)
            self.forget(operands[0])
            self.holds[operands[0]] = operands[1]
            return
        self.out.append("\t" + text)
        if op in NO_WRITE:
            return
        if op in FIRST_OPERAND_WRITERS and operands:
            written = re.sub(r"^(?:byte|word) ", "", operands[0])
            written = HALF_OF.get(written, written)
            self.forget(re.sub(r"\+1\]$", "]", written))
            # A store leaves the register word equal to the register; a copy out of a scratch
            # register leaves the two equal.
            if op == "mov" and operands[1] in WORD_REGISTERS and REGISTER_WORD.match(operands[0]):
                self.holds[operands[1]] = operands[0]
            elif op == "mov" and operands[1] in ("ax", "bx") and TRACKABLE.match(operands[0]):
                self.holds[operands[1]] = operands[0]
            return
        if op == "xchg":
            for o in operands:
                self.forget(HALF_OF.get(o, o))
            return
        self.holds = {}

    def label(self, name):
        self.out.append(symbol(name) + ":")
        self.holds = {}


def status_into_ax(em):
    """AX = the MSP430 status register built from the x86 flags, which are kept: C, Z and N
    through the runtime's table of LAHF's byte, V by a jump."""
    em.emit("lahf")
    em.emit("mov al, ah")
    em.emit("mov bx, %s" % ("$__status_inverted" if em.inverted else "$__status"))
    em.emit("xlatb")
    em.emit("mov ah, 0")
    em.emit("jno $+4")
    em.emit("mov ah, 1")


def carry_into(em, line, dst_text, want_inverse):
    """dst = the MSP430 carry (or its inverse) as 0 or 1, from the x86 carry in either sense."""
    dst = parse_operand(dst_text)
    for s in dst.setup:
        em.emit(s)
    if line.live_out:
        em.emit("pushf")
    if em.inverted == want_inverse:
        em.emit("mov %s, 0" % dst.word_form())
        em.emit("adc %s, 0" % dst.word_form())
    else:
        em.emit("mov %s, 1" % dst.word_form())
        em.emit("sbb %s, 0" % dst.word_form())
    if line.live_out:
        em.emit("popf")


def translate_two(em, line):
    op = line.name
    src_text, dst_text = line.operands
    if src_text == "r2":
        # A copy of the status register whose only use is its carry bit: the carry alone; and
        # mov #1, x / bic r2, x: its inverse.
        if line.reads_carry or line.status_bits == frozenset("C"):
            carry_into(em, line, dst_text, want_inverse=False)
            return
        if line.reads_borrow:
            carry_into(em, line, dst_text, want_inverse=True)
            return
        status_into_ax(em)
        src = Operand("reg", "ax")
    else:
        src = parse_operand(src_text)
    dst = parse_operand(dst_text)
    if op in ("bit", "and", "xor") and "C" in line.live_out:
        translate_carry_of_logic(em, line, src, dst)
        return
    keeps_flags = op in ("mov", "bis", "bic")
    protect = keeps_flags and op != "mov" and bool(line.live_out)
    if protect:
        em.emit("pushf")
    if CARRY <= row_of(op).reads:
        want_inverted = op == "subc"
        if em.inverted != want_inverted:
            em.emit("cmc")
    if line.byte:
        translate_byte(em, op, src, dst)
    else:
        translate_word(em, op, src, dst)
    if protect:
        em.emit("popf")
    return


def translate_carry_of_logic(em, line, src, dst):
    """A logical operation whose carry (the inverse of its zero flag) is read: NEG of the
    result sets the x86 carry just so, and the zero flag with it."""
    if line.byte or src.kind == "mem" or line.live_out & set("NV"):
        raise TranslationError("the carry of %s read with its other flags: %s" %
                               (line.name, line.source.strip()))
    for s in dst.setup:
        em.emit(s)
    if line.name == "bit":
        em.emit("mov ax, %s" % dst.word_form())
        em.emit("and ax, %s" % src.word_form())
    else:
        em.emit("%s %s, %s" % (row_of(line.name).x86, dst.word_form(), src.word_form()))
        em.emit("mov ax, %s" % dst.word_form())
    em.emit("neg ax")


def complement(em, src, text, mask, scratch):
    """BIC's source as AND takes it: the immediate complemented, or the value complemented in
    the scratch register."""
    if src.kind == "imm":
        return "~(%s) & %s" % (src.word, mask)
    if text != scratch:
        em.emit("mov %s, %s" % (scratch, text))
    em.emit("not %s" % scratch)
    return scratch


def translate_word(em, op, src, dst):
    for s in src.setup:
        em.emit(s)
    src_text = src.word_form()
    x86 = row_of(op).x86
    if op == "bic":
        src_text = complement(em, src, src_text, "0xFFFF", "ax")
    if src_text != "ax" and src.kind == "mem" and (dst.kind == "mem" or dst.setup):
        em.emit("mov ax, %s" % src_text)
        src_text = "ax"
    for s in dst.setup:
        em.emit(s)
    if dst.kind == "imm":
        raise TranslationError("an immediate destination")
    em.emit("%s %s, %s" % (x86, dst.word_form(), src_text))


def clear_high(em, operand):
    """A byte operation on a register clears the register's high byte."""
    if operand.kind == "reg" and operand.word in BYTE_HALVES:
        em.emit("mov %s, 0" % BYTE_HALVES[operand.word][1])
    elif operand.kind == "mem" and operand.register is not None:
        em.emit("mov byte [$__%s+1], 0" % operand.register.upper())


def translate_byte(em, op, src, dst):
    for s in src.setup:
        em.emit(s)
    src_byte = src.byte_form()
    dst_is_half = dst.kind == "reg" and dst.word in BYTE_HALVES
    if src.kind == "reg" and src_byte is None:
        em.emit("mov ax, %s" % src.word)
        src_byte = "al"
    elif src.kind == "mem" and not (dst_is_half and not dst.setup):
        em.emit("mov al, %s" % src_byte)
        src_byte = "al"
    x86 = row_of(op).x86
    if op == "bic":
        src_byte = complement(em, src, src_byte, "0xFF", "al")
    for s in dst.setup:
        em.emit(s)
    stores = row_of(op).stores
    if dst.kind == "mem":
        if not (op == "mov" and dst.register is not None and src.register == dst.register):
            em.emit("%s %s, %s" % (x86, dst.byte_form(), src_byte))
        if stores:
            clear_high(em, dst)
        return
    if dst_is_half:
        low = BYTE_HALVES[dst.word][0]
        if not (op == "mov" and src_byte == low):
            em.emit("%s %s, %s" % (x86, low, src_byte))
        if stores:
            clear_high(em, dst)
        return
    if op == "mov":
        # A byte into SI, DI or BP: zero-extended through AX.
        if src_byte != "al":
            em.emit("mov al, %s" % src_byte)
        em.emit("mov ah, 0")
        em.emit("mov %s, ax" % dst.word_form())
        return
    em.emit("mov bx, %s" % dst.word_form())
    em.emit("%s bl, %s" % (x86, src_byte))
    if stores:
        em.emit("mov bh, 0")
        em.emit("mov %s, bx" % dst.word_form())


def shift_right_once(x86, em, line, operand):
    target = operand.word_form()
    if not line.byte:
        em.emit("%s %s, 1" % (x86, target))
        return
    byte = operand.byte_form()
    if byte is None:
        em.emit("mov bx, %s" % target)
        em.emit("%s bl, 1" % x86)
        em.emit("mov bh, 0")
        em.emit("mov %s, bx" % target)
    else:
        em.emit("%s %s, 1" % (x86, byte))
        clear_high(em, operand)


# Routines whose calls the translation replaces by the routine's own body, a nasm macro of the
# file named (relative to the repository, which nasm is given with -I), taking the bytes the
# stack arguments lie above SP: no CALL and RET, the same registers lost.
IN_LINE_ROUTINES = {
    "UnscaledSum": ("UNSCALED_SUM", "numeric/i186/unscaled_products.mac"),
    "UnscaledDifference": ("UNSCALED_DIFFERENCE", "numeric/i186/unscaled_products.mac"),
    "EstimatePosition": ("ESTIMATE_POSITION 0", "numeric/i186/position_estimate.mac"),
}


def translate_one(em, line):
    op = line.name
    operand = parse_operand(line.operands[0])
    if op == "call":
        routine = line.operands[0].lstrip("#")
        if operand.kind == "imm" and routine in IN_LINE_ROUTINES:
            macro, include = IN_LINE_ROUTINES[routine]
            em.includes.add(include)
            em.emit(macro)
        elif operand.kind == "imm":
            em.emit("call %s" % operand.word)
        else:
            for s in operand.setup:
                em.emit(s)
            em.emit("call %s" % operand.word_form())
        em.inverted = False
        return
    if op == "push":
        if line.byte:
            raise TranslationError("a byte push: " + line.source.strip())
        for s in operand.setup:
            em.emit(s)
        em.emit("push %s" % operand.word_form())
        return
    if op == "pop":
        for s in operand.setup:
            em.emit(s)
        em.emit("pop %s" % operand.word_form())
        return
    for s in operand.setup:
        em.emit(s)
    target = operand.word_form()
    live = line.live_out
    if op in ("rra", "rrc"):
        if op == "rrc" and em.inverted:
            em.emit("cmc")
        shift_right_once(row_of(op).x86, em, line, operand)
        em.inverted = False
        if op == "rrc" and live & set("ZNV"):
            # RCR leaves Z and N as they were.
            if "C" in live or line.byte:
                raise TranslationError("rrc's result flags read: " + line.source.strip())
            em.emit("test %s, %s" % (target, "0xFFFF" if operand.kind == "mem" else target))
        return
    if op == "swpb":
        if operand.kind == "reg" and operand.word in BYTE_HALVES:
            low, high = BYTE_HALVES[operand.word]
            em.emit("xchg %s, %s" % (low, high))
            return
        if live:
            em.emit("pushf")
        em.emit("rol %s, 8" % target)
        if live:
            em.emit("popf")
        return
    if op == "sxt":
        em.emit("mov ax, %s" % target)
        em.emit("cbw")
        em.emit("mov %s, ax" % target)
        if live:
            em.emit("test ax, ax")
            em.inverted = False
        return
    raise TranslationError("an instruction the translation lacks: " + line.source.strip())


def translate_jump(em, line, carry_live_after):
    row = row_of(line.name)
    direct, inverted = row.x86, row.x86_borrow
    target = symbol(line.operands[0])
    if em.inverted and carry_live_after:
        em.emit("cmc")
        em.inverted = False
    em.emit("%s %s" % (inverted if em.inverted else direct, target))


def check_faithful(line):
    op = line.name
    row = row_of(op)
    if not row.writes:
        return
    faithful = row.kept
    if op in ("bit", "and", "xor") and "C" in line.live_out:
        faithful = frozenset("CZ")  # translate_carry_of_logic
    wrong = (line.live_out & row.writes) - faithful
    if wrong:
        raise TranslationError("flags %s read after %s, which the translation does not "
                               "reproduce: %s" % ("".join(sorted(wrong)), op, line.source.strip()))


def string_bytes(literal):
    """The bytes of a GAS string literal."""
    body = literal.strip()
    assert body.startswith('"') and body.endswith('"'), literal
    body = body[1:-1]
    out = bytearray()
    i = 0
    escapes = {"n": 10, "t": 9, "r": 13, "b": 8, "f": 12, '"': 34, "\\": 92, "'": 39}
    while i < len(body):
        ch = body[i]
        if ch != "\\":
            out += ch.encode("latin-1")
            i += 1
            continue
        nxt = body[i + 1]
        if nxt in "01234567":
            j = i + 1
            while j < len(body) and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        elif nxt == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out.append(escapes[nxt])
            i += 2
    return bytes(out)


SECTION_NAMES = [(".text", ".text"), (".rodata", ".rodata"), (".data", ".data"), (".bss", ".bss")]
SECTION_ATTRIBUTES = {
    ".text": "progbits alloc exec nowrite align=2",
    ".rodata": "progbits alloc noexec nowrite align=2",
    ".data": "progbits alloc noexec write align=2",
    ".bss": "nobits alloc noexec write align=2",
}


def section_of(name):
    name = name.strip().strip('"')
    for prefix, section in SECTION_NAMES:
        if name == prefix or name.startswith(prefix + "."):
            return section
    return None


DATA_WIDTHS = {".byte": "db", ".short": "dw", ".hword": "dw", ".2byte": "dw", ".long": "dd",
               ".4byte": "dd", ".int": "dd", ".quad": "dq", ".8byte": "dq"}
IGNORED = {".file", ".type", ".size", ".ident", ".addrsig", ".addrsig_sym", ".globl_end",
           ".p2align_end"}


def shift_run_kind(line):
    """"sar" or "shl" for a one-bit word shift of a register or memory word, else None."""
    if line.kind != "insn" or line.byte:
        return None
    if line.name == "rra" and len(line.operands) == 1:
        return "sar"
    if line.name == "add" and len(line.operands) == 2 and line.operands[0] == line.operands[1]:
        return "shl"
    return None


def merge_shift_runs(lines):
    """Runs of one-bit shifts of one operand (clang's way of shifting by a constant) become one
    80186 shift by a count. Only the last shift's flags can be read, and the counted shift
    leaves C, Z and N as it does; V is left undefined, so a run whose V is read keeps its last
    shift apart."""
    out = []
    i = 0
    while i < len(lines):
        kind = shift_run_kind(lines[i])
        j = i
        if kind is not None:
            while (j + 1 < len(lines) and shift_run_kind(lines[j + 1]) == kind and
                   lines[j + 1].operands == lines[i].operands):
                j += 1
            if "V" in lines[j].live_out:
                j -= 1
        if kind is None or j - i < 1:
            out.append(lines[i])
            i += 1
            continue
        merged = Line("insn", kind + "n", [lines[i].operands[-1], str(j - i + 1)],
                      source="%s x%d" % (lines[i].source.strip(), j - i + 1))
        merged.live_in = lines[i].live_in
        merged.live_out = lines[j].live_out
        out.append(merged)
        i = j + 1
    return out


# The callee-saved registers a function may trade with r4, whose home is BP, the one x86
# register such a register can have: r8-r10 only where the function calls no 64-bit helper,
# which takes an operand in r8-r11.
TRADABLE = ["r5", "r6", "r7", "r8", "r9", "r10"]
WIDE_HELPER = re.compile(r"^#__mspabi_\w*ll")
LOOP_WEIGHT = 8
BASE_WEIGHT = 2


def functions_of(lines):
    """(start, end) index ranges of the functions: from a label of the code that is not a
    local one to the next such label or section directive."""
    ranges = []
    start = None
    section = None
    for i, line in enumerate(lines):
        if line.kind == "directive" and line.name in (".text", ".data", ".bss", ".section"):
            if start is not None:
                ranges.append((start, i))
                start = None
            section = line.name if line.name != ".section" else line.operands[0].split(",")[0]
            continue
        if line.kind == "label" and not line.name.startswith(".L") and section is not None and \
                section.strip('"').startswith(".text"):
            if start is not None:
                ranges.append((start, i))
            start = i
    if start is not None:
        ranges.append((start, len(lines)))
    return ranges


def loop_depths(lines, start, end):
    """Each line's depth in the loops of lines[start:end]: the lines from a label back to a
    jump to it."""
    depth = [0] * (end - start)
    labels = {lines[i].name: i for i in range(start, end) if lines[i].kind == "label"}
    for j in range(start, end):
        target = jump_target(lines[j])
        if target in labels and labels[target] < j:
            for k in range(labels[target], j + 1):
                depth[k - start] += 1
    return depth


def register_uses(lines, start, end):
    """How much each register is worth to a function: its mentions, each weighted by the loops
    it lies in, and doubly as an address's base, which BP can be and a memory word cannot."""
    weights = {}
    for line, depth in zip(lines[start:end], loop_depths(lines, start, end)):
        if line.kind != "insn":
            continue
        for operand in line.operands:
            for register in re.findall(r"\br\d+\b", operand):
                base = "(" + register + ")" in operand or operand.startswith("@")
                weights[register] = weights.get(register, 0) + (
                    LOOP_WEIGHT ** min(depth, 3) * (BASE_WEIGHT if base else 1))
    return weights


def swap_registers(line, a, b):
    def swap(text):
        return re.sub(r"\b(%s|%s)\b" % (a, b), lambda m: b if m.group(1) == a else a, text)
    line.operands = [swap(o) for o in line.operands]
    line.source = swap(line.source)


def give_base_pointer(lines):
    """In each function, the callee-saved register worth most takes r4's home, BP, and r4 its
    place: the two are renamed throughout the function, which saves and restores each it
    changes either way, so its callers see no difference."""
    for start, end in functions_of(lines):
        calls = [line.operands[0] for line in lines[start:end]
                 if line.kind == "insn" and line.name == "call"]
        tradable = TRADABLE if not any(WIDE_HELPER.match(c) for c in calls) else TRADABLE[:3]
        weights = register_uses(lines, start, end)
        best = max(tradable, key=lambda r: weights.get(r, 0))
        saved = {line.operands[0] for line in lines[start:end]
                 if line.kind == "insn" and line.name == "push"}
        # Only where the function keeps the rule, saving each of the two it mentions.
        keeps_both = all(r in saved for r in ("r4", best) if weights.get(r, 0))
        if keeps_both and weights.get(best, 0) > weights.get("r4", 0):
            for line in lines[start:end]:
                if line.kind == "insn":
                    swap_registers(line, "r4", best)


def translate(text):
    lines = parse(text)
    give_base_pointer(lines)
    analyse_flags(lines)
    lines = merge_shift_runs(lines)
    em = Emitter()
    header = ["bits 16", "cpu 186"]
    defined = set()
    referenced = set()
    globals_ = []
    section = None
    bss_symbols = []
    for i, line in enumerate(lines):
        if line.kind == "label":
            if section is None:
                continue
            # At a block boundary the carry is always in MSP430 sense.
            if em.inverted and "C" in line.live_in:
                em.emit("cmc")
            em.inverted = False
            defined.add(symbol(line.name))
            em.label(line.name)
            continue
        if line.kind == "directive":
            name = line.name
            args = line.operands[0] if line.operands else ""
            if name in (".text", ".data", ".bss"):
                section = section_of(name)
                em.out.append("section %s %s" % (section, SECTION_ATTRIBUTES[section]))
            elif name == ".section":
                section = section_of(args.split(",")[0])
                if section is not None:
                    em.out.append("section %s %s" % (section, SECTION_ATTRIBUTES[section]))
            elif section is None:
                continue
            elif name == ".globl":
                globals_.append(symbol(args.strip()))
            elif name in (".p2align", ".align", ".balign"):
                amount = int(args.split(",")[0])
                alignment = 1 << amount if name == ".p2align" else amount
                if alignment > 1:
                    em.out.append("\talign %d%s" % (alignment, ", resb 1" if section == ".bss" else
                                                    "" if section == ".text" else ", db 0"))
            elif name in DATA_WIDTHS and section == ".bss":
                width = {"db": 1, "dw": 2, "dd": 4, "dq": 8}[DATA_WIDTHS[name]]
                em.emit("resb %d" % (width * len(split_operands(args))))
            elif name in DATA_WIDTHS:
                values = [expression(v) for v in split_operands(args)]
                for v in values:
                    referenced.update(symbols_in(v))
                em.emit("%s %s" % (DATA_WIDTHS[name], ", ".join(values)))
            elif name in (".zero", ".space"):
                count = int(args.split(",")[0], 0)
                em.emit(("resb %d" if section == ".bss" else "times %d db 0") % count)
            elif name in (".asciz", ".ascii", ".string"):
                data = string_bytes(args)
                if name != ".ascii":
                    data += b"\0"
                em.emit("db " + ", ".join("0x%02X" % b for b in data))
            elif name in (".comm", ".lcomm"):
                parts = split_operands(args)
                bss_symbols.append((symbol(parts[0]), int(parts[1], 0),
                                    int(parts[2], 0) if len(parts) > 2 else 2))
                defined.add(symbol(parts[0]))
                if name == ".comm":
                    globals_.append(symbol(parts[0]))
            elif name in (".local", ".weak"):
                # An inline function or variable each object that uses it defines for itself:
                # kept local to the object, so the copies never meet at the link.
                pass
            elif name in IGNORED:
                pass
            else:
                raise TranslationError("a directive the translation lacks: " + line.source.strip())
            continue
        if section != ".text":
            raise TranslationError("an instruction outside the code: " + line.source.strip())
        em.out.append("\t; " + line.source.strip())
        for operand in line.operands:
            body = operand.lstrip("#&@")
            body = re.sub(r"\(r\d+\)$", "", body)
            if not re.fullmatch(r"r\d+", body):
                referenced.update(symbols_in(body))
        check_faithful(line)
        op = line.name
        if line.superseded:
            continue
        if is_jump(op):
            translate_jump(em, line, "C" in line.live_out)
            continue
        if op in ("jmp", "br"):
            if em.inverted and "C" in line.live_out:
                em.emit("cmc")
            em.inverted = False
            target = line.operands[0]
            if op == "jmp" or target.startswith("#"):
                em.emit("jmp %s" % expression(target.lstrip("#")))
            else:
                operand = parse_operand(target)
                for s in operand.setup:
                    em.emit(s)
                em.emit("jmp %s" % operand.word_form())
            continue
        if row_of(op).form == "none":
            em.emit(row_of(op).x86)
            if op != "nop":
                em.inverted = False
            continue
        if row_of(op).form == "two":
            if len(line.operands) != 2:
                raise TranslationError("two operands expected: " + line.source.strip())
            if op == "mov" and line.operands[0] == "#0" and not line.byte:
                dst = parse_operand(line.operands[1])
                for s in dst.setup:
                    em.emit(s)
                em.emit("mov %s, 0" % dst.word_form())
                continue
            translate_two(em, line)
            if row_of(op).writes:
                em.inverted = row_of(op).borrow
            continue
        if row_of(op).form == "one":
            translate_one(em, line)
            continue
        if row_of(op).form == "shift":
            operand = parse_operand(line.operands[0])
            for s in operand.setup:
                em.emit(s)
            em.emit("%s %s, %s" % (row_of(op).x86, operand.word_form(), line.operands[1]))
            em.inverted = False
            continue
        raise TranslationError("an instruction the translation lacks: " + line.source.strip())
    out = header[:]
    for include in sorted(em.includes):
        out.append('%%include "%s"' % include)
    for name in sorted(set(globals_)):
        out.append("global " + name)
    for text_line in em.out:
        referenced.update(re.findall(r"\$__(?:R\d+|status_inverted|status)\b", text_line))
    for name in sorted(referenced - defined):
        out.append("extern " + name)
    out.extend(em.out)
    if bss_symbols:
        out.append("section .bss " + SECTION_ATTRIBUTES[".bss"])
        for name, size, align in bss_symbols:
            if align > 1:
                out.append("\talign %d, resb 1" % align)
            out.append("%s:\tresb %d" % (name, size))
    return "\n".join(out) + "\n"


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

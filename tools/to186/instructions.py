"""What the translation knows of each MSP430 instruction, one row an instruction, and the
assembler's aliases."""

from typing import NamedTuple


ALL_FLAGS = frozenset("CZNV")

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

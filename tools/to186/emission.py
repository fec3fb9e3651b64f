"""The 80186 lines as they are written out, with what each register is known to hold."""

import re

from parsing import split_operands, symbol


FIRST_OPERAND_WRITERS = {"mov", "add", "adc", "sub", "sbb", "and", "or", "xor", "sar", "shl",
                         "shr", "rcr", "rcl", "rol", "not", "neg"}
NO_WRITE = {"cmp", "test", "jmp", "je", "jne", "jc", "jnc", "js", "jge", "jl", "clc", "stc",
            "cmc", "nop"}
TRACKABLE = re.compile(r"^(?:sp|si|di|dx|cx|bp|word \[\$__R\d+\])$")
# A register word in memory, which only the translated code's register operands reach: no
# pointer write can change one.
REGISTER_WORD = re.compile(r"^word \[\$__R\d+\]$")
# A number, which a register is known to hold once loaded with it.
CONSTANT = re.compile(r"^-?(?:0x[0-9a-fA-F]+|\d+)$")
WORD_REGISTERS = ("ax", "bx", "cx", "dx", "si", "di", "bp")
HALF_OF = {"al": "ax", "ah": "ax", "bl": "bx", "bh": "bx", "dl": "dx", "dh": "dx", "cl": "cx",
           "ch": "cx"}


class Emitter:
    """Collects the output; remembers within a block what each register last took from a
    register word in memory or stored there (and what AX and BX were copied from, and the
    numbers registers were loaded with), so that a load of the same again becomes a copy
    between registers, or is left out, and a store of a value the word already holds is left
    out."""

    def __init__(self):
        self.out = []
        self.inverted = False  # the x86 carry is the inverse of the MSP430 carry
        self.holds = {}
        self.includes = set()  # the macro files of the routines written in line

    def forget(self, written):
        for scratch, source in list(self.holds.items()):
            if scratch == written or written in source or source in written:
                del self.holds[scratch]

    def constant_in(self, register):
        """The number REGISTER is known to hold, or None."""
        held = self.holds.get(register)
        return held if held is not None and CONSTANT.match(held) else None

    def holder_of(self, source):
        for register, held in self.holds.items():
            if held == source:
                return register
        return None

    def load(self, text, register, source):
        """A load of REGISTER from SOURCE, left out where REGISTER holds that already."""
        if self.holds.get(register) == source:
            return
        self.out.append("\t" + text)
        self.forget(register)
        self.holds[register] = source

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
        if op == "mov" and operands[0] in WORD_REGISTERS and CONSTANT.match(operands[1]):
            self.load(text, operands[0], operands[1])
            return
        if (op == "mov" and operands[1] in WORD_REGISTERS and REGISTER_WORD.match(operands[0])
                and self.holds.get(operands[1]) == operands[0]):
            return
        if op == "mov" and operands[0] in ("ax", "bx") and TRACKABLE.match(operands[1]):
            self.load(text, operands[0], operands[1])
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

"""The processors' clock tables (the .tsv files beside this one) and the row each decoded
instruction takes from them.

A row's clocks are "N", "LOW-HIGH" (priced at HIGH: the benchmark's figures are what no run of
the instruction exceeds, as far as the data sheet says), with "+n" for a count known only when
the instruction runs (a shift count, a repeat count) and "+m" for the 386's refill of its queue
after a jump (the parts of the next instruction).
"""

import os
import re

import capstone
from capstone import x86_const as x86

HERE = os.path.dirname(os.path.abspath(__file__))
CLOCKS = re.compile(r"^(\d+)(?:-(\d+))?(?:\+(\d*)n)?(\+m)?$")

# Each processor: its own table and its coprocessor's.
TABLES = {"80186": ("i80186.tsv", "i8087.tsv"), "80386": ("i80386.tsv", "i80387.tsv")}

SEGMENT_REGISTERS = {x86.X86_REG_CS, x86.X86_REG_DS, x86.X86_REG_ES, x86.X86_REG_SS,
                     x86.X86_REG_FS, x86.X86_REG_GS}
ACCUMULATOR_IMMEDIATE = {0x04, 0x05, 0x0C, 0x0D, 0x14, 0x15, 0x1C, 0x1D, 0x24, 0x25, 0x2C, 0x2D,
                         0x34, 0x35, 0x3C, 0x3D, 0xA8, 0xA9}
ACCUMULATOR_MEMORY = {0xA0, 0xA1, 0xA2, 0xA3}
CONDITIONAL_JUMPS = {"jo", "jno", "jb", "jae", "je", "jne", "jbe", "ja", "js", "jns", "jp", "jnp",
                     "jl", "jge", "jle", "jg"}
COUNTED_JUMPS = {"jcxz", "jecxz", "loop", "loope", "loopne"}
INTEGER_X87 = {"fild", "fist", "fistp", "fiadd", "fisub", "fisubr", "fimul", "fidiv", "fidivr",
               "ficom", "ficomp"}
SHIFTS = {"shl", "sal", "shr", "sar", "rol", "ror", "rcl", "rcr", "shld", "shrd"}
PREFIX_BYTES = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3}
SEGMENT_PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65}


# capstone 4's names for some 16-bit forms, and the names the tables use for them.
ALIASES = {"pushaw": "pusha", "popaw": "popa", "pushal": "pushad", "popal": "popad"}


def plain_mnemonic(instruction, code):
    """capstone 4 names 98h and 99h CWDE and CDQ in 16-bit code even without an operand-size
    prefix, where they are CBW and CWD."""
    mnemonic = ALIASES.get(instruction.mnemonic, instruction.mnemonic)
    if mnemonic in ("cwde", "cdq") and 0x66 not in code[:instruction.size - 1]:
        mnemonic = "cbw" if mnemonic == "cwde" else "cwd"
    return mnemonic


class Clocks:
    """One row: `high` clocks (and `low`), `per_count` more for each counted step, `refill`
    when the 386 adds the next instruction's parts."""

    def __init__(self, text, where):
        match = CLOCKS.match(text)
        if not match:
            raise ValueError(f"{where}: clocks {text!r} are not N, LOW-HIGH, +n or +m")
        self.low = int(match.group(1))
        self.high = int(match.group(2) or match.group(1))
        self.per_count = 0 if match.group(3) is None else int(match.group(3) or 1)
        self.refill = match.group(4) is not None
        self.text = text


def read_table(name):
    """{(instruction, operands): Clocks} from one .tsv, its comment lines and header aside."""
    rows = {}
    path = os.path.join(HERE, name)
    with open(path, encoding="utf-8") as table:
        lines = [line.rstrip("\n") for line in table if not line.startswith("#")]
    for number, line in enumerate(lines[1:], 2):
        if not line.strip():
            continue
        fields = line.split("\t")
        if len(fields) != 5:
            raise ValueError(f"{name}: row {fields[0]!r} has {len(fields)} columns, not 5")
        instruction, operands, clocks, _, _ = fields
        key = (instruction, operands)
        if key in rows:
            raise ValueError(f"{name}: {instruction} {operands} is listed twice")
        rows[key] = Clocks(clocks, f"{name}: {instruction} {operands}")
    return rows


def opcode_of(code):
    """The first opcode byte past the prefixes, and whether a segment override came first."""
    i = 0
    segment = False
    while i < len(code) - 1 and code[i] in PREFIX_BYTES:
        segment |= code[i] in SEGMENT_PREFIXES
        i += 1
    return code[i], segment, code[i + 1] if i + 1 < len(code) else None


def operand_token(instruction, operand, opcode, last):
    if operand.type == x86.X86_OP_REG:
        if operand.reg in SEGMENT_REGISTERS:
            return "s"
        if operand.reg == x86.X86_REG_CL and last and instruction.mnemonic in SHIFTS:
            return "cl"
        return f"r{operand.size * 8}"
    if operand.type == x86.X86_OP_MEM:
        return f"m{operand.size * 8}"
    if opcode in (0xD0, 0xD1):
        return "1"
    return "i"


def integer_operand_forms(instruction, opcode):
    """The operand forms of an integer instruction, most specific first."""
    operands = list(instruction.operands)
    tokens = [operand_token(instruction, operand, opcode, 0 < i == len(operands) - 1)
              for i, operand in enumerate(operands)]
    if opcode in ACCUMULATOR_IMMEDIATE and tokens:
        tokens[0] = "a" + tokens[0][1:]
    elif opcode in ACCUMULATOR_MEMORY:
        tokens = ["a" if t.startswith("r") else "m" for t in tokens]
    elif instruction.mnemonic == "xchg" and 0x91 <= opcode <= 0x97:
        tokens = ["a", "r"]
    elif instruction.mnemonic in ("in", "out"):
        tokens = ["a" if t.startswith("r") and o.reg in (x86.X86_REG_AL, x86.X86_REG_AX,
                                                          x86.X86_REG_EAX) else t[:1]
                  for t, o in zip(tokens, operands)]
    sized = ",".join(tokens)
    bare = ",".join(re.sub(r"\d+$", "", t) if t not in ("1",) else t for t in tokens)
    return [sized, bare, ""]


def x87_operand_forms(instruction):
    memory = [o for o in instruction.operands if o.type == x86.X86_OP_MEM]
    if memory:
        kind = "i" if instruction.mnemonic in INTEGER_X87 else "m"
        return [f"{kind}{memory[0].size * 8}", ""]
    if instruction.operands:
        return ["st", ""]
    return [""]


class Pricing:
    """Classifies decoded instructions for one processor and its coprocessor."""

    def __init__(self, processor):
        processor_table, coprocessor_table = TABLES[processor]
        self.processor = processor
        self.rows = read_table(processor_table)
        self.coprocessor_rows = read_table(coprocessor_table)
        mode = capstone.CS_MODE_16
        self.disassembler = capstone.Cs(capstone.CS_ARCH_X86, mode)
        self.disassembler.detail = True

    def decode(self, code, address):
        decoded = list(self.disassembler.disasm(code, address, 1))
        if not decoded:
            raise ValueError(f"no instruction decodes from {code.hex()} at {address:05X}")
        return decoded[0]

    def row(self, instruction, forms, rows):
        for form in forms:
            clocks = rows.get((instruction, form))
            if clocks is not None:
                return clocks, form
        return None, None

    def classify(self, instruction, code):
        """(kind, clocks, coprocessor clocks, segment prefix, text) for one instruction.

        kind is "plain", "jump" (conditional or counted: priced on whether it was taken),
        "call", "return", "shift-cl", "shift-count", "repeat", "escape" or "wait"."""
        opcode, segment, _ = opcode_of(code)
        mnemonic = plain_mnemonic(instruction, code)
        text = f"{mnemonic} {instruction.op_str}".strip()
        if 0xD8 <= opcode <= 0xDF:
            clocks, _ = self.row("esc", [""], self.rows)
            fpu, _ = self.row(mnemonic, x87_operand_forms(instruction), self.coprocessor_rows)
            if fpu is None:
                raise LookupError(f"the coprocessor table has no row for {text!r}")
            return "escape", clocks, fpu, segment, text
        if mnemonic in ("wait", "fwait"):
            clocks, _ = self.row("wait", [""], self.rows)
            return "wait", clocks, None, segment, text
        if mnemonic in CONDITIONAL_JUMPS or mnemonic in COUNTED_JUMPS:
            name = "jcc" if mnemonic in CONDITIONAL_JUMPS else mnemonic.replace("jecxz", "jcxz")
            taken, _ = self.row(name, ["taken"], self.rows)
            not_taken, _ = self.row(name, ["not-taken"], self.rows)
            if taken is None or not_taken is None:
                raise LookupError(f"the processor table has no taken/not-taken rows for {name}")
            return "jump", (taken, not_taken), None, segment, text
        if instruction.id in (x86.X86_INS_LCALL, x86.X86_INS_LJMP):
            mnemonic = "lcall" if instruction.id == x86.X86_INS_LCALL else "ljmp"
        elif mnemonic.startswith("set"):
            mnemonic = "setcc"
        elif mnemonic.startswith("rep") and " " in mnemonic:
            mnemonic = "rep " + mnemonic.split()[-1]
        forms = integer_operand_forms(instruction, opcode)
        clocks, form = self.row(mnemonic, forms, self.rows)
        if clocks is None:
            raise LookupError(f"the {self.processor} table has no row for {text!r} "
                              f"(operands {forms[0] or 'none'})")
        if mnemonic.startswith("rep "):
            kind = "repeat"
        elif clocks.per_count and form.endswith("cl"):
            kind = "shift-cl"
        elif clocks.per_count:
            kind = "shift-count"
        elif mnemonic in ("call", "lcall"):
            kind = "call"
        elif mnemonic in ("ret", "retf"):
            kind = "return"
        else:
            kind = "plain"
        return kind, clocks, None, segment, text

    def prefix_clocks(self):
        clocks, _ = self.row("prefix", ["segment"], self.rows)
        return clocks.high if clocks else 0


def parts_of(instruction):
    """The 386's "components" of an instruction, for the +m of a jump to it: the opcode, the
    ModR/M and SIB bytes together, the displacement and the immediate."""
    parts = 1
    if instruction.modrm_offset:
        parts += 1
    if instruction.disp_offset:
        parts += 1
    if instruction.imm_offset:
        parts += 1
    return parts

"""Where each MSP430 register lives on the 80186 (its home), what an operand becomes there, and
the trade of homes within a function that puts its busiest callee-saved register in BP."""

import re

from flag_analysis import jump_target
from parsing import TranslationError, expression
from repository import repository_path


REGISTER_HOMES = {
    "r1": "sp",
    "r4": "bp",
    "r12": "dx",
    "r13": "cx",
    "r14": "si",
    "r15": "di",
}
# The registers whose homes are words in memory, as the runtime lists them.
REGISTER_WORDS = "platform/i186/registers.asm"


def read_memory_registers(relative):
    with open(repository_path(relative)) as f:
        numbers = re.findall(r"^REGISTER_WORD (\d+)\s*$", f.read(), re.M)
    if not numbers:
        raise TranslationError("%s lists no register words" % relative)
    return ["r" + n for n in numbers]


MEMORY_REGISTERS = read_memory_registers(REGISTER_WORDS)
BYTE_HALVES = {"dx": ("dl", "dh"), "cx": ("cl", "ch")}
# x86 registers that can be a memory operand's base or index in 16-bit addressing.
ADDRESSING = {"si", "di", "bp", "bx"}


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

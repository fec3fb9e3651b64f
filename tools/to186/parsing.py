"""The input read into statements (labels, directives, instructions), and the symbols and
expressions of GAS spelt as nasm spells them."""

import re

from instructions import ALIASES, is_jump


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
        self.in_line = None  # a call's macro with its operands, where fold_arguments named them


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

"""Which MSP430 flags are read where: the backward liveness of C, Z, N and V over the file, the
check that the 80186 forms leave right every flag read, and the runs of one-bit shifts the
liveness lets become one counted shift."""

from instructions import ALL_FLAGS, is_jump, row_of
from parsing import Line, TranslationError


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


# Instructions that leave Z and N as their result's, and write that result to their destination
# (or shift it in place), in both the MSP430's and their 80186 forms.
RESULT_FLAGS = frozenset("ZN")


def sets_result_flags(line):
    row = row_of(line.name)
    return (line.kind == "insn" and not line.superseded and RESULT_FLAGS <= row.writes and
            RESULT_FLAGS <= row.kept and
            (row.stores or row.form == "shift" or line.name == "rra") and
            "r2" not in line.operands)


def drop_repeated_tests(lines):
    """A test of the operand the instruction before it has just written (clang's `tst` after a
    decrement) whose only flags read are Z and N: the instruction's own flags are those, so the
    test goes and the flags read after it are read after the instruction."""
    out = []
    for line in lines:
        previous = out[-1] if out else None
        if (line.kind == "insn" and line.name == "cmp" and line.operands[0] == "#0" and
                line.live_out <= RESULT_FLAGS and previous is not None and
                sets_result_flags(previous) and previous.byte == line.byte and
                previous.operands[-1] == line.operands[-1]):
            previous.live_out = previous.live_out | line.live_out
            continue
        out.append(line)
    return out


# The callee-saved registers a function may trade with r4, whose home is BP, the one x86
# register such a register can have: r8-r10 only where the function calls no 64-bit helper,

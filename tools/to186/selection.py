"""The 80186 instructions chosen for each MSP430 instruction, its operands' homes and the flags
read after it."""

import re

from allocation import BYTE_HALVES, Operand, parse_operand
from instructions import CARRY, is_jump, row_of
from parsing import TranslationError, expression, symbol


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
# file named (in the repository): no CALL and RET, the same registers lost. None takes an
# argument on the stack.
IN_LINE_ROUTINES = {
    "UnscaledSum": ("UNSCALED_SUM", "numeric/i186/unscaled_products.mac"),
    "UnscaledDifference": ("UNSCALED_DIFFERENCE", "numeric/i186/unscaled_products.mac"),
    "EstimatePosition": ("ESTIMATE_POSITION", "numeric/i186/position_estimate.mac"),
    "__mspabi_mpyi": ("MULTIPLY_WORDS", "platform/i186/multiply.mac"),
    "PcPokeFar": ("POKE_FAR", "platform/pc/i186/pc.mac"),
}
# The same routines' macros for a second operand (CX) known to be a constant, which they take.
BY_CONSTANT = {"__mspabi_mpyi": "MULTIPLY_WORDS_BY"}
# And for operands named (fold_arguments): the macro, and the registers its operands are the
# values of, in the macro's order.
WITH_OPERANDS = {
    "UnscaledSum": ("UNSCALED_SUM_OF", ["r12", "r13", "r14", "r15"]),
    "UnscaledDifference": ("UNSCALED_DIFFERENCE_OF", ["r12", "r13", "r14", "r15"]),
}
ARGUMENT_REGISTER = re.compile(r"\br1[2-5]\b")


def foldable_source(text):
    """An argument's source the macro can take as it is: a register or memory word that needs
    no address worked out first and involves no argument register."""
    if ARGUMENT_REGISTER.search(text) or re.search(r"\br[0-3]\b", text) or text.startswith("#"):
        return None
    operand = parse_operand(text)
    if operand.setup or operand.kind == "imm":
        return None
    return operand.word_form()


def fold_arguments(lines):
    """The plain loads of a WITH_OPERANDS routine's argument registers just before its call
    are left out, and the macro takes their sources as its operands; an argument register not
    loaded there is its own operand. The loads read no argument register, so their order does
    not matter, and nothing else lies between them and the call."""
    for k, line in enumerate(lines):
        if not (line.kind == "insn" and line.name == "call" and
                line.operands[0].lstrip("#") in WITH_OPERANDS):
            continue
        macro, registers = WITH_OPERANDS[line.operands[0].lstrip("#")]
        sources = {}
        loads = []
        j = k - 1
        while j >= 0:
            load = lines[j]
            if not (load.kind == "insn" and load.name == "mov" and not load.byte and
                    not load.superseded and load.operands[1] in registers):
                break
            source = foldable_source(load.operands[0])
            if source is None:
                break
            sources.setdefault(load.operands[1], source)
            loads.append(load)
            j -= 1
        if not loads:
            continue
        for load in loads:
            load.superseded = True
        operands = [sources.get(r, parse_operand(r).word_form()) for r in registers]
        line.in_line = "%s %s" % (macro, ", ".join(operands))


def translate_one(em, line):
    op = line.name
    operand = parse_operand(line.operands[0])
    if op == "call":
        routine = line.operands[0].lstrip("#")
        if operand.kind == "imm" and routine in IN_LINE_ROUTINES:
            macro, include = IN_LINE_ROUTINES[routine]
            em.includes.add(include)
            if routine in BY_CONSTANT and em.constant_in("cx") is not None:
                macro = "%s %s" % (BY_CONSTANT[routine], em.constant_in("cx"))
            if line.in_line is not None:
                macro = line.in_line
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


def translate_instruction(em, line):
    """The 80186 lines of one MSP430 instruction."""
    op = line.name
    if line.superseded:
        return
    if is_jump(op):
        translate_jump(em, line, "C" in line.live_out)
        return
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
        return
    if row_of(op).form == "none":
        em.emit(row_of(op).x86)
        if op != "nop":
            em.inverted = False
        return
    if row_of(op).form == "two":
        if len(line.operands) != 2:
            raise TranslationError("two operands expected: " + line.source.strip())
        if op == "mov" and line.operands[0] == "#0" and not line.byte:
            dst = parse_operand(line.operands[1])
            for s in dst.setup:
                em.emit(s)
            em.emit("mov %s, 0" % dst.word_form())
            return
        translate_two(em, line)
        if row_of(op).writes:
            em.inverted = row_of(op).borrow
        return
    if row_of(op).form == "one":
        translate_one(em, line)
        return
    if row_of(op).form == "shift":
        operand = parse_operand(line.operands[0])
        for s in operand.setup:
            em.emit(s)
        em.emit("%s %s, %s" % (row_of(op).x86, operand.word_form(), line.operands[1]))
        em.inverted = False
        return
    raise TranslationError("an instruction the translation lacks: " + line.source.strip())

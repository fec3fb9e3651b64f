"""The assembler directives: sections, alignment, data and strings, as nasm writes them."""

from parsing import TranslationError, expression, split_operands, symbol, symbols_in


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


class Output:
    """What the translation of a whole file gathers besides its lines: the section it is in,
    the symbols it defines, refers to and makes global, and the common symbols for .bss."""

    def __init__(self):
        self.section = None
        self.defined = set()
        self.referenced = set()
        self.globals_ = []
        self.bss_symbols = []


def translate_directive(em, out, line):
    """The directive's lines, and what it tells the output of the file."""
    name = line.name
    args = line.operands[0] if line.operands else ""
    if name in (".text", ".data", ".bss"):
        out.section = section_of(name)
        em.out.append("section %s %s" % (out.section, SECTION_ATTRIBUTES[out.section]))
    elif name == ".section":
        out.section = section_of(args.split(",")[0])
        if out.section is not None:
            em.out.append("section %s %s" % (out.section, SECTION_ATTRIBUTES[out.section]))
    elif out.section is None:
        return
    elif name == ".globl":
        out.globals_.append(symbol(args.strip()))
    elif name in (".p2align", ".align", ".balign"):
        amount = int(args.split(",")[0])
        alignment = 1 << amount if name == ".p2align" else amount
        if alignment > 1:
            em.out.append("\talign %d%s" % (alignment, ", resb 1" if out.section == ".bss" else
                                            "" if out.section == ".text" else ", db 0"))
    elif name in DATA_WIDTHS and out.section == ".bss":
        width = {"db": 1, "dw": 2, "dd": 4, "dq": 8}[DATA_WIDTHS[name]]
        em.emit("resb %d" % (width * len(split_operands(args))))
    elif name in DATA_WIDTHS:
        values = [expression(v) for v in split_operands(args)]
        for v in values:
            out.referenced.update(symbols_in(v))
        em.emit("%s %s" % (DATA_WIDTHS[name], ", ".join(values)))
    elif name in (".zero", ".space"):
        count = int(args.split(",")[0], 0)
        em.emit(("resb %d" if out.section == ".bss" else "times %d db 0") % count)
    elif name in (".asciz", ".ascii", ".string"):
        data = string_bytes(args)
        if name != ".ascii":
            data += b"\0"
        em.emit("db " + ", ".join("0x%02X" % b for b in data))
    elif name in (".comm", ".lcomm"):
        parts = split_operands(args)
        out.bss_symbols.append((symbol(parts[0]), int(parts[1], 0),
                                int(parts[2], 0) if len(parts) > 2 else 2))
        out.defined.add(symbol(parts[0]))
        if name == ".comm":
            out.globals_.append(symbol(parts[0]))
    elif name in (".local", ".weak"):
        # An inline function or variable each object that uses it defines for itself:
        # kept local to the object, so the copies never meet at the link.
        pass
    elif name in IGNORED:
        pass
    else:
        raise TranslationError("a directive the translation lacks: " + line.source.strip())

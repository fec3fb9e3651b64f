"""The routines of a .COM program and the stage of the frame each belongs to.

A .COM has no symbols, but the build keeps the ELF it was made from; the ELF is found as the
one whose flat image is the .COM byte for byte, so no path inside the build is assumed. Its
symbols (binutils' nm) name the routines; stages.tsv names the stage of each routine that has
one, and a callee without one counts for its caller's stage.
"""

import bisect
import glob
import os
import re
import subprocess
import tempfile

from clock_tables import HERE

COM_ORIGIN = 0x100


def flat_image(elf):
    with tempfile.NamedTemporaryFile() as image:
        subprocess.run(["objcopy", "-O", "binary", elf, image.name], check=True,
                       capture_output=True)
        return image.read()


def tree_of(path):
    """The build tree a file lies in: the nearest folder above it with a CMakeCache.txt."""
    folder = os.path.dirname(os.path.abspath(path))
    while folder != os.path.dirname(folder):
        if os.path.exists(os.path.join(folder, "CMakeCache.txt")):
            return folder
        folder = os.path.dirname(folder)
    return os.path.dirname(os.path.abspath(path))


def find_elf(com):
    with open(com, "rb") as f:
        program = f.read()
    for elf in sorted(glob.glob(os.path.join(tree_of(com), "**", "*.elf"), recursive=True)):
        try:
            if flat_image(elf) == program:
                return elf
        except subprocess.CalledProcessError:
            continue
    return None


def plain_name(demangled):
    """ProjectPage(short, short), (anonymous namespace)::Angle(short) and
    void ProjectRows<(short)0>(short) as ProjectPage, Angle and ProjectRows: the names
    stages.tsv and the report use, one for all of a template's instances."""
    name = demangled.replace("(anonymous namespace)::", "")
    while True:
        shorter = re.sub(r"<[^<>]*>", "", name)
        if shorter == name:
            break
        name = shorter
    name = name.split("(", 1)[0].split(" ")[-1]
    return name.split("::")[-1] or demangled


class Symbols:
    """Routines (code symbols, their local labels aside) and data objects of one ELF."""

    def __init__(self, elf):
        listing = subprocess.run(["nm", "-n", "-S", "-C", "--defined-only", elf], check=True,
                                 capture_output=True, text=True).stdout
        self.routine_starts = []
        self.routine_names = []
        self.data = {}
        for line in listing.splitlines():
            fields = line.split(" ", 2)
            if len(fields) < 3:
                continue
            if len(fields[1]) == 1:
                address, kind, name = fields
                size = "0"
            else:
                address, size = fields[:2]
                kind, _, name = fields[2].partition(" ")
            address = int(address, 16)
            if kind in "tT":
                if name.startswith("..") or "." in name.split("(")[0]:
                    continue
                self.routine_starts.append(address)
                self.routine_names.append(plain_name(name))
            elif kind in "bBdDrR":
                self.data.setdefault(plain_name(name), (address, int(size, 16)))
        self.image = flat_image(elf)
        self.text_end = COM_ORIGIN + len(self.image)
        sections = subprocess.run(["readelf", "-S", "-W", elf], check=True, capture_output=True,
                                  text=True).stdout
        for line in sections.splitlines():
            fields = line.replace("[ ", "[").split()
            if len(fields) > 5 and fields[1] == ".text":
                self.text_end = int(fields[3], 16) + int(fields[5], 16)

    def routine_at(self, address):
        """(name, start, end) of the routine holding an address of the program's segment."""
        i = bisect.bisect_right(self.routine_starts, address) - 1
        if i < 0:
            return "(start)", COM_ORIGIN, self.routine_starts[0] if self.routine_starts else 0
        end = (self.routine_starts[i + 1] if i + 1 < len(self.routine_starts)
               else self.text_end)
        return self.routine_names[i], self.routine_starts[i], end

    def routines_named(self, name):
        """(name, start, end) of each routine of that name: a template's instances share it."""
        return [self.routine_at(start)
                for start, known in zip(self.routine_starts, self.routine_names) if known == name]


def read_stage_rules():
    """[(routine, stage, from, until)] from stages.tsv."""
    rules = []
    with open(os.path.join(HERE, "stages.tsv"), encoding="utf-8") as table:
        lines = [line.rstrip("\n") for line in table if not line.startswith("#")]
    for line in lines[1:]:
        if not line.strip():
            continue
        fields = (line.split("\t") + ["", ""])[:4]
        rules.append(tuple(fields))
    return rules


def references(instruction, span):
    """Whether an instruction's memory operand or immediate lies in a data object."""
    from capstone import x86_const as x86
    start, size = span
    for operand in instruction.operands:
        if operand.type == x86.X86_OP_MEM:
            value = operand.mem.disp & 0xFFFF
        elif operand.type == x86.X86_OP_IMM:
            value = operand.imm & 0xFFFF
        else:
            continue
        if start <= value < start + max(size, 1):
            return True
    return False


def mark_stage(symbols, pricing, stages, bounds, routine, stage, first, until):
    """Marks one routine's instructions with a stage, or the spans of them from each first
    reference to `first` to the next to `until`; returns notes of what it could not mark."""
    start, end = bounds
    code = symbols.image[start - COM_ORIGIN:end - COM_ORIGIN]
    instructions = list(pricing.disassembler.disasm(code, start))
    if not first:
        for instruction in instructions:
            stages.setdefault(instruction.address, stage)
        return []
    spans = [symbols.data.get(first), symbols.data.get(until)]
    if None in spans:
        return [f"{routine}: no {first} or {until} in the program, so no {stage} span"]
    inside = False
    marked = 0
    for instruction in instructions:
        if not inside and references(instruction, spans[0]):
            inside = True
        elif inside and references(instruction, spans[1]):
            # Not the end of the routine: a loop compiled once for each page has a span in each.
            inside = False
        if inside:
            stages[instruction.address] = stage
            marked += 1
    if not marked:
        return [f"{routine}: nothing refers to {first}, so no {stage} span"]
    return []


def stage_spans(symbols, pricing):
    """{address: stage} for each instruction of a routine with a stage: the routine's own, or a
    span's, from the first instruction that refers to the span's `from` object up to the first
    that refers to its `until` one, in the order the code is laid out."""
    stages = {}
    notes = []
    for routine, stage, first, until in read_stage_rules():
        for _, start, end in symbols.routines_named(routine):
            notes += mark_stage(symbols, pricing, stages, (start, end), routine, stage, first, until)
    return stages, notes

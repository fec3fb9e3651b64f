#!/usr/bin/python3
# Debian's own interpreter: unicorn and capstone come as its packages (python3-unicorn,
# python3-capstone), which another python3 on the PATH does not see.
"""How many clocks each frame of a DOS program costs on the processor it is for.

    dos_clocks.py [options] [BUILD | PROGRAM.COM ...]

Runs each .COM on a PC of its own (unicorn's x86 in real mode, with the DOS and BIOS services
the demo uses, the VGA's retrace bit, DAC and frame memory) and prices every instruction it runs
from the processor's data-sheet clock table (i80186.tsv and i8087.tsv for the 80186 programs,
i80386.tsv and i80387.tsv for the 386 ones, beside this file). Without programs it measures the
80186 and 386 builds of DOTCLOUD.COM and DOTCLD87.COM of the build tree BUILD (default build),
as that tree's DOS programs list them (BUILD/bench/dos_programs.tsv).

Options:
  --frames N        frames to measure (default 64)
  --clock HH:MM:SS.hh
                    the time of day DOS returns, which seeds the cloud (default 12:34:56.78)
  --mhz F           the processor's clock for the emulated retrace (default 8)
  --per-frame       a line for every frame besides the summary
  --check HOST      also compare the frames the program leaves in frame memory at each retrace
                    with those of the Linux program HOST captured for the same clock (for one
                    PROGRAM.COM); exit status 1 when they differ
  --routines N      routines listed (default 12)
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from clock_counter import STAGES, WAIT, ClockCounter  # noqa: E402
from clock_tables import Pricing  # noqa: E402
from emulated_pc import RETRACE_HZ, EmulatedPc, ProgramFault  # noqa: E402
from program_symbols import Symbols, find_elf, stage_spans  # noqa: E402

REPORT_MHZ = (4.77, 8.0, 10.0)
PROCESSOR_NAMES = {"80186": "an 80186", "80386": "a 386"}


class UsageError(Exception):
    pass


def parse_clock(text):
    try:
        hms, hundredths = text.split(".")
        hours, minutes, seconds = (int(part) for part in hms.split(":"))
        value = (hours, minutes, seconds, int(hundredths))
    except ValueError:
        raise UsageError(f"--clock {text!r} is not HH:MM:SS.hh") from None
    if not (hours < 24 and minutes < 60 and seconds < 60 and value[3] < 100):
        raise UsageError(f"--clock {text!r} is not a time of day")
    return value


def processor_of(symbols):
    """The 386 build's code has operand-size and address-size prefixes; the 80186's none."""
    from capstone import CS_ARCH_X86, CS_MODE_16, Cs
    disassembler = Cs(CS_ARCH_X86, CS_MODE_16)
    code = symbols.image[:symbols.text_end - 0x100]
    offset = 0
    while offset < len(code):
        decoded = False
        for instruction in disassembler.disasm(code[offset:], 0x100 + offset):
            if instruction.bytes[0] in (0x66, 0x67):
                return "80386"
            offset += instruction.size
            decoded = True
        if not decoded:
            offset += 1
    return "80186"


def listed_programs(build):
    """[(label, COM path, host program)] from the tree's list of its DOS programs."""
    listing = os.path.join(build, "bench", "dos_programs.tsv")
    if not os.path.exists(listing):
        raise UsageError(f"{listing!r} is missing: configure {build!r} with cmake first, "
                         "or name the .COM programs")
    programs = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3:
                programs.append(tuple(fields))
    return programs


class Measurement:
    def __init__(self, com, label, processor, counter, pc, notes):
        self.com = com
        self.label = label
        self.processor = processor
        self.counter = counter
        self.pc = pc
        self.notes = notes


def measure(com, label, frames, time_of_day, mhz):
    elf = find_elf(com)
    if elf is None:
        raise UsageError(f"no ELF in the build tree of {com!r} makes it; its routines are "
                         "needed to split the clocks")
    symbols = Symbols(elf)
    processor = processor_of(symbols)
    pricing = Pricing(processor)
    stages, notes = stage_spans(symbols, pricing)
    with open(com, "rb") as f:
        program = f.read()
    pc = EmulatedPc(program, time_of_day, mhz, key_after=frames + 1)
    counter = ClockCounter(pc, pricing, symbols, stages)
    counter.attach()
    pc.run()
    if pc.exit_code != 0 or not counter.frames:
        raise ProgramFault(f"{label} ended with exit code {pc.exit_code} after "
                           f"{len(counter.frames)} frames: "
                           f"{pc.output.decode('latin-1').strip()!r}")
    return Measurement(com, label, processor, counter, pc, notes)


def frames_a_second(works, mhz):
    """Frames a second on a processor at `mhz`: each frame's work starts as a retrace begins,
    and the next starts at the first retrace to begin after it."""
    period = mhz * 1e6 / RETRACE_HZ
    retraces = 0
    for work in works:
        retraces += int(work // period) + 1
    return len(works) * RETRACE_HZ / retraces


def thousands(value):
    return f"{round(value):,}"


def print_measurement(m, mhz, routines, per_frame):
    frames = m.counter.frames
    works = [f.work for f in frames]
    name = PROCESSOR_NAMES[m.processor]
    print(f"{m.label}: {len(frames)} frames on {name}, clocks by its data sheet "
          f"({m.com})")
    print(f"  clocks a frame, the wait aside: min {thousands(min(works))}   "
          f"median {thousands(statistics.median(works))}   max {thousands(max(works))}")
    total = sum(works)
    parts = []
    for i, stage in enumerate(STAGES):
        if i == WAIT:
            continue
        clocks = sum(f.stages[i] for f in frames)
        parts.append(f"{stage} {thousands(clocks / len(frames))} ({clocks / total:.0%})")
    print("  by stage, mean clocks a frame: " + ", ".join(parts))
    waits = [f.wait for f in frames]
    print(f"  the wait for the retrace at {mhz:g} MHz: mean {thousands(statistics.mean(waits))}"
          f" clocks a frame")
    stall = sum(f.stall for f in frames)
    busy = sum(f.busy_escapes for f in frames)
    if stall or busy:
        line = f"  of the clocks, waiting for the coprocessor: {thousands(stall / len(frames))} a frame"
        if busy and m.processor == "80186":
            line += f"; {busy} coprocessor instructions found the 8087 still busy (a fault)"
        elif busy:
            line += f", {busy} times at a coprocessor instruction"
        print(line)
    by_routine = {}
    for offset, clocks in m.counter.cost_by_address.items():
        routine, _, _ = m.counter.symbols.routine_at(offset)
        by_routine[routine] = by_routine.get(routine, 0) + clocks
    print(f"  by routine, its own mean clocks a frame (the wait aside), the top {routines}:")
    for routine, clocks in sorted(by_routine.items(), key=lambda item: -item[1])[:routines]:
        print(f"    {routine:<34} {thousands(clocks / len(frames)):>10} {clocks / total:6.1%}")
    rates = ", ".join(f"{speed:g} MHz {frames_a_second(works, speed):.1f}"
                      for speed in REPORT_MHZ)
    print(f"  frames a second, at most {RETRACE_HZ} (one a retrace): {rates}")
    for note in m.notes:
        print(f"  note: {note}")
    if per_frame:
        print("  frame " + " ".join(f"{s:>10}" for s in ["work"] + STAGES))
        for n, f in enumerate(frames, 1):
            print(f"  {n:5} {f.work:>10} " + " ".join(f"{c:>10}" for c in f.stages))


def check_frames(m, host, clock_text, key_after):
    """The frames the program left in frame memory at each retrace (and at its end), against
    the Linux program's capture for the same clock and keystroke."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                    "tests", "programs", "host"))
    from reference_model import read_png
    seen = m.counter.snapshots[1:]
    with tempfile.TemporaryDirectory() as capture:
        environment = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK=clock_text,
                           DOTCLOUD_KEY_AFTER=str(key_after), DOTCLOUD_CAPTURE=capture)
        subprocess.run([host], env=environment, stdin=subprocess.DEVNULL, check=True,
                       timeout=60)
        names = sorted(n for n in os.listdir(capture) if n.startswith("frame-"))
        if len(names) != len(seen):
            print(f"{m.label}: {len(seen)} frames seen here, {len(names)} in the capture of "
                  f"{host}")
            return False
        for n, name in enumerate(names):
            expected, _ = read_png(os.path.join(capture, name))
            if seen[n] != expected:
                at = next(i for i in range(len(expected)) if seen[n][i] != expected[i])
                print(f"{m.label}: frame {n + 1} differs from {host}'s at offset {at} (row "
                      f"{at // 320}, column {at % 320}): {seen[n][at]} here, {expected[at]} there")
                return False
            if not any(seen[n]):
                print(f"{m.label}: frame {n + 1} is blank")
                return False
    print(f"{m.label}: {len(seen)} frames agree byte for byte with {host}'s capture")
    return True


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--frames", type=int, default=64)
    parser.add_argument("--clock", default="12:34:56.78")
    parser.add_argument("--mhz", type=float, default=8.0)
    parser.add_argument("--per-frame", action="store_true")
    parser.add_argument("--check")
    parser.add_argument("--routines", type=int, default=12)
    args = parser.parse_args(argv)
    try:
        time_of_day = parse_clock(args.clock)
        if args.frames < 1:
            raise UsageError(f"--frames {args.frames} is not a count of frames")
        if args.mhz <= 0:
            raise UsageError(f"--mhz {args.mhz:g} is not a clock rate")
        paths = args.paths or ["build"]
        if len(paths) == 1 and os.path.isdir(paths[0]):
            programs = [(label, com) for label, com, _ in listed_programs(paths[0])]
        else:
            programs = [(os.path.basename(p), p) for p in paths]
        for _, com in programs:
            if not os.path.isfile(com):
                raise UsageError(f"no program {com!r}")
        if args.check and len(programs) != 1:
            raise UsageError("--check compares one program with its Linux program")
        agree = True
        for label, com in programs:
            m = measure(com, label, args.frames, time_of_day, args.mhz)
            print_measurement(m, args.mhz, args.routines, args.per_frame)
            if args.check:
                agree = check_frames(m, args.check, args.clock, args.frames + 1)
        return 0 if agree else 1
    except (UsageError, ProgramFault, LookupError) as error:
        print(f"dos_clocks: {error}", file=sys.stderr)
        return 1 if isinstance(error, (ProgramFault, LookupError)) else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

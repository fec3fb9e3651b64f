"""Builds an 80186 .COM from nasm sources (with the runtime's start-up and register words
linked in), runs it in DOSBox, and returns the RESULT.BIN it writes: the glue of the
translator's and the runtime's table checks."""

import os
import subprocess
import sys


def write_results_and_exit(byte_count):
    """The nasm lines that end a harness: the table at results to RESULT.BIN, exit code 0."""
    return [
        "\tmov ah, 0x3C", "\txor cx, cx", "\tmov dx, result_name", "\tint 0x21",
        "\tjc .failed", "\tmov bx, ax", "\tmov ah, 0x40", "\tmov cx, %d" % byte_count,
        "\tmov dx, results", "\tint 0x21", "\tmov ah, 0x3E", "\tint 0x21",
        "\tmov ax, 0x4C00", "\tint 0x21",
        ".failed:", "\tmov ax, 0x4C01", "\tint 0x21",
        "result_name: db 'RESULT.BIN', 0",
        "section .bss nobits alloc noexec write align=2",
        "results: resb %d" % byte_count,
    ]


def runtime_source(root, name):
    """A runtime file: the 80186's own helpers, or the DOS program's start-up."""
    for folder in (("platform", "i186"), ("platform", "dos", "i186")):
        path = os.path.join(root, *folder, name + ".asm")
        if os.path.exists(path):
            return path
    sys.exit("no runtime file %s.asm" % name)


def run(root, work, sources, runtime=("com_start", "registers")):
    """sources: (object name, nasm file) pairs. Returns RESULT.BIN as 16-bit words."""
    objects = []
    everything = list(sources) + [(name, runtime_source(root, name)) for name in runtime]
    for name, source in everything:
        subprocess.run(["nasm", "-f", "elf32", "-Werror", "-I", root + os.sep, "-o", name + ".o",
                        source],
                       cwd=work, check=True)
        objects.append(name + ".o")
    subprocess.run(["ld", "-m", "elf_i386", "--no-warn-rwx-segments", "-T",
                    os.path.join(root, "programs", "dos", "com.ld"), "-o", "harness.elf"] +
                   objects, cwd=work, check=True)
    subprocess.run(["objcopy", "-O", "binary", "harness.elf", "HARNESS.COM"], cwd=work,
                   check=True)
    with open(os.path.join(work, "TEST.BAT"), "wb") as f:
        f.write(b"@ECHO OFF\r\nHARNESS\r\n")
    subprocess.run(["bash", os.path.join(root, "tests", "programs", "dos", "dosbox_run.sh"), "--timeout",
                    "60", work], check=True)
    path = os.path.join(work, "RESULT.BIN")
    if not os.path.exists(path):
        sys.exit("the harness wrote no RESULT.BIN")
    with open(path, "rb") as f:
        data = f.read()
    return [data[k] | data[k + 1] << 8 for k in range(0, len(data), 2)]

#!/usr/bin/env python3
"""The boot floppies on an emulated PC: qemu (-accel tcg), driven through its QMP socket.

    qemu_floppy_test.py frames IMAGE HOST_PROGRAM [--pictures DIR]
    qemu_floppy_test.py frames87 IMAGE HOST_PROGRAM87 [--pictures DIR]
    qemu_floppy_test.py exits IMAGE [--pictures DIR]
    qemu_floppy_test.py alone IMAGE [--pictures DIR]
    qemu_floppy_test.py damaged IMAGE CASE [--pictures DIR]

frames: the floppy boots into DOTCLOUD.COM with the clock set (-rtc base), and every frame read
from the VGA's memory is one the host program draws for the time of day the floppy's DOS
stand-in gave it (or, caught while a frame was being erased and drawn, a mix of two frames in a
row), at least two of them whole and different.
frames87: the same for DOTCLD87.COM, which a key on the exit screen starts, on qemu's x87.
exits: a key ends the demo with the exit screen's line and a key starts DOTCLD87.COM, which a
Ctrl-Break ends with ^C and exit code 255; then a key starts DOTCLOUD.COM again.
alone: on a copy of the image without DOTCLD87.COM, a key ends the demo and the next starts the
same program again.
unknown-call: a program in DOTCLOUD.COM's place that asks for a DOS service the stand-in does
not give (INT 21h AH=30h) is ended with a line that names it and exit code 255.
damaged: a copy of the image spoilt as CASE says gives one line that says so, and nothing else.
--pictures keeps the screens seen as PNG files, to look at.
"""

import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs",
                                "host"))
from reference_model import read_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUT = os.path.join(HERE, "..", "..", "..", "platform", "boot", "boot_layout.inc")
FRAME_ADDRESS = 0xA0000
FRAME_BYTES = 64000
TEXT_ADDRESS = 0xB8000
TEXT_COLUMNS, TEXT_ROWS = 80, 25
VIDEO_MODE_ADDRESS = 0x449  # the BIOS data area's current video mode
MODE_13H, MODE_TEXT = 0x13, 0x03
# One turn of the cloud: every angle is back where it started after 720 frames.
FRAMES_PER_TURN = 720
RTC_BASE = "2027-01-05T12:34:56"
# However slowly an emulated PC boots on a busy machine, it reads the clock within this long.
CLOCK_SLACK_SECONDS = 60
WAIT_SECONDS = 60
FRAME_SAMPLES = 6


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def layout_value(name):
    with open(LAYOUT) as f:
        for line in f:
            match = re.match(rf"{name}\s+equ\s+(0x[0-9A-Fa-f]+|[0-9]+)", line)
            if match:
                return int(match.group(1), 0)
    raise KeyError(f"{name} is not in {LAYOUT}")


class Machine:
    """One qemu run of a floppy image, with a QMP connection to it."""

    def __init__(self, image, work):
        self.work = work
        path = os.path.join(work, "qmp.sock")
        self.process = subprocess.Popen(
            ["qemu-system-i386", "-accel", "tcg", "-m", "4", "-display", "none",
             "-vga", "std,retrace=precise", "-net", "none", "-boot", "a",
             "-drive", f"if=floppy,format=raw,file={image}", "-rtc", f"base={RTC_BASE}",
             "-qmp", f"unix:{path},server=on,wait=off"],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "qemu.log"), "w"))
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            try:
                self.socket = socket.socket(socket.AF_UNIX)
                self.socket.connect(path)
                break
            except OSError:
                self.socket.close()
                if self.process.poll() is not None or time.monotonic() > deadline:
                    fail("qemu did not start: " + open(os.path.join(work, "qemu.log")).read())
                time.sleep(0.05)
        self.stream = self.socket.makefile("rw")
        self.reply()
        self.command("qmp_capabilities")
        self.dumps = 0

    def reply(self):
        while True:
            line = self.stream.readline()
            if not line:
                fail("qemu closed its QMP connection")
            message = json.loads(line)
            if "event" not in message:
                if "error" in message:
                    fail(f"qemu: {message['error']}")
                return message.get("return")

    def command(self, name, **arguments):
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        self.stream.write(json.dumps(message) + "\n")
        self.stream.flush()
        return self.reply()

    def memory(self, address, size):
        self.dumps += 1
        path = os.path.join(self.work, f"dump-{self.dumps}.bin")
        self.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def video_mode(self):
        return self.memory(VIDEO_MODE_ADDRESS, 1)[0]

    def text_lines(self):
        cells = self.memory(TEXT_ADDRESS, TEXT_COLUMNS * TEXT_ROWS * 2)
        text = bytes(cells[0::2]).decode("cp437")
        lines = [text[row * TEXT_COLUMNS:(row + 1) * TEXT_COLUMNS].rstrip()
                 for row in range(TEXT_ROWS)]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def press(self, *keys):
        self.command("send-key", keys=[{"type": "qcode", "data": key} for key in keys])

    def wait_for(self, what, check):
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            result = check()
            if result:
                return result
            if time.monotonic() > deadline:
                fail(f"no {what} within {WAIT_SECONDS} s")
            time.sleep(0.1)

    def picture(self, directory, name):
        if directory:
            self.command("screendump", filename=os.path.join(directory, name), format="png")

    def close(self):
        try:
            self.command("quit")
        except (OSError, SystemExit):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def clock_given(machine):
    record = machine.memory(layout_value("STANDIN_CLOCK_RECORD"), 4)
    cx, dx = record[0] | record[1] << 8, record[2] | record[3] << 8
    return cx >> 8, cx & 0xFF, dx >> 8, dx & 0xFF


def host_frames(host, clock, work):
    folder = os.path.join(work, "host")
    os.mkdir(folder)
    env = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK=clock,
               DOTCLOUD_KEY_AFTER=str(FRAMES_PER_TURN), DOTCLOUD_CAPTURE=folder)
    subprocess.run([host], env=env, stdin=subprocess.DEVNULL, check=True, timeout=120)
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-"))
    return [read_png(os.path.join(folder, name))[0] for name in names]


def place_in_turn(frame, frames):
    """The frame's index in the host's turn and True, or for a frame caught half erased and
    drawn, every byte from the frame before, 0, or the frame after, the later frame's index and
    False. None when it is neither."""
    for n, candidate in enumerate(frames):
        if frame == candidate:
            return n, True
    lit = [(at, value) for at, value in enumerate(frame) if value]
    for n in range(len(frames)):
        before, after = frames[n - 1], frames[n]
        if all(value in (before[at], after[at]) for at, value in lit):
            return n, False
    return None


def check_frames(args, machine, work):
    machine.wait_for("mode 13h", lambda: machine.video_mode() == MODE_13H)
    compare_frames(args, machine, work, "DOTCLOUD.COM")


def check_frames87(args, machine, work):
    end_with_key(args, machine, "qemu-before-dotcld87.png",
                 "DOTCLOUD.COM ended by a key (exit code 0). A key starts DOTCLD87.COM.")
    machine.press("spc")
    machine.wait_for("DOTCLD87's mode 13h", lambda: machine.video_mode() == MODE_13H)
    compare_frames(args, machine, work, "DOTCLD87.COM")


def compare_frames(args, machine, work, program):
    samples = []
    for _ in range(FRAME_SAMPLES):
        time.sleep(0.3)
        machine.command("stop")
        samples.append(machine.memory(FRAME_ADDRESS, FRAME_BYTES))
        machine.command("cont")
    machine.picture(args.pictures, "qemu-cloud.png")
    hours, minutes, seconds, hundredths = clock_given(machine)
    base = [int(part) for part in RTC_BASE.split("T")[1].split(":")]
    given = hours * 3600 + minutes * 60 + seconds
    since_base = given - (base[0] * 3600 + base[1] * 60 + base[2])
    # The BIOS counts from the clock's whole second in whole ticks, the last of which can fall
    # before it.
    if not -1 <= since_base <= CLOCK_SLACK_SECONDS or hundredths > 99:
        fail(f"the stand-in gave the time {hours:02}:{minutes:02}:{seconds:02}.{hundredths:02}, "
             f"not one just after the clock's {RTC_BASE}")
    clock = f"{hours:02}:{minutes:02}:{seconds:02}.{hundredths:02}"
    frames = host_frames(args.host, clock, work)
    if len(frames) != FRAMES_PER_TURN:
        fail(f"the host program drew {len(frames)} frames, not {FRAMES_PER_TURN}")
    places, whole = [], set()
    for n, sample in enumerate(samples):
        if not any(sample):
            fail(f"sample {n + 1} of the frame memory is blank")
        found = place_in_turn(sample, frames)
        if found is None:
            fail(f"sample {n + 1} of the frame memory is no frame the host draws for {clock}")
        places.append(found[0])
        if found[1]:
            whole.add(found[0])
    # The drawing takes a sliver of each frame's time: most samples find a whole frame.
    if len(whole) < 2:
        fail(f"fewer than two samples are whole frames, and different ones: {places}")
    print(f"ok: {program} on {os.path.basename(args.image)} drew frames "
          f"{[p + 1 for p in places]} of the host's turn for the clock {clock}")


def last_line(machine):
    lines = machine.text_lines()
    return lines[-1] if lines else ""


def wait_for_line(machine, what, pattern):
    def seen():
        if machine.video_mode() != MODE_TEXT:
            return None
        return machine.text_lines() if re.fullmatch(pattern, last_line(machine)) else None
    return machine.wait_for(what, seen)


def end_with_key(args, machine, picture, expected):
    """A key ends the demo: the exit screen shows only the expected line."""
    machine.wait_for("mode 13h", lambda: machine.video_mode() == MODE_13H)
    machine.press("spc")
    lines = wait_for_line(machine, "exit screen after a key", r"DOTCLOUD\.COM ended .*")
    machine.picture(args.pictures, picture)
    if lines != [expected]:
        fail(f"after a key the screen shows {lines}, not only {expected!r}")
    return lines


def check_exits(args, machine, _work):
    lines = end_with_key(args, machine, "qemu-after-key.png",
                         "DOTCLOUD.COM ended by a key (exit code 0). A key starts DOTCLD87.COM.")
    # The key that ended the demo was not taken for the answer: the screen stays.
    time.sleep(1)
    if machine.video_mode() != MODE_TEXT or machine.text_lines() != lines:
        fail("the exit screen did not wait for a key")
    machine.press("a")
    machine.wait_for("DOTCLD87's mode 13h", lambda: machine.video_mode() == MODE_13H)
    machine.press("ctrl", "pause")
    lines = wait_for_line(machine, "exit screen after Ctrl-Break", r"DOTCLD87\.COM ended .*")
    machine.picture(args.pictures, "qemu-after-break.png")
    expected = ["^C", "DOTCLD87.COM ended with exit code 255. A key starts DOTCLOUD.COM."]
    if lines != expected:
        fail(f"after a Ctrl-Break the screen shows {lines}, not {expected}")
    machine.press("ret")
    machine.wait_for("DOTCLOUD's mode 13h again", lambda: machine.video_mode() == MODE_13H)
    print("ok: a key and a Ctrl-Break each end the demo on the exit screen, and a key goes on")


def check_alone(args, machine, _work):
    end_with_key(args, machine, "qemu-alone.png",
                 "DOTCLOUD.COM ended by a key (exit code 0). A key starts it again.")
    machine.press("spc")
    machine.wait_for("DOTCLOUD's mode 13h again", lambda: machine.video_mode() == MODE_13H)
    print("ok: with DOTCLOUD.COM alone on the disk, a key starts it again")


# INT 21h AH=30h, then AH=4Ch with AL=0: a program that asks DOS for its version.
ASKS_FOR_VERSION = bytes([0xB4, 0x30, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21])


def check_unknown_call(args, machine, _work):
    expected = ["Starting DOTCLOUD.COM", "dotcloud: without DOS there is no INT 21h AH=30h",
                "DOTCLOUD.COM ended with exit code 255. A key starts DOTCLD87.COM."]
    lines = wait_for_line(machine, "exit screen", r"DOTCLOUD\.COM ended .*")
    machine.picture(args.pictures, "qemu-unknown-call.png")
    if lines != expected:
        fail(f"after a call the stand-in does not give, the screen shows {lines}")
    print("ok: a DOS call the stand-in does not give ends the program with a line naming it")


def replace_file(image, name, contents, work):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(contents)
    subprocess.run(["mcopy", "-o", "-i", image, path, f"::{name}"], check=True,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


def remove_file(image, name):
    subprocess.run(["mdel", "-i", image, f"::{name}"], check=True,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


# How each damaged copy is made, and the line it must give.
DAMAGE = {
    # The disk ends inside DOTCLOUD.COM: its reading fails or finds the disk's format wrong.
    "truncated": (lambda image: truncate(image, 50 * 1024),
                  r"dotcloud: (DOTBOOT\.SYS missing or damaged; a key restarts|"
                  r"disk read error; a key restarts|"
                  r"DOTCLOUD\.COM(: disk read error| is damaged on this disk); a key tries again)"),
    # The parameter block counts fewer sectors than the files lie on.
    "sector-count": (lambda image: poke_word(image, 0x13, 60),
                     r"dotcloud: DOTCLOUD\.COM is damaged on this disk; a key tries again"),
    # The parameter block's sectors per track are wrong: the folder is read from elsewhere.
    "sectors-per-track": (lambda image: poke_word(image, 0x18, 9),
                          r"dotcloud: DOTBOOT\.SYS missing or damaged; a key restarts"),
}


def truncate(image, size):
    with open(image, "r+b") as f:
        f.truncate(size)


def poke_word(image, offset, value):
    with open(image, "r+b") as f:
        f.seek(offset)
        f.write(value.to_bytes(2, "little"))


def check_damaged(args, machine, _work):
    expected = DAMAGE[args.case][1]

    def message():
        lines = machine.text_lines()
        found = [line for line in lines if line.startswith("dotcloud")]
        return (lines, found) if found else None
    lines, found = machine.wait_for("message", message)
    time.sleep(1)
    machine.picture(args.pictures, f"qemu-{args.case}.png")
    if len(found) != 1 or not re.fullmatch(expected, found[0]):
        fail(f"the {args.case} disk shows {lines}")
    if machine.video_mode() != MODE_TEXT or machine.text_lines() != lines:
        fail(f"the {args.case} disk did not stop at its message: {machine.text_lines()}")
    print(f"ok: the {args.case} disk says {found[0]!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=["frames", "frames87", "exits", "alone", "unknown-call",
                                         "damaged"])
    parser.add_argument("image")
    parser.add_argument("extra", nargs="?")
    parser.add_argument("--pictures")
    args = parser.parse_args()
    if shutil.which("qemu-system-i386") is None:
        print("needs qemu-system-i386 (scripts/install-deps.sh test)")
        return 77
    with tempfile.TemporaryDirectory() as work:
        image = os.path.join(work, "floppy.img")
        shutil.copyfile(args.image, image)
        if args.what in ("frames", "frames87"):
            args.host = args.extra
        elif args.what == "alone":
            remove_file(image, "DOTCLD87.COM")
        elif args.what == "unknown-call":
            replace_file(image, "DOTCLOUD.COM", ASKS_FOR_VERSION, work)
        elif args.what == "damaged":
            args.case = args.extra
            if args.case not in DAMAGE:
                parser.error(f"CASE is one of {', '.join(DAMAGE)}")
            DAMAGE[args.case][0](image)
        machine = Machine(image, work)
        try:
            checks = {"frames": check_frames, "frames87": check_frames87, "exits": check_exits,
                      "alone": check_alone, "unknown-call": check_unknown_call,
                      "damaged": check_damaged}
            checks[args.what](args, machine, work)
        finally:
            machine.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The console presenter on a real Linux console: Debian 12's kernel in qemu (TCG, no KVM).

    console_checks.py CASE BIN_DIR CACHE_DIR

bochs:       -vga std, the bochs DRM driver; Ctrl+Alt+F2 and back, then a key ends the demo with 0.
virtio:      virtio-gpu, which shows a frame only when told what changed; Ctrl-C ends it with 255.
framebuffer: -vga std with DRM taken away, /dev/fb0 alone, drawn in place: a dump may show the
             next frame above some row; Ctrl-Break ends it with 255.
crash:       a crash (SIGSEGV) gives the text console back too, with the shell's 139.
refusals:    the lines for a device without permission and one another program drives.

The picture cases stop the program twice, take qemu's screendump each time and find it, pixel
for pixel, among the Linux capture's frames for the same clock blown up as the window's sharp
scaling does (an integer model of it, here), at 4:3 with black around; the second must be
another frame. Keys go in through qemu's sendkey, the exit code and standard error come back on the
serial line, and once the program has ended the screen must show the text console again.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import numpy as np

here = os.path.dirname(os.path.abspath(__file__))
from screenshot_check import chunks, picture  # noqa: E402

Clock = "12:34:56.78"
FrameWidth, FrameHeight = 320, 200
# The frames kept of the Linux capture: one turn of the cloud, every frame of it different.
CapturedFrames = 720


class Failure(Exception):
    pass


def read_frame(path):
    _, palette, pixels = picture(chunks(path))
    colours = np.frombuffer(palette, dtype=np.uint8).reshape(-1, 3)
    return colours[np.frombuffer(pixels, dtype=np.uint8)].reshape(FrameHeight, FrameWidth, 3)


def read_ppm(path):
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure(f"{path} is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(fields[4], dtype=np.uint8)[: width * height * 3].reshape(height, width, 3)


def picture_rect(width, height):
    """The largest 4:3 rectangle, its free side rounded to the nearest pixel, centred."""
    if width * 3 > height * 4:
        w, h = (height * 4 + 1) // 3, height
    else:
        w, h = width, (width * 3 + 2) // 4
    return (width - w) // 2, (height - h) // 2, w, h


def taps(source, out):
    """For each output pixel: the source pixel, the next one and its weight out of 256, for the
    source blown up by the smallest whole steps that reach the output, sampled linearly."""
    steps = max(1, -(-out // source))
    blown = source * steps
    firsts, seconds, weights = [], [], []
    for o in range(out):
        doubled = (2 * o + 1) * blown - out
        index, remainder = (doubled // (2 * out), doubled % (2 * out)) if doubled >= 0 else (0, 0)
        if index >= blown - 1:
            index, remainder = blown - 1, 0
        first, second = index // steps, (index + (1 if remainder else 0)) // steps
        weight = 0 if second == first else (remainder * 256 + out) // (2 * out)
        if weight == 0:
            second = first
        elif weight == 256:
            first, weight = second, 0
        firsts.append(first)
        seconds.append(second)
        weights.append(weight)
    return np.array(firsts), np.array(seconds), np.array(weights, dtype=np.uint32)


def blend(first, second, weight):
    return ((first.astype(np.uint32) * (256 - weight) + second * weight + 128) >> 8).astype(np.uint8)


def screen_of(frame, width, height):
    """What the screen shows for the frame: across, then down, each rounded."""
    x, y, w, h = picture_rect(width, height)
    cf, cs, cw = taps(FrameWidth, w)
    rf, rs, rw = taps(FrameHeight, h)
    across = blend(frame[:, cf], frame[:, cs], cw[None, :, None])
    down = blend(across[rf], across[rs], rw[:, None, None])
    screen = np.zeros((height, width, 3), dtype=np.uint8)
    screen[y:y + h, x:x + w] = down
    return screen


def shows(shot, frames, index, torn):
    """Whether the dump is the frame's screen; torn, the next frame's above some row and this
    one's below it also counts, as a screen drawn in place shows when stopped mid-copy."""
    height, width = shot.shape[:2]
    rows_equal = np.all(screen_of(frames[index], width, height) == shot, axis=(1, 2))
    if rows_equal.all() or not torn:
        return rows_equal.all()
    following = screen_of(frames[(index + 1) % len(frames)], width, height)
    tear = len(rows_equal) - np.argmin(rows_equal[::-1])
    return bool(np.array_equal(following[:tear], shot[:tear]) and rows_equal[tear:].all())


def find_frame(shot, frames, before, torn=False):
    """The index of the captured frame the screendump shows, other than the one given; None.
    Candidates come from the dump sampled at each frame pixel's centre, then the exact model."""
    height, width = shot.shape[:2]
    x, y, w, h = picture_rect(width, height)
    columns = x + ((np.arange(FrameWidth) + 0.5) * w / FrameWidth).astype(int)
    rows = y + ((np.arange(FrameHeight) + 0.5) * h / FrameHeight).astype(int)
    sampled = shot[rows][:, columns]
    likeness = [np.count_nonzero(np.all(sampled == f, axis=2)) for f in frames]
    for index in np.argsort(likeness)[::-1][:8]:
        if index != before and shows(shot, frames, index, torn):
            return int(index)
    return None


def connect(path, deadline):
    """A connection to one of qemu's sockets, which exist a moment before qemu listens on them."""
    while True:
        connection = socket.socket(socket.AF_UNIX)
        try:
            connection.connect(path)
            return connection
        except (FileNotFoundError, ConnectionRefusedError):
            connection.close()
            if time.monotonic() > deadline:
                raise Failure(f"qemu opened no socket {path}")
            time.sleep(0.05)


class Machine:
    def __init__(self, work, device, arguments, booted=True):
        self.work = work
        serial, monitor = os.path.join(work, "serial"), os.path.join(work, "monitor")
        screens = {
            "bochs": ["-vga", "std"],
            "virtio": ["-vga", "none", "-device", "virtio-gpu-pci"],
        }[device]
        command = [
            "qemu-system-x86_64", "-accel", "tcg", "-m", "384", "-no-reboot", "-display", "none",
            "-kernel", os.path.join(work, "vmlinuz"), "-initrd", os.path.join(work, "initramfs"),
            "-append", "console=ttyS0 " + os.environ.get("CONSOLE_KERNEL", "quiet loglevel=0") + " " + " ".join(arguments),
            "-chardev", f"socket,id=serial,path={serial},server=on,wait=off",
            "-serial", "chardev:serial", "-monitor", f"unix:{monitor},server=on,wait=off",
        ] + screens
        self.qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 30
            self.serial = connect(serial, deadline)
            self.serial.settimeout(60)
            self.lines = self.serial.makefile("rwb", buffering=0)
            self.monitor = connect(monitor, deadline)
            self.monitor.settimeout(10)
            if booted:
                self.expect("started")
        except BaseException:
            # qemu holds the test's output open: left running, the test would never end.
            self.qemu.kill()
            self.qemu.wait()
            raise

    def expect(self, word):
        while True:
            line = self.lines.readline().decode(errors="replace").strip("\r\n\x00 ")
            if os.environ.get("CONSOLE_VERBOSE"):
                print("serial:", repr(line))
            if not line:
                raise Failure(f"the machine said nothing more while {word!r} was awaited")
            if line == word:
                return

    def ask(self, command, answer=None):
        self.lines.write(command.encode() + b"\n")
        if answer:
            self.expect(answer)

    def ending(self, command="wait"):
        """The exit code and standard error of what ends."""
        self.lines.write(command.encode() + b"\n")
        code, errors = None, []
        while True:
            line = self.lines.readline().decode(errors="replace").strip("\r\n\x00")
            if not line:
                raise Failure("the machine stopped answering before the program ended")
            if line.startswith("exit "):
                code = int(line[5:])
            elif line.startswith("stderr "):
                errors.append(line[7:])
            elif line == "end" and code is not None:
                return code, errors

    def command(self, text):
        self.monitor.sendall(text.encode() + b"\n")
        time.sleep(0.2)

    def screendump(self, name):
        path = os.path.join(self.work, name)
        if os.path.exists(path):
            os.remove(path)
        self.command(f"screendump {path}")
        for _ in range(100):
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.1)
                return read_ppm(path)
            time.sleep(0.05)
        raise Failure("qemu wrote no screendump")

    def close(self):
        try:
            self.ask("off")
            self.qemu.wait(timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            self.qemu.kill()
            self.qemu.wait()


def capture(bin_dir, work):
    frames_dir = os.path.join(work, "frames")
    environment = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK=Clock,
                       DOTCLOUD_CAPTURE=frames_dir, DOTCLOUD_KEY_AFTER=str(CapturedFrames))
    subprocess.run([os.path.join(bin_dir, "dotcloud87")], env=environment, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    names = sorted(n for n in os.listdir(frames_dir) if n.endswith(".png"))
    return [read_frame(os.path.join(frames_dir, n)) for n in names]


def drawn_screendump(machine, name):
    """The screen with the program stopped, once it has drawn: on a loaded machine, its first
    frame can come seconds after it starts. A picture, right or wrong, is taken at once."""
    deadline = time.monotonic() + 60
    while True:
        time.sleep(0.5)
        machine.ask("stop", "stopped")
        shot = machine.screendump(name)
        machine.ask("go", "going")
        x, y, w, h = picture_rect(shot.shape[1], shot.shape[0])
        if shot[y:y + h, x:x + w].any() or time.monotonic() > deadline:
            return shot


def changed_screendump(machine, name, before):
    """The screen once it no longer shows what it showed before, or as it is after a while: a
    loaded machine's console can take a moment to draw."""
    deadline = time.monotonic() + 30
    while True:
        shot = machine.screendump(name)
        if not np.array_equal(shot, before) or time.monotonic() > deadline:
            return shot
        time.sleep(0.5)


def check_pictures(bin_dir, work, device, arguments, key, code, torn=False, switching=False):
    machine = Machine(work, device, [f"DOTCLOUD_CLOCK={Clock}"] + arguments, booted=False)
    try:
        frames = capture(bin_dir, work)
        machine.expect("started")
        shown = -1
        for turn in range(2):
            shot = drawn_screendump(machine, f"shot{turn}.ppm")
            found = find_frame(shot, frames, shown, torn)
            # A screen drawn in place can be stopped in the middle of more than one copy on a
            # loaded machine: such a dump is taken again, a few times at most.
            for _ in range(3 if torn else 0):
                if found is not None:
                    break
                shot = drawn_screendump(machine, f"shot{turn}.ppm")
                found = find_frame(shot, frames, shown, torn)
            if found is None:
                raise Failure(f"screendump {turn} ({shot.shape[1]}x{shot.shape[0]}) equals no "
                              f"captured frame but {shown} at 4:3 with black around")
            print(f"screendump {turn}: frame {found} of the capture, {shot.shape[1]}x{shot.shape[0]}")
            shown = found
        if switching:
            # Ctrl+Alt+F2 shows the second terminal's text, the demo going on unseen; Ctrl+Alt+F1
            # there brings it back, drawn whole.
            machine.command("sendkey ctrl-alt-f2")
            time.sleep(1)
            away = machine.screendump("away.ppm")
            if find_frame(away, frames, -1) is not None or not away.any():
                raise Failure("Ctrl+Alt+F2 did not show the second terminal")
            machine.command("sendkey ctrl-alt-f1")
            back = drawn_screendump(machine, "back.ppm")
            if find_frame(back, frames, -1) is None:
                raise Failure("Ctrl+Alt+F1 from the second terminal did not bring the dots back")
        # Another program asking for the console meanwhile, on a terminal not shown, is told
        # the device is taken, or, where there is no device to take, that its terminal is not
        # the one shown.
        second, errors = machine.ending("second")
        refusal = "is not the one shown" if torn else "is in use by another program"
        if second != 1 or len(errors) != 1 or refusal not in errors[0]:
            raise Failure(f"a second program on the console: exit {second}, {errors}")
        print(errors[0])
        if key.startswith("SIG"):
            machine.ask(f"kill {key[3:]}")
        else:
            machine.command(f"sendkey {key}")
        exit_code, errors = machine.ending()
        if exit_code != code or errors:
            raise Failure(f"after {key}: exit code {exit_code}, not {code}; {errors}")
        # The text console draws again: what is written there shows.
        after = changed_screendump(machine, "after.ppm", shot)
        machine.ask("write", "written")
        written = changed_screendump(machine, "written.ppm", after)
        if np.array_equal(after, shot) or np.array_equal(written, after):
            raise Failure("the text console did not come back after the program ended")
    finally:
        machine.close()


def check_refusals(work):
    machine = Machine(work, "bochs", ["user=player", "DOTCLOUD_DISPLAY=console"])
    try:
        code, errors = machine.ending()
        expected = ('cannot show the dots on the console: cannot open "/dev/dri/card0" '
                    '(Permission denied): it is for the group "video"')
        if code != 1 or len(errors) != 1 or not errors[0].startswith("dotcloud87: " + expected):
            raise Failure(f"without permission: exit {code}, {errors}")
        print(errors[0])
    finally:
        machine.close()


def main():
    case, bin_dir, cache = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    for tool in ("qemu-system-x86_64", "apt-get", "dpkg"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing")
            return 77
    work = tempfile.mkdtemp(prefix="console-")
    try:
        subprocess.run(["bash", os.path.join(here, "console_machine.sh"), cache,
                        os.path.join(bin_dir, "dotcloud87"), work], check=True)
        if case == "bochs":
            check_pictures(bin_dir, work, "bochs", [], "spc", 0, switching=True)
        elif case == "virtio":
            check_pictures(bin_dir, work, "virtio", [], "ctrl-c", 255)
        elif case == "framebuffer":
            check_pictures(bin_dir, work, "bochs", ["screen=framebuffer"], "ctrl-pause", 255,
                           torn=True)
        elif case == "crash":
            check_pictures(bin_dir, work, "virtio", [], "SIGSEGV", 139)
        elif case == "refusals":
            check_refusals(work)
        else:
            print(f"no case {case}")
            return 2
    except Failure as failure:
        print(f"FAIL {case}: {failure}")
        print(f"(kept {work})")
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())

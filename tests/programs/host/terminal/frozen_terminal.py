#!/usr/bin/env python3
"""A terminal that stops reading, as a stalled SSH link does.

The program must keep to its retraces rather than wait on its output: with DOTCLOUD_KEY_AFTER
it ends on its own, with exit code 0, having skipped the frames the terminal could not take.
It must still give the terminal back: the way back to the normal screen gets through, then the
statistics line, and the modes are exactly those it found.

    frozen_terminal.py PROGRAM
"""
import fcntl
import os
import re
import signal
import struct
import sys
import termios
import time

LEAVE_SCREEN = b"\x1b[0m\x1b[H\x1b[2J\x1b[?1049l\x1b[?25h"
# Far more than the run needs (300 retraces, about 4.3 s): only a program stuck on its output
# reaches it.
LIMIT_SECONDS = 20


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    program = sys.argv[1]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 110, 330, 0, 0))
    original = termios.tcgetattr(slave)
    environment = dict(os.environ, DOTCLOUD_DISPLAY="terminal", DOTCLOUD_KEY_AFTER="300",
                       DOTCLOUD_STATS="1",
                       TERM="xterm-256color")
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.login_tty(slave)
        os.execve(program, [program], environment)

    # Nothing is read from the terminal until the program has ended.
    deadline = time.monotonic() + LIMIT_SECONDS
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            fail(f"still running after {LIMIT_SECONDS} s: it waits on the terminal")
        time.sleep(0.05)

    os.set_blocking(master, False)
    output = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except (BlockingIOError, OSError):
            break
        if not chunk:
            break
        output += chunk

    if os.waitstatus_to_exitcode(status) != 0:
        fail(f"exit status {os.waitstatus_to_exitcode(status)}")
    restored = output.rfind(LEAVE_SCREEN)
    if restored < 0:
        fail(f"the way back to the normal screen never got through: {output[-80:]!r}")
    after = output[restored + len(LEAVE_SCREEN):].decode("utf-8", "replace")
    skipped = re.fullmatch(r"frames shown \d+,.*skipped while the terminal was busy (\d+)\r?\n",
                           after)
    if not skipped:
        fail(f"expected only the statistics line after the restore, not {after!r}")
    if int(skipped.group(1)) == 0:
        fail("no frame skipped, so the terminal never filled up: the check proves nothing")
    if termios.tcgetattr(slave) != original:
        fail("the terminal's modes are not those it had")
    print(after.strip())


if __name__ == "__main__":
    main()

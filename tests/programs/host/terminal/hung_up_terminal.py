#!/usr/bin/env python3
"""A terminal that goes away under the program, as a closed SSH link or terminal window does.

With SIGHUP left to it the hang-up ends the program; with SIGHUP ignored, as nohup or a careless
parent leaves it, the terminal that can no longer be written to ends it all the same: exit code
129 either way, soon after, rather than drawing on into nothing.

    hung_up_terminal.py PROGRAM
"""
import fcntl
import os
import signal
import struct
import sys
import termios
import time

ENTER_SCREEN = b"\x1b[?1049h"
# Long enough for a loaded machine; the program used to run on for good.
LIMIT_SECONDS = 10


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def run(program, hangup):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    environment = dict(os.environ, DOTCLOUD_DISPLAY="terminal", TERM="xterm-256color")
    pid = os.fork()
    if pid == 0:
        os.close(master)
        signal.signal(signal.SIGHUP, hangup)
        os.login_tty(slave)
        os.execve(program, [program], environment)
    os.close(slave)

    # The picture is being drawn: the alternate screen taken and frames after it.
    output = b""
    deadline = time.monotonic() + LIMIT_SECONDS
    while ENTER_SCREEN not in output or len(output) - output.find(ENTER_SCREEN) < 20000:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            fail(f"no picture drawn: {output[-80:]!r}")
        output += os.read(master, 65536)

    os.close(master)
    hung_up = time.monotonic()
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > hung_up + LIMIT_SECONDS:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            fail(f"SIGHUP {hangup.name}: still running {LIMIT_SECONDS} s after the hang-up")
        time.sleep(0.02)
    code = os.waitstatus_to_exitcode(status)
    if code != 128 + signal.SIGHUP:
        fail(f"SIGHUP {hangup.name}: exit code {code}, not {128 + signal.SIGHUP}")
    print(f"ok: SIGHUP {hangup.name}: ended {time.monotonic() - hung_up:.2f} s after the hang-up")


def main():
    for hangup in (signal.SIG_DFL, signal.SIG_IGN):
        run(sys.argv[1], hangup)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A build without X11, SDL2, Wayland's client library and libdrm: the window, the screensaver
and the console are left out, each said once at configure time with the packages it needs, and
the rest builds and runs: headless frames equal the full build's, the terminal draws, and asking
for the window says this build has none.

    presenters_left_out_check.py CMAKE SOURCE_DIR WORK_DIR FULL_BUILD_PROGRAMS_DIR CXX BUILD_TYPE
"""
import filecmp
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import termios
import time

PACKAGES = {
    "saver": "libx11-dev libx11-xcb-dev",
    "window": "libsdl2-dev libwayland-dev libx11-dev libx11-xcb-dev",
    "console": "libdrm-dev",
}
UNFOUND = [
    "-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON",
    "-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON",
    "-DCMAKE_DISABLE_FIND_PACKAGE_WAYLAND_CLIENT=ON",
    "-DCMAKE_DISABLE_FIND_PACKAGE_DRM=ON",
]
TERMINAL_LIMIT_SECONDS = 30
CMAKE = "cmake"


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def configure(source, build, cxx, build_type, complete):
    command = [CMAKE, "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={cxx}",
               f"-DCMAKE_BUILD_TYPE={build_type}", "-DDOTCLOUD_WERROR=ON", "-DDOTCLOUD_TESTS=OFF",
               "-DDOTCLOUD_BENCH=OFF", "-DDOTCLOUD_WEB=OFF",
               f"-DDOTCLOUD_COMPLETE={'ON' if complete else 'OFF'}"] + UNFOUND
    return subprocess.run(command, capture_output=True, text=True)


def check_configure(source, build, cxx, build_type):
    # A complete build stops at the first presenter it cannot build.
    refused = configure(source, build, cxx, build_type, complete=True)
    if refused.returncode == 0:
        fail("the complete build configured without X11, SDL2 and libdrm")
    said = " ".join(refused.stderr.split())
    if f"the saver presenter cannot be built without {PACKAGES['saver']}" not in said:
        fail(f"the complete build's refusal does not name the saver presenter:\n{refused.stderr}")
    done = configure(source, build, cxx, build_type, complete=False)
    if done.returncode != 0:
        fail(f"configure failed:\n{done.stdout}{done.stderr}")
    lines = [line for line in done.stdout.splitlines() if line.startswith("-- Left out:")]
    if len(lines) != 1:
        fail(f"expected one line saying what is left out, got {lines}")
    line = lines[0]
    for presenter, packages in PACKAGES.items():
        if f"the {presenter} presenter" not in line:
            fail(f"the line does not name the {presenter} presenter: {line}")
        if any(package not in line for package in packages.split()):
            fail(f"the line does not name the packages {packages}: {line}")
    for kept in ("terminal", "headless"):
        if f"the {kept} presenter" in line:
            fail(f"the {kept} presenter is left out: {line}")


def build_programs(build):
    result = subprocess.run([CMAKE, "--build", build, "-j", "2", "--target", "dotcloud87",
                             "dotcloud"], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"the build failed:\n{result.stdout}{result.stderr}")
    hack = subprocess.run([CMAKE, "--build", build, "--target", "dotcloud-saver"],
                          capture_output=True, text=True)
    if hack.returncode == 0:
        fail("the screensaver hack was built without X11")


def run(program, variables, arguments=()):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), **variables}
    return subprocess.run([program, *arguments], env=environment, capture_output=True, text=True,
                          timeout=60)


def check_headless(programs, full_programs, work):
    for name in ("dotcloud87", "dotcloud"):
        frames = {}
        for tree, folder in ((programs, "partial"), (full_programs, "full")):
            out = os.path.join(work, f"{name}-{folder}")
            result = run(os.path.join(tree, name),
                         {"DOTCLOUD_DISPLAY": "headless", "DOTCLOUD_CLOCK": "12:34:56.78",
                          "DOTCLOUD_KEY_AFTER": "40", "DOTCLOUD_CAPTURE": out})
            if result.returncode != 0:
                fail(f"{folder} {name} headless: exit code {result.returncode}: {result.stderr}")
            frames[folder] = (out, sorted(os.listdir(out)))
        (partial, names), (full, full_names) = frames["partial"], frames["full"]
        if not names or names != full_names:
            fail(f"{name}: frames {names} beside the full build's {full_names}")
        match, mismatch, errors = filecmp.cmpfiles(partial, full, names, shallow=False)
        if mismatch or errors:
            fail(f"{name}: frames differ from the full build's: {mismatch + errors}")


def check_terminal(program):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    environment = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8",
                   "DOTCLOUD_DISPLAY": "terminal", "DOTCLOUD_KEY_AFTER": "60"}
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.login_tty(slave)
        os.execve(program, [program], environment)
    os.close(slave)
    output = bytearray()
    deadline = time.monotonic() + TERMINAL_LIMIT_SECONDS
    while time.monotonic() < deadline:
        if not select.select([master], [], [], 0.5)[0]:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    # The terminal closes as the program exits, a moment before it can be waited for.
    ended, status = os.waitpid(pid, os.WNOHANG)
    while ended == 0 and time.monotonic() < deadline + 5:
        time.sleep(0.05)
        ended, status = os.waitpid(pid, os.WNOHANG)
    if ended == 0:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        fail(f"the terminal program did not end within {TERMINAL_LIMIT_SECONDS} s")
    os.close(master)
    if os.waitstatus_to_exitcode(status) != 0:
        fail(f"the terminal program: exit code {os.waitstatus_to_exitcode(status)}: "
             f"{bytes(output[-300:])!r}")
    taken, given_back = output.find(b"\x1b[?1049h"), output.rfind(b"\x1b[?1049l")
    if taken < 0 or given_back < taken:
        fail("the terminal program did not take the screen and give it back")
    if b"\xe2\x96\x80" not in output[taken:given_back] or b"\x1b[" not in output[taken:given_back]:
        fail("the terminal program drew no coloured half blocks")


def check_left_out_named(program):
    for presenter in ("window", "console"):
        result = run(program, {"DOTCLOUD_DISPLAY": presenter})
        expected = (f"dotcloud87: DOTCLOUD_DISPLAY={presenter}: this build has no {presenter} "
                    f"presenter; to have it, build with {PACKAGES[presenter]} installed\n")
        if result.returncode == 0 or result.stderr != expected or result.stdout:
            fail(f"DOTCLOUD_DISPLAY={presenter}: exit code {result.returncode}, said "
                 f"{result.stderr!r}, expected {expected!r}")
    shown = run(program, {}, ["--help"])
    lines = [line.split() for line in shown.stdout.splitlines() if "DOTCLOUD_DISPLAY" in line]
    if lines != [["DOTCLOUD_DISPLAY", "terminal", "or", "headless"]]:
        fail(f"--help lists the presenters as {lines}")
    for presenter in ("window", "console"):
        if f"\n  {presenter:9} {PACKAGES[presenter]}\n" not in shown.stdout:
            fail(f"--help does not say the {presenter} presenter is left out:\n{shown.stdout}")


def main():
    global CMAKE
    CMAKE, source, work, full_programs, cxx, build_type = sys.argv[1:7]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    build = os.path.join(work, "build")
    check_configure(source, build, cxx, build_type)
    build_programs(build)
    programs = os.path.join(build, "programs", "host")
    check_headless(programs, full_programs, work)
    check_terminal(os.path.join(programs, "dotcloud87"))
    check_left_out_named(os.path.join(programs, "dotcloud87"))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()

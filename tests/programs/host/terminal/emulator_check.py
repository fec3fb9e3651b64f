#!/usr/bin/env python3
"""The terminal presenter in a real terminal emulator under a virtual X server.

    emulator_check.py BIN_DIR TERMINAL MODE ENDING [VARIABLE=VALUE ...]

TERMINAL is xterm, xterm-vt340, xterm-truetype, screen (GNU screen inside xterm), tmux-vt340
and tmux-kitty (tmux with allow-passthrough on, inside xterm -ti vt340 or kitty), urxvt, mlterm
or kitty; the variables are set for the program only. The program must say (on its statistics
line) it chose MODE, e.g. "256 colours, UTF-8" or "kitty graphics". ENDING is key, ctrl-c, ctrl-z (then continued and a key),
term (SIGTERM) or quit-pair (two SIGQUITs 30 us apart, sent by the program SIGNAL_PAIR names).

While the program runs with a fixed clock it is stopped (SIGSTOP) and the screen taken:
- with a graphics protocol, the picture must be a captured frame exactly, each pixel a square of
  the largest whole scale that fits, centred on the cells;
- in character cells, the picture's box must be where the cells put it and hold only the
  colours of the mode as this terminal shows them, with lit ones among them; nothing may be
  drawn outside it (a stray glyph would be in the foreground colour, red).
The terminal is then made to repaint everything from what it holds (xrefresh): the screen must
not change, so nothing was left behind by glyphs drawn past their cells. Under tmux, tmux is
then made to redraw (another window shown, then the program's again): the running program's
picture must come back, a frame exactly. After the ending the
screen must be as it was before the program started (but for "^C" after a Ctrl-C), the modes
as they were, and a key must still be waiting for the shell.
Exits 77 when a tool or the terminal is not installed.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FOREGROUND = (255, 0, 0)
BACKGROUND = (0, 0, 128)
COLUMNS, ROWS = 164, 54
CLOCK = "12:34:56.78"


def widened(v):
    return (v << 2) | (v >> 4)


def greys(levels):
    return {(v, v, v) for v in levels}


DAC_GREYS = greys(widened(v) for v in range(64))
XTERM_256_GREYS = greys([0, 95, 135, 175, 215, 255] + [8 + 10 * i for i in range(24)])
# xterm's own 16 colours: black, dark grey (colour 8), light grey (colour 7), white.
XTERM_16 = {(0, 0, 0), (127, 127, 127), (229, 229, 229), (255, 255, 255)}
XTERM_8 = {(0, 0, 0), (229, 229, 229)}

PALETTES = {
    "24-bit colour": DAC_GREYS,
    "256 colours": XTERM_256_GREYS,
    "16 colours": XTERM_16,
    "8 colours": XTERM_8,
    "monochrome": {FOREGROUND, BACKGROUND},
}

COLOURS = "#%02x%02x%02x" % FOREGROUND, "#%02x%02x%02x" % BACKGROUND
XTERM = ["xterm", "-geometry", f"{COLUMNS}x{ROWS}", "-b", "0", "-fg", COLOURS[0], "-bg",
         COLOURS[1], "+sb"]
KITTY = ["kitty", "--config", "NONE", "-o", f"foreground={COLOURS[0]}", "-o",
         f"background={COLOURS[1]}", "-o", f"initial_window_width={COLUMNS}c", "-o",
         f"initial_window_height={ROWS}c", "-o", "remember_window_size=no", "-o",
         "cursor_blink_interval=0", "-o", "window_padding_width=0", "-o",
         "placement_strategy=top-left"]
TMUX = ["tmux", "-S", "{tmuxsocket}", "-f", "{tmuxconf}", "new-session", "bash"]
TERMINALS = {
    "xterm": (XTERM, "XTerm", set(), False),
    "xterm-vt340": (XTERM + ["-ti", "vt340"], "XTerm", set(), False),
    "xterm-truetype": (XTERM + ["-fa", "DejaVu Sans Mono", "-fs", "8"], "XTerm", set(), True),
    # screen passes the 256 colours on as the outer TERM allows: xterm's says 8, so screen
    # shows them in xterm's 16.
    "screen": (XTERM + ["-e", "screen", "-c", "{screenrc}", "bash"], "XTerm", XTERM_16, False),
    "tmux-vt340": (XTERM + ["-ti", "vt340", "-e"] + TMUX, "XTerm", set(), False),
    "tmux-kitty": (KITTY + ["--"] + TMUX, "kitty", set(), False),
    "urxvt": (["urxvt", "-geometry", f"{COLUMNS}x{ROWS}", "-b", "0", "-fg", COLOURS[0], "-bg",
               COLOURS[1], "+sb"], "URxvt", set(), False),
    "mlterm": (["mlterm", "-g", f"{COLUMNS}x{ROWS}", "-f", COLOURS[0], "-b", COLOURS[1],
                "-O", "none"], "mlterm", set(), True),
    "kitty": (KITTY, "kitty", set(), False),
}


class Failure(Exception):
    pass


class Screen:
    """An RGB screenshot of one window."""

    def __init__(self, display, window):
        raw = subprocess.run(["import", "-display", display, "-window", window, "-depth", "8",
                              "ppm:-"], check=True, capture_output=True).stdout
        # P6, width, height, maximum, each after whitespace; then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while raw[at:at + 1].isspace():
                at += 1
            end = at
            while not raw[end:end + 1].isspace():
                end += 1
            fields.append(raw[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        pixels = raw[at + 1:]
        row = self.width * 3
        self.rows = [pixels[r * row:(r + 1) * row] for r in range(self.height)]

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[x * 3:x * 3 + 3])

    def colours(self, left, top, right, bottom):
        found = set()
        for y in range(top, bottom):
            row = self.rows[y]
            for x in range(left, right):
                found.add(tuple(row[x * 3:x * 3 + 3]))
        return found

    def box_not(self, colour):
        """The smallest box holding every pixel of another colour, as left, top, right, bottom."""
        needle = bytes(colour)
        left, top, right, bottom = self.width, self.height, -1, -1
        for y, row in enumerate(self.rows):
            for x in range(self.width):
                if row[x * 3:x * 3 + 3] != needle:
                    left, right = min(left, x), max(right, x)
                    top, bottom = min(top, y), max(bottom, y)
        return (left, top, right + 1, bottom + 1) if right >= 0 else None

    def differences(self, other):
        """Rows that differ from another screenshot of the same window."""
        return [y for y in range(self.height) if self.rows[y] != other.rows[y]]


def read_frame(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def fit_cells(columns, rows):
    """Where the cell picture goes: the finest of scales 1-8 that fits, centred."""
    for scale in range(1, 9):
        width, height = -(-320 // scale), -(-100 // scale)
        if width <= columns and height <= rows:
            return scale, (columns - width) // 2, (rows - height) // 2, width, height
    raise Failure(f"no picture fits {columns}x{rows}")


class Run:
    def __init__(self, bin_dir, terminal, variables, ending, work):
        self.bin_dir, self.terminal, self.variables, self.work = bin_dir, terminal, variables, work
        self.ending = ending
        self.server = self.term = None

    def file(self, name):
        return os.path.join(self.work, name)

    def start(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1200x24", "-nolisten",
             "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as answer:
            number = answer.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = ":" + number
        with open(self.file("screenrc"), "w") as screenrc:
            screenrc.write("startup_message off\naltscreen on\n")
        with open(self.file("tmux.conf"), "w") as tmuxconf:
            # No status line: the pane is the whole window, as the terminal's screen would be.
            tmuxconf.write("set -g allow-passthrough on\nset -g status off\n")
        exports = " ".join(f"'{v}'" for v in self.variables)
        capture = self.file("frames")
        with open(self.file("pane.sh"), "w") as pane:
            pane.write(f"""cd '{self.bin_dir}'
ulimit -c 0
stty -g >'{self.file("before")}'
python3 -c 'import fcntl, struct, sys, termios
print(*struct.unpack("4H", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))' >'{self.file("size")}'
touch '{self.file("ready")}'
while [ ! -e '{self.file("go")}' ]; do sleep 0.05; done
{"set -m" if self.ending == "ctrl-z" else ""}
env {exports} DOTCLOUD_DISPLAY=terminal DOTCLOUD_STATS=1 DOTCLOUD_CLOCK={CLOCK} \\
  DOTCLOUD_CAPTURE='{capture}' sh -c 'echo $$ >"{self.file("pid")}"; exec ./dotcloud87' \\
  2>'{self.file("stats")}'
rc=$?
if [ -n "{"job control" if self.ending == "ctrl-z" else ""}" ]; then
  touch '{self.file("stopped")}'
  while [ ! -e '{self.file("resume")}' ]; do sleep 0.05; done
  fg >/dev/null
  rc=$?
fi
echo $rc >'{self.file("rc")}'
stty -g >'{self.file("after")}'
read -r -s -t 2 -n 1 key; printf '%s' "$key" >'{self.file("key")}'
touch '{self.file("done")}'
exec sleep 600
""")
        command, self.window_class = TERMINALS[self.terminal][:2]
        command = [part.replace("{screenrc}", self.file("screenrc"))
                   .replace("{tmuxsocket}", self.file("tmux.socket"))
                   .replace("{tmuxconf}", self.file("tmux.conf")) for part in command]
        if self.terminal != "screen" and not self.terminal.startswith("tmux"):
            command = command + ["-e" if command[0] != "kitty" else "--", "bash"]
        command = command + [self.file("pane.sh")]
        environment = dict(os.environ, DISPLAY=self.display, HOME=self.work,
                           LIBGL_ALWAYS_SOFTWARE="1")
        for name in ("TMUX", "STY", "KITTY_WINDOW_ID", "COLORTERM", "TERM_PROGRAM", "MLTERM",
                     "XTERM_VERSION", "WAYLAND_DISPLAY"):
            environment.pop(name, None)
        if any(v.startswith("LC_ALL=") for v in self.variables):
            # The terminal runs in the same locale as the program, as a person's would.
            environment["LC_ALL"] = next(v for v in self.variables if v.startswith("LC_ALL="))[7:]
        else:
            environment["LANG"] = "C.UTF-8"
        self.term = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                     stderr=open(self.file("terminal.log"), "w"))
        self.wait_for("ready", 30)
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--class", self.window_class],
            env=environment, check=True, capture_output=True, text=True, timeout=20)
        self.window = window.stdout.split()[0]
        # Rows, columns and pixels as the program will see them.
        self.rows, self.columns, self.pixel_width, self.pixel_height = (
            int(n) for n in open(self.file("size")).read().split())
        if self.pixel_width == 0:
            raise Failure(f"{self.terminal} does not say its size in pixels")
        self.environment = environment
        # Focused from the start: some terminals draw their cursor otherwise when unfocused.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=environment,
                       check=True)
        time.sleep(0.5)

    def wait_for(self, name, seconds):
        deadline = time.time() + seconds
        while not os.path.exists(self.file(name)):
            if time.time() > deadline:
                raise Failure(f"timed out waiting for {name}")
            time.sleep(0.05)

    def shot(self):
        return Screen(self.display, self.window)

    def settled_shot(self):
        """A screenshot once the terminal has drawn all it was sent: two alike in a row, far
        enough apart for kitty, which draws on its own time, to have drawn in between."""
        previous = self.shot()
        for _ in range(20):
            time.sleep(1.0 if self.terminal.endswith("kitty") else 0.3)
            current = self.shot()
            if current.rows == previous.rows:
                return current
            previous = current
        self.save("unsettled")
        raise Failure("the screen keeps changing while the program is stopped")

    def save(self, name):
        """A PNG of the window, to look at; into EMULATOR_SCREENSHOTS too when that is set."""
        path = self.file(name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", self.window, path],
                       check=True)
        folder = os.environ.get("EMULATOR_SCREENSHOTS")
        if folder:
            label = "-".join([self.terminal] + [v.split("=")[1] for v in self.variables])
            shutil.copy(path, os.path.join(folder, f"{label}-{name}.png"))

    def send(self, key):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.environment,
                       check=True)
        subprocess.run(["xdotool", "key", key], env=self.environment, check=True)

    def tmux(self, *arguments):
        subprocess.run(["tmux", "-S", self.file("tmux.socket")] + list(arguments), check=True,
                       env=self.environment, capture_output=True)

    def repaint(self):
        subprocess.run(["xrefresh", "-display", self.display], check=True)
        time.sleep(0.7)

    def program_pid(self):
        """The program's process while it is still this program, else None."""
        try:
            pid = int(open(self.file("pid")).read())
            running = open(f"/proc/{pid}/stat").read().split()[2] != "Z"
            if running and os.readlink(f"/proc/{pid}/exe").endswith("/dotcloud87"):
                return pid
        except (OSError, ValueError):
            pass
        return None

    def stop(self):
        # A program left stopped, or running on after a failed check, is ended first: it would
        # not notice its terminal going away while stopped.
        pid = self.program_pid()
        if pid is not None:
            os.kill(pid, signal.SIGCONT)
            os.kill(pid, signal.SIGTERM)
            deadline = time.time() + 3
            while time.time() < deadline and self.program_pid() is not None:
                time.sleep(0.05)
            pid = self.program_pid()
            if pid is not None:
                os.kill(pid, signal.SIGKILL)
        for process in (self.term, self.server):
            if process and process.poll() is None:
                process.kill()
                process.wait()


def place(run, screen, found, expected, slack=0):
    """Checks a box found against where it should be in the text area, wherever the terminal
    puts its text area in the window: within the padding that is left around it."""
    left, top, right, bottom = found
    spare_x, spare_y = screen.width - run.pixel_width, screen.height - run.pixel_height
    dx, dy = left - expected[0], top - expected[1]
    grown = (right - left - (expected[2] - expected[0]), bottom - top - (expected[3] - expected[1]))
    if grown not in ((0, 0), (slack, 0), (0, slack), (slack, slack)):
        raise Failure(f"drawn in {found}, not the size of {expected}")
    if not (0 <= dx <= spare_x and 0 <= dy <= spare_y):
        raise Failure(f"drawn in {found}, not at {expected} in the text area")


def check_graphics(run, screen, mode):
    found = screen.box_not(BACKGROUND)
    if found is None:
        raise Failure("nothing on the screen")
    cell_width, cell_height = run.pixel_width // run.columns, run.pixel_height // run.rows
    scale = min(run.columns * cell_width // 320, (run.rows - 1) * cell_height // 200)
    columns = -(-320 * scale // cell_width)
    rows = -(-200 * scale // cell_height)
    x = (run.columns - columns) // 2 * cell_width
    y = max(0, (run.rows - 1 - rows) // 2) * cell_height
    place(run, screen, found, (x, y, x + 320 * scale, y + 200 * scale))
    left, top = found[0], found[1]
    picture = []
    for y in range(200):
        for x in range(320):
            colours = screen.colours(left + x * scale, top + y * scale, left + (x + 1) * scale,
                                     top + (y + 1) * scale)
            if len(colours) != 1:
                raise Failure(f"pixel {x},{y} is not one colour at scale {scale}: {colours}")
            picture.append(colours.pop())
    # Sixel colours are given in percent, so they come back within a step of 255/100.
    tolerance = 0 if mode.startswith("kitty graphics") else 2
    # Newest first: a busy terminal may be showing one from well before the last.
    frames = sorted(glob.glob(run.file("frames/frame-*.png")))
    best = None
    for path in reversed(frames):
        frame = read_frame(path)
        wrong = sum(1 for a, b in zip(picture, frame)
                    if max(abs(p - q) for p, q in zip(a, b)) > tolerance)
        if best is None or wrong < best[0]:
            best = (wrong, path)
        if wrong == 0:
            lit = sum(1 for p in picture if p != (0, 0, 0))
            if lit < 50:
                raise Failure(f"only {lit} lit pixels")
            return f"{os.path.basename(path)} exactly, at scale {scale}"
    raise Failure(f"the picture is none of the {len(frames)} frames; nearest {best[1]}, "
                  f"{best[0]} pixels off")


def check_cells(run, screen, mode, palette_extra, antialiased):
    scale, column, row, columns, rows = fit_cells(run.columns, run.rows)
    cell_width, cell_height = run.pixel_width // run.columns, run.pixel_height // run.rows
    expected = (column * cell_width, row * cell_height, (column + columns) * cell_width,
                (row + rows) * cell_height)
    depth = mode.split(",")[0]
    found = screen.box_not(BACKGROUND)
    if found is None:
        raise Failure("nothing on the screen")
    if depth == "monochrome":
        # Dark is the terminal's own background: only lit cells show, all inside the picture.
        spare_x, spare_y = screen.width - run.pixel_width, screen.height - run.pixel_height
        if not (expected[0] <= found[0] and found[2] <= expected[2] + spare_x and
                expected[1] <= found[1] and found[3] <= expected[3] + spare_y):
            raise Failure(f"drawn in {found}, outside the picture's cells {expected}")
    else:
        # A font drawn smoothly may reach a pixel past the last cells.
        place(run, screen, found, expected, 1 if antialiased else 0)
    palette = PALETTES[depth] | palette_extra
    colours = screen.colours(*found)
    outside = colours - palette
    if antialiased:
        # Glyph edges blend a cell's grey into the black or the blue beside it; a stray glyph
        # in the red foreground would be neither.
        outside = {p for p in outside if not (p[0] == p[1] <= p[2])}
    if outside:
        raise Failure(f"{len(outside)} colours outside the {mode} palette, e.g. "
                      f"{sorted(outside)[:4]}")
    lit = colours & palette - {(0, 0, 0), BACKGROUND}
    needed = 2 if palette_extra else {"monochrome": 1, "8 colours": 1, "16 colours": 2}.get(depth, 5)
    if len(lit) < needed:
        raise Failure(f"only {len(lit)} lit colours")
    return f"cells at scale {scale}, {len(lit)} lit colours"


def check_picture(run, pid, terminal, mode):
    """The picture while the program is stopped, then again after a repaint."""
    graphics = "graphics" in mode
    result = None
    # A loaded machine may keep a terminal from drawing for a while, and the program may be
    # stopped in the middle of sending a picture: looked at again until a deadline.
    deadline = time.time() + 30
    while True:
        os.kill(pid, signal.SIGSTOP)
        screen = run.settled_shot()
        try:
            if graphics:
                result = check_graphics(run, screen, mode)
            else:
                result = check_cells(run, screen, mode, TERMINALS[terminal][2],
                                     TERMINALS[terminal][3])
            break
        except Failure:
            os.kill(pid, signal.SIGCONT)
            if time.time() > deadline:
                run.save("failed")
                raise
            time.sleep(0.5)
    run.save("running")
    run.repaint()
    repainted = run.shot()
    if graphics:
        # Where the terminal puts its text area may shift by a pixel or two when it lays
        # the window out again; the picture must still be a frame, exactly: the same, or on a
        # loaded machine a later one the terminal had still to draw.
        again = check_graphics(run, repainted, mode)
        if again.split()[0] < result.split()[0]:
            run.save("repainted")
            raise Failure(f"a repaint shows {again}, not {result}")
    else:
        changed = screen.differences(repainted)
        if changed:
            run.save("repainted")
            raise Failure(f"a repaint changed {len(changed)} rows, from row {changed[0]}: "
                          "something was left behind")
    return result


def check_tmux_redraw(run, pid, mode):
    """Another window shown and the program's again, which tmux redraws from its cells: the
    running program's picture must come back, a frame exactly."""
    run.tmux("new-window")
    time.sleep(0.5)
    run.tmux("select-window", "-t", ":0")
    run.tmux("kill-window", "-t", ":1")
    time.sleep(1.0)
    os.kill(pid, signal.SIGSTOP)
    try:
        screen = run.settled_shot()
        run.save("redrawn")
        return "after tmux redrew, " + check_graphics(run, screen, mode)
    finally:
        os.kill(pid, signal.SIGCONT)


def main():
    bin_dir, terminal, mode, ending = sys.argv[1:5]
    variables = sys.argv[5:]
    command = TERMINALS[terminal][0][0]
    for tool in ("Xvfb", "import", "convert", "xdotool", "xrefresh",
                 command) + (("screen",) if terminal == "screen" else ()) + (
                     ("tmux",) if terminal.startswith("tmux") else ()):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed")
            return 77
    work = tempfile.mkdtemp(prefix="emulator-")
    run = Run(os.path.abspath(bin_dir), terminal, variables, ending, work)
    try:
        run.start()
        before = run.shot()
        open(run.file("go"), "w").close()
        run.wait_for("pid", 20)
        pid = int(open(run.file("pid")).read())
        # Long enough for trails to build up; EMULATOR_RUN_SECONDS for a longer look.
        time.sleep(float(os.environ.get("EMULATOR_RUN_SECONDS", "2.5")))
        if ending == "ctrl-z":
            # Stopping the program to look would be seen by the shell's job control as the
            # stop under test.
            result = "stopped by Ctrl-Z with the screen given back, then resumed"
        else:
            result = check_picture(run, pid, terminal, mode) + "; repaint unchanged"
            os.kill(pid, signal.SIGCONT)
            if terminal.startswith("tmux"):
                result += "; " + check_tmux_redraw(run, pid, mode)
        log_mark = os.path.getsize(run.file("terminal.log"))
        if ending == "ctrl-z":
            # Stopped, the terminal is the shell's again, picture gone (the shell says the job
            # stopped, in the first rows); continued with fg, the program takes it back and a
            # key ends it.
            if not before.differences(run.shot()):
                raise Failure("nothing drawn")
            run.send("ctrl+z")
            run.wait_for("stopped", 20)
            stopped = run.settled_shot()
            run.save("stopped")
            changed = before.differences(stopped)
            if any(y >= 3 * run.pixel_height // run.rows for y in changed):
                raise Failure(f"stopped by Ctrl-Z, the screen is not as it was: rows from "
                              f"{changed[-1]} differ")
            open(run.file("resume"), "w").close()
            time.sleep(1.5)
            run.send("x")
        elif ending == "term":
            time.sleep(0.5)
            os.kill(pid, signal.SIGTERM)
        elif ending == "quit-pair":
            # Two crash signals 30 us apart, the second while the first gives the terminal back.
            time.sleep(0.5)
            subprocess.run([os.environ["SIGNAL_PAIR"], str(pid), str(int(signal.SIGQUIT)),
                            str(int(signal.SIGQUIT)), "30"], check=True)
        else:
            run.send("x" if ending == "key" else "ctrl+c")
        run.wait_for("done", 60)
        stats = open(run.file("stats")).read()
        if ending not in ("term", "quit-pair") and f"terminal: {mode}," not in stats:
            raise Failure(f"expected {mode}; the statistics say: {stats.strip()}")
        rc = open(run.file("rc")).read().strip()
        key = open(run.file("key")).read()
        expected = {"key": ("0", "x"), "ctrl-z": ("0", "x"), "ctrl-c": ("255", ""),
                    "term": ("143", ""), "quit-pair": ("131", "")}[ending]
        if (rc, key) != expected:
            raise Failure(f"exit code {rc} and key '{key}', expected {expected}")
        if open(run.file("before")).read() != open(run.file("after")).read():
            raise Failure("the terminal's modes are not as they were")
        # Kitty says what it could not parse: a picture cut short swallows what follows it.
        # Only while the program ran: the way back drops the frame in flight, and ends the
        # picture it may have cut with a string terminator.
        with open(run.file("terminal.log"), "rb") as log:
            garbled = [line for line in log.read(log_mark).decode(errors="replace").splitlines()
                       if "PARSE ERROR" in line]
        if garbled:
            raise Failure(f"the terminal could not parse what it was sent: {garbled[0].strip()}")
        unfinished = [n for n in os.listdir(run.file("frames")) if not n.startswith("frame-")]
        if unfinished:
            raise Failure(f"the capture was left with {unfinished}")
        time.sleep(0.5)
        after = run.shot()
        run.save("after")
        changed = before.differences(after)
        cell_height = run.pixel_height // run.rows
        # "^C" and the line break after it: the first row of text, and the cursor on the next;
        # after a stop or a crash, what the shell said of it.
        allowed = {"key": 0, "ctrl-c": 2, "term": 0, "ctrl-z": 3, "quit-pair": 3}[ending] * \
            cell_height
        if any(y >= allowed for y in changed):
            raise Failure(f"the screen is not as it was: rows from {changed[0]} differ")
        print(f"{terminal} {' '.join(variables)}: {mode}; {result}; given back as it was")
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAIL: {terminal} {' '.join(variables)}: {failure}")
        for name in ("stats", "terminal.log"):
            if os.path.exists(run.file(name)):
                print(f"--- {name}:\n" + open(run.file(name)).read()[-2000:])
        return 1
    finally:
        run.stop()
        if os.environ.get("KEEP_EMULATOR_WORK"):
            print("work folder kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

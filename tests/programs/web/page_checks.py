#!/usr/bin/env python3
"""Checks of the web page in Debian's Chromium, headless, or with --firefox in Debian's Firefox
ESR (frames, endings and hidden).

    page_checks.py size PAGE_DIR
    page_checks.py frames PAGE_DIR HOST_DOTCLOUD HOST_DOTCLOUD87 CLOCK [--firefox]
    page_checks.py endings|kept|refusals|file-loads-cleanly|static-server|offline|picture|
                   paced|without-webassembly|hidden PAGE_DIR [--firefox]
    page_checks.py screenshot PAGE_DIR OUT.png

PAGE_DIR is the built page (index.html and what it loads). Each check prints what it found
and exits 0 when the page behaves, 1 when it does not.
"""

import base64
import functools
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from devtools import Browser  # noqa: E402
from reference_model import read_png  # noqa: E402

PAGE_BUDGET = 64 * 1024
FRAME_BYTES = 64000
RETRACE_MILLIS = 1796 / 125875 * 1000
CAPTURED_FRAMES = 720

# Runs before the page's own scripts: the page reports to window.dotcloudTestHook. Frames are
# kept whole only when asked for (keep = Infinity); otherwise the last few, and a count.
HOOK = """
window.dotcloudTestHook = {
  keep: %s, count: 0, frames: [], palettes: [], retraces: [],
  frame(frame, palette) {
    this.count++;
    this.frames.push(frame.slice());
    this.palettes.push(palette.slice());
    if (this.frames.length > this.keep) { this.frames.shift(); this.palettes.shift(); }
  },
  retrace(due, returned) { this.retraces.push([due, returned]); },
};
"""

STATE = """({state: document.body.dataset.state, exitCode: document.body.dataset.exitCode,
  status: document.getElementById('status').textContent,
  console: document.getElementById('console').textContent,
  canvasShown: !document.getElementById('screen').hidden,
  againShown: !document.getElementById('again').hidden,
  other: document.getElementById('other').hidden ? null :
         document.getElementById('other').textContent,
  build: document.body.dataset.build,
  frames: window.dotcloudTestHook.count})"""

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)
    return condition


def page_url(page, base=None, **parameters):
    query = urllib.parse.urlencode(parameters, doseq=True)
    root = base or "file://" + urllib.parse.quote(os.path.abspath(page))
    return f"{root}/index.html" + (f"?{query}" if query else "")


# The browser the checks run in: Chromium, or Firefox with --firefox.
in_firefox = False


def open_firefox():
    """Firefox with a throw-away folder of its own, removed when it closes."""
    from webdriver_bidi import Firefox  # python3-websockets, needed for Firefox alone

    folder = tempfile.TemporaryDirectory(prefix="dotcloud-firefox-")
    browser = Firefox(folder.name)
    close = browser.close

    def close_and_remove():
        close()
        folder.cleanup()

    browser.close = close_and_remove
    return browser


def open_browser(width=1280, height=960, scale=1, keep=4):
    if in_firefox:
        browser = open_firefox()
        browser.open_page(HOOK % keep)
        browser.set_viewport(width, height, scale)
        return browser
    browser = Browser(width, height)
    browser.open_page(HOOK % keep)
    browser.command("Emulation.setDeviceMetricsOverride",
                    {"width": width, "height": height, "deviceScaleFactor": scale,
                     "mobile": False})
    return browser


def state(browser):
    return browser.evaluate(STATE)


def wait_for_end(browser, timeout=60):
    browser.wait_for("['ended', 'refused', 'failed'].includes(document.body.dataset.state)",
                     timeout)
    return state(browser)


def wait_for_frames(browser, count, timeout=30):
    browser.wait_for(f"window.dotcloudTestHook && window.dotcloudTestHook.count >= {count}",
                     timeout)


def read_frames(browser, first, last, batch=10):
    """The kept frames first..last-1 and their palettes, as bytes."""
    frames, palettes = [], []
    for start in range(first, last, batch):
        end = min(last, start + batch)
        packed = browser.evaluate(f"""(() => {{
          const hook = window.dotcloudTestHook, parts = [];
          for (let i = {start}; i < {end}; i++) {{
            for (const bytes of [hook.frames[i], hook.palettes[i]]) {{
              for (let at = 0; at < bytes.length; at += 0x8000) {{
                parts.push(String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000)));
              }}
            }}
          }}
          return btoa(parts.join(''));
        }})()""")
        data = base64.b64decode(packed)
        step = FRAME_BYTES + 768
        for at in range(0, len(data), step):
            frames.append(data[at:at + FRAME_BYTES])
            palettes.append(data[at + FRAME_BYTES:at + step])
    return frames, palettes


def press_key(browser, key, code, key_code, text="", modifiers=0):
    browser.press_key(key, code, key_code, text, modifiers)


def click(browser, x, y):
    browser.click(x, y)


def tap(browser, x, y):
    browser.tap(x, y)


def check_size(page):
    files = sorted(os.listdir(page))
    total = sum(os.path.getsize(os.path.join(page, name)) for name in files)
    check("index.html" in files, f"the page folder holds index.html: {files}")
    check(total <= PAGE_BUDGET, f"the page's {len(files)} files take {total} bytes, at most "
          f"{PAGE_BUDGET}")


def capture_host(host_program, clock):
    """The host program's first frames and palettes at the clock, or None."""
    with tempfile.TemporaryDirectory() as capture:
        environment = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK=clock,
                           DOTCLOUD_KEY_AFTER=str(CAPTURED_FRAMES), DOTCLOUD_CAPTURE=capture)
        result = subprocess.run([host_program], env=environment, timeout=120)
        if not check(result.returncode == 0, f"{os.path.basename(host_program)} ran, exit code "
                     f"{result.returncode}"):
            return None
        names = sorted(name for name in os.listdir(capture) if name.startswith("frame-"))
        return [read_png(os.path.join(capture, name)) for name in names]


def page_frames_equal(build, frames, palettes, host):
    """Whether a page run's frames and palettes equal the host program's captures."""
    if not check(len(frames) == len(host) == CAPTURED_FRAMES,
                 f"{build}: the page showed {len(frames)} frames, the host program captured "
                 f"{len(host)}"):
        return False
    for n, (frame, palette) in enumerate(zip(frames, palettes)):
        host_frame, host_palette = host[n]
        if frame != host_frame:
            at = next(i for i in range(FRAME_BYTES) if frame[i] != host_frame[i])
            return check(False, f"{build}: frame {n + 1}: first difference at row {at // 320}, "
                         f"column {at % 320}: page {frame[at]}, host {host_frame[at]}")
        if palette != host_palette:
            return check(False, f"{build}: frame {n + 1}: the page's palette differs from the "
                         "capture's")
    return check(all(any(frame) for frame in frames[1:]),
                 f"{build}: {len(frames)} frames and palettes equal the host's captures byte "
                 "for byte")


def check_frames(page, host_dotcloud, host_dotcloud87, clock):
    host = {"dotcloud": capture_host(host_dotcloud, clock),
            "dotcloud87": capture_host(host_dotcloud87, clock)}
    if None in host.values():
        return
    shown = {}
    with open_browser(keep="Infinity") as browser:
        # dotcloud87 from the address, then dotcloud from the choice on its end screen.
        browser.navigate(page_url(page, build="dotcloud87", clock=clock,
                                  **{"key-after": CAPTURED_FRAMES}, unpaced=1))
        for build in ("dotcloud87", "dotcloud"):
            browser.wait_for(f"document.body.dataset.build === '{build}'", 10)
            ended = wait_for_end(browser, timeout=120)
            check(ended["state"] == "ended" and ended["exitCode"] == "0" and
                  ended["build"] == build, f"{build}: the page ended with exit code 0: {ended}")
            shown[build] = read_frames(browser, 0, ended["frames"])
            if build == "dotcloud87":
                browser.evaluate("(() => { const hook = window.dotcloudTestHook; hook.count = 0;"
                                 " hook.frames = []; hook.palettes = []; })()")
                click(browser, *centre_of(browser, "other"))
    for build in ("dotcloud87", "dotcloud"):
        if not page_frames_equal(build, *shown[build], host[build]):
            return
    linux = [n for n in range(CAPTURED_FRAMES) if host["dotcloud"][n] != host["dotcloud87"][n]]
    page = [n for n in range(CAPTURED_FRAMES)
            if shown["dotcloud"][0][n] != shown["dotcloud87"][0][n]]
    check(linux and page == linux, f"the builds' frames differ in the page where they differ on "
          f"Linux: {len(page)} frames, the first {page[:1]}")


def centre_of(browser, element):
    return browser.evaluate(f"(() => {{ const r = document.getElementById('{element}')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2,"
                            " r.y + r.height / 2]; })()")


def give_focus(browser):
    """The press that brings a page without the focus to the front, where it has none (a
    browser's first page, headless); it must end nothing."""
    if not browser.evaluate("document.hasFocus()"):
        click(browser, 5, 5)
        time.sleep(0.6)


def focusing_click(browser):
    check(not browser.evaluate("document.hasFocus()"), "the page starts without the focus")
    click(browser, 640, 480)


def double_click(browser, x, y):
    click(browser, x, y)
    time.sleep(0.1)
    click(browser, x, y)


def press_fullscreen_button(browser):
    browser.move_pointer(600, 400)
    x, y = browser.evaluate("(() => { const r = document.getElementById('fullscreen')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2,"
                            " r.y + r.height / 2]; })()")
    click(browser, x, y)


def key_down(key, code, key_code, text="", modifiers=0):
    return lambda b: press_key(b, key, code, key_code, text, modifiers)


ENDINGS = [
    # name, what the user does, exit code, text on the text screen, how the page says it ended
    ("key", key_down("a", "KeyA", 65, "a"), "0", "", "by a key"),
    ("Escape", key_down("Escape", "Escape", 27), "0", "", "by a key"),
    ("Shift+A", key_down("A", "KeyA", 65, "A", modifiers=8), "0", "", "by a key"),
    ("click", lambda b: (give_focus(b), click(b, 640, 480)), "0", "", "by a click"),
    ("tap", lambda b: (give_focus(b), tap(b, 320, 240)), "0", "", "by a tap"),
    ("Ctrl+C", key_down("c", "KeyC", 67, modifiers=2), "255", "^C\r\n",
     "after a Ctrl-Break"),
    ("Ctrl+Break", key_down("Cancel", "Pause", 3, modifiers=2), "255", "^C\r\n",
     "after a Ctrl-Break"),
]

# What the browser or the desktop keeps for itself, and the page's own controls: the demo runs
# on. Each: name, what the user does, whether the page is fullscreen afterwards.
KEPT = [
    ("F11", key_down("F11", "F11", 122), False),
    ("Ctrl +", key_down("+", "Equal", 187, modifiers=2 | 8), False),
    ("Ctrl -", key_down("-", "Minus", 189, modifiers=2), False),
    ("Ctrl+0", key_down("0", "Digit0", 48, modifiers=2), False),
    ("Tab", key_down("Tab", "Tab", 9), False),
    ("Shift+Tab", key_down("Tab", "Tab", 9, modifiers=8), False),
    ("Alt+D", key_down("d", "KeyD", 68, modifiers=1), False),
    ("Meta+A", key_down("a", "KeyA", 65, modifiers=4), False),
    ("the focusing click", focusing_click, False),
    ("a double click", lambda b: (give_focus(b), double_click(b, 640, 480)), True),
    ("the fullscreen button", lambda b: (give_focus(b), press_fullscreen_button(b)), True),
]
# A viewport wider than the picture, with room for the fullscreen button beside it.
KEPT_VIEWPORT = (1280, 800)
COPROCESSOR_NOTICE = "Numeric co-processor required\r\n"


def status_of(code, how):
    return f"dotcloud ended {how} with exit code {code}."


def check_ending(browser, name, code, console, how="by a key"):
    ended = wait_for_end(browser, timeout=10)
    check(ended["state"] == "ended" and ended["exitCode"] == code,
          f"{name}: ended with exit code {code}: {ended['exitCode']}")
    check(ended["status"] == status_of(code, how), f"{name}: says {ended['status']!r}")
    check(ended["console"] == console, f"{name}: text screen shows {ended['console']!r}")
    check(not ended["canvasShown"] and ended["againShown"] and
          ended["other"] == "Start dotcloud87",
          f"{name}: back on the text screen, offering to start again or the other build: "
          f"{ended['other']!r}")
    check(ended["frames"] % 2 == 0, f"{name}: the last pass ran whole: {ended['frames']} frames")
    return ended


def check_endings(page):
    with open_browser() as browser:
        for name, act, code, console, how in ENDINGS:
            browser.navigate(page_url(page))
            wait_for_frames(browser, 10)
            act(browser)
            check_ending(browser, name, code, console, how)

        # The BIOS keeps Shift in its flags, not in the buffer: Shift alone ends nothing.
        browser.navigate(page_url(page))
        wait_for_frames(browser, 10)
        press_key(browser, "Shift", "ShiftLeft", 16)
        time.sleep(0.3)
        check(state(browser)["state"] == "running", "Shift alone: still running")
        press_key(browser, "a", "KeyA", 65, "a")
        check_ending(browser, "a key after Shift", "0", "")

        # Start again: a fresh run from the button, which a key then ends.
        frames_before = state(browser)["frames"]
        click(browser, *centre_of(browser, "again"))
        wait_for_frames(browser, frames_before + 10)
        check(state(browser)["state"] == "running", "Start again: running again")
        press_key(browser, "a", "KeyA", 65, "a")
        check_ending(browser, "a key in the second run", "0", "")

        # The other build from the end screen, and back.
        frames_before = state(browser)["frames"]
        click(browser, *centre_of(browser, "other"))
        wait_for_frames(browser, frames_before + 10)
        running = state(browser)
        check(running["state"] == "running" and running["build"] == "dotcloud87",
              f"Start dotcloud87: running {running['build']}")
        # The address names it, so that a reload runs it again.
        search = browser.evaluate("location.search")
        check(search == "?build=dotcloud87", f"Start dotcloud87: the address says {search!r}")
        browser.navigate(browser.evaluate("location.href"))
        wait_for_frames(browser, 10)
        check(state(browser)["build"] == "dotcloud87", "a reload runs dotcloud87 again")
        press_key(browser, "a", "KeyA", 65, "a")
        ended = wait_for_end(browser, timeout=10)
        check(ended["status"] == "dotcloud87 ended by a key with exit code 0." and
              ended["againShown"] and ended["other"] == "Start dotcloud",
              f"dotcloud87 ended: says {ended['status']!r}, offers {ended['other']!r}")
        click(browser, *centre_of(browser, "other"))
        wait_for_frames(browser, ended["frames"] + 10)
        check(state(browser)["build"] == "dotcloud", "Start dotcloud: running dotcloud again")
        search = browser.evaluate("location.search")
        check(search == "?build=dotcloud", f"Start dotcloud: the address says {search!r}")
        press_key(browser, "a", "KeyA", 65, "a")
        check_ending(browser, "a key in dotcloud again", "0", "")

        # The test controls of the host programs.
        browser.navigate(page_url(page, **{"key-after": 0}))
        ended = check_ending(browser, "key-after=0", "0", "")
        check(ended["frames"] == 2, f"key-after=0: one pass, {ended['frames']} frames")
        # Leading zeros count for nothing, however many there are, as on the host.
        browser.navigate(page_url(page, **{"key-after": 5}))
        short = check_ending(browser, "key-after=5", "0", "")
        browser.navigate(page_url(page, **{"key-after": "0" * 300 + "5"}))
        long = check_ending(browser, "key-after=0...05", "0", "")
        check(long["frames"] == short["frames"],
              f"key-after of 300 zeros and 5: {long['frames']} frames, as for 5")
        browser.navigate(page_url(page, **{"break-after": 9}))
        ended = check_ending(browser, "break-after=9", "255", "^C\r\n", "after a Ctrl-Break")
        check(ended["frames"] == 10, f"break-after=9: the pass ran out, {ended['frames']} "
              "frames")


FULLSCREEN = "document.fullscreenElement !== null"


BUTTON = """(() => { const b = document.getElementById('fullscreen'), r = b.getBoundingClientRect();
  const p = document.getElementById('screen').getBoundingClientRect();
  return {opacity: getComputedStyle(b).opacity, cursor: getComputedStyle(document.body).cursor,
          hidden: b.hidden, right: window.innerWidth - r.right, top: r.top,
          bottom: window.innerHeight - r.bottom, width: r.width,
          overPicture: r.width > 0 && r.left < p.right && p.left < r.right && r.top < p.bottom &&
                       p.top < r.bottom}; })()"""
# Viewports where the picture leaves a margin for the button, beside, above or below it, and
# one where it fills the viewport; the place the button takes, if any.
BUTTON_PLACES = [((1280, 800), "top"), ((800, 1000), "top"), ((1280, 1079), "bottom"),
                 ((1280, 960), None), ((1283, 970), None)]


def check_kept(page):
    # The fullscreen button never covers the picture: it sits in a margin beside, above or
    # below it, and where there is none, there is no button.
    for (width, height), place in BUTTON_PLACES:
        with open_browser(width, height) as browser:
            browser.navigate(page_url(page))
            wait_for_frames(browser, 10)
            browser.move_pointer(300, 300)
            time.sleep(0.3)
            button = browser.evaluate(BUTTON)
        shown = "top" if not button["hidden"] and button["top"] < 40 else \
                "bottom" if not button["hidden"] and button["bottom"] < 40 else None
        check(shown == place and not button["overPicture"] and
              (place is None or button["right"] < 40),
              f"{width}x{height}: the fullscreen button {place or 'is not shown'}, never over "
              f"the picture: {button}")
    # The fullscreen button comes with the moving pointer, in the top right corner, and goes
    # with the cursor once the pointer rests.
    with open_browser(*KEPT_VIEWPORT) as browser:
        browser.navigate(page_url(page))
        wait_for_frames(browser, 10)
        browser.move_pointer(600, 400)
        time.sleep(0.8)
        moving = browser.evaluate(BUTTON)
        time.sleep(2.5)
        resting = browser.evaluate(BUTTON)
    check(not moving["hidden"] and moving["opacity"] == "1" and moving["cursor"] != "none" and
          0 <= moving["right"] < 40 and 0 <= moving["top"] < 40 and moving["width"] >= 24,
          f"the pointer moving: the fullscreen button shows in the corner: {moving}")
    check(resting["opacity"] == "0" and resting["cursor"] == "none",
          f"the pointer resting: button and cursor gone: {resting}")
    # A browser each, so that each starts as a page opened in the background does, unfocused.
    for name, act, fullscreen in KEPT:
        with open_browser(*KEPT_VIEWPORT) as browser:
            browser.navigate(page_url(page))
            wait_for_frames(browser, 10)
            act(browser)
            time.sleep(0.6)
            before = state(browser)
            time.sleep(0.3)
            after = state(browser)
            check(after["state"] == "running" and after["frames"] > before["frames"],
                  f"{name}: still running, {before['frames']} then {after['frames']} frames")
            shown = browser.evaluate(FULLSCREEN)
            check(shown == fullscreen, f"{name}: fullscreen {shown}")
            if fullscreen:
                # The same control leaves it again, and the demo runs on.
                act(browser)
                time.sleep(0.6)
                check(not browser.evaluate(FULLSCREEN) and state(browser)["state"] == "running",
                      f"{name} again: out of fullscreen, still running")
            press_key(browser, "a", "KeyA", 65, "a")
            check_ending(browser, f"a key after {name}", "0", "")


REFUSALS = [
    ({"clock": "25:00:00.00"},
     'dotcloud: clock must be HH:MM:SS.hh, a time of day such as 12:34:56.78, not '
     '"25:00:00.00"'),
    ({"build": "DOTCLD87"},
     'dotcloud: build must be dotcloud or dotcloud87, not "DOTCLD87"'),
    ({"build": "dotcloud87", "87": "N", "clock": "12:34:56"},
     'dotcloud: clock must be HH:MM:SS.hh, a time of day such as 12:34:56.78, not '
     '"12:34:56"'),
    ({"key-after": "soon"},
     'dotcloud: key-after must be a number of retraces, 0 or more, not "soon"'),
    ({"key-after": ["1", "2"]}, "dotcloud: key-after is given more than once"),
    ({"utm_source": "x", "unpaced": "yes"}, 'dotcloud: unpaced must be 0 or 1, not "yes"'),
    # Names and values are read whole: a NUL is part of one, and shown escaped.
    ({"key-after": "5\0junk"},
     'dotcloud: key-after must be a number of retraces, 0 or more, not "5\\x00junk"'),
    ({"build": "dotcloud\0x", "key-after": "3"},
     'dotcloud: build must be dotcloud or dotcloud87, not "dotcloud\\x00x"'),
    ({"unpaced": "1\0x", "key-after": "3"}, 'dotcloud: unpaced must be 0 or 1, not "1\\x00x"'),
    ({"build": "dotcloud87", "87": "Y\0"}, 'dotcloud: 87 must not hold a NUL byte, as "Y\\x00" does'),
    # However long, with its true length; past what the page reads, refused unread.
    ({"key-after": "9" * 300},
     'dotcloud: key-after must be a number of retraces from 0 to 18446744073709551615, not "' +
     "9" * 48 + '..." (300 bytes)'),
    # A name is read whole: one with a NUL in it is refused, never read as "key-after" cut
    # short, which would make key-after given twice.
    ({"key-after\0evil": "5"},
     'dotcloud: a parameter\'s name must not hold a NUL byte, as "key-after\\x00evil" does'),
    ({"key-after": "0" * 5000},
     'dotcloud: the value of "key-after" is 5000 bytes, more than the 4096 the page reads'),
    ({"x" * 5000: "1"},
     'dotcloud: a parameter\'s name of 5000 bytes is more than the 4096 the page reads'),
    ({f"p{i}": "1" for i in range(40)},
     'dotcloud: the address has 40 parameters, more than the 32 the page reads'),
]

# The 87 parameter, as dotcloud87's environment variable: the notice and 255, or the demo.
COPROCESSOR_CASES = [
    # parameters, whether the demo runs
    ({"build": "dotcloud87", "87": "N"}, False),
    ({"build": "dotcloud87", "87": ""}, False),
    ({"build": "dotcloud87", "87": "no"}, False),
    ({"build": "dotcloud87", "87": " Y"}, False),
    ({"build": "dotcloud87", "87": "Y"}, True),
    ({"build": "dotcloud87", "87": "yes"}, True),
    ({"build": "dotcloud87"}, True),
    ({"build": "dotcloud", "87": "N"}, True),
    ({"87": "N"}, True),
]


def check_refusals(page):
    with open_browser() as browser:
        for parameters, line in REFUSALS:
            browser.navigate(page_url(page, **parameters))
            refused = wait_for_end(browser, timeout=10)
            time.sleep(0.3)
            later = state(browser)
            check(refused["state"] == "refused" and refused["status"] == line,
                  f"{parameters}: shows {refused['status']!r}")
            check(later["frames"] == 0 and not later["canvasShown"] and not later["againShown"],
                  f"{parameters}: nothing runs: {later['frames']} frames")
        # What sites add to the links they pass on is passed over; the page's own are read.
        for parameters in ({"build": "dotcloud"}, {"utm_source": "newsletter", "fbclid": "IwAR0"},
                           {"utm_medium": ["a", "b"], "speed": "2"}):
            browser.navigate(page_url(page, **parameters, **{"key-after": 4}))
            ended = wait_for_end(browser, timeout=10)
            check(ended["exitCode"] == "0" and ended["frames"] == 4,
                  f"{parameters}: the cloud plays: {ended}")
        for parameters, runs in COPROCESSOR_CASES:
            browser.navigate(page_url(page, **parameters, **{"key-after": 4}))
            ended = wait_for_end(browser, timeout=10)
            time.sleep(0.3)
            later = state(browser)
            build = parameters.get("build", "dotcloud")
            if runs:
                check(ended["exitCode"] == "0" and later["frames"] == 4 and
                      ended["console"] == "" and ended["build"] == build,
                      f"{parameters}: {build} runs: {ended}")
                continue
            check(ended["state"] == "ended" and ended["exitCode"] == "255" and
                  ended["console"] == COPROCESSOR_NOTICE and
                  ended["status"] == "dotcloud87 ended without a coprocessor with exit code 255.",
                  f"{parameters}: the notice and exit code 255: {ended}")
            check(later["frames"] == 0 and not later["canvasShown"] and
                  later["other"] == "Start dotcloud",
                  f"{parameters}: nothing of the demo runs, dotcloud is offered: {later}")


def check_without_webassembly(page):
    # A browser without WebAssembly: the page says so rather than staying black.
    with open_browser() as browser:
        browser.command("Page.addScriptToEvaluateOnNewDocument",
                        {"source": "delete globalThis.WebAssembly;"})
        browser.attach_to_workers(paused=True)
        browser.navigate(page_url(page))
        worker = browser.worker_session()
        browser.evaluate("delete globalThis.WebAssembly;", session=worker)
        browser.command("Runtime.runIfWaitingForDebugger", session=worker)
        failed = wait_for_end(browser, timeout=10)
    check(failed["state"] == "failed" and failed["status"] == "dotcloud cannot run in this "
          "browser: it has no WebAssembly, or has it turned off",
          f"without WebAssembly the page says so in words: {failed['status']!r}")
    check(failed["frames"] == 0 and not failed["againShown"], "and nothing runs")


def problems_reported(events):
    """Console errors and warnings, exceptions and failed loads among the events."""
    problems = []
    for event in events:
        method, params = event["method"], event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning",
                                                                       "assert"):
            problems.append(f"console {params['type']}: {params['args']}")
        elif method == "Runtime.exceptionThrown":
            problems.append(f"exception: {params['exceptionDetails']}")
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            problems.append(f"log: {params['entry']['text']}")
        elif method == "Network.loadingFailed":
            problems.append(f"failed load: {params}")
    return problems


def requests_made(events):
    return [e["params"]["request"]["url"] for e in events
            if e["method"] == "Network.requestWillBeSent"]


# What the page's policy does with a request to anywhere else: the directives it refused them by.
OUTSIDE_REQUESTS = """new Promise(resolve => {
  const refused = [];
  document.addEventListener('securitypolicyviolation', e => refused.push(e.effectiveDirective));
  const outside = 'http://192.0.2.1/';
  fetch(outside + 'data').catch(() => {});
  new Image().src = outside + 'picture.png';
  const script = document.createElement('script');
  script.src = outside + 'program.js';
  document.head.append(script);
  const style = document.createElement('link');
  style.rel = 'stylesheet';
  style.href = outside + 'style.css';
  document.head.append(style);
  setTimeout(() => resolve(refused.sort().join(' ')), 500);
})"""


def check_clean_run(browser, url, origin):
    browser.drain_events()
    browser.navigate(url)
    wait_for_frames(browser, 35)
    check(state(browser)["state"] == "running", f"{url}: running")
    press_key(browser, "a", "KeyA", 65, "a")
    ended = wait_for_end(browser, timeout=10)
    check(ended["exitCode"] == "0", f"{url}: a key ended it with exit code 0")
    events = browser.drain_events()
    problems = problems_reported(events)
    check(not problems, f"{url}: no console error or warning, no failed load: {problems}")
    requests = requests_made(events)
    # data: and blob: name what the page holds itself: emscripten's inline WebAssembly, the
    # program's worker.
    strays = [r for r in requests if not r.startswith((origin, "data:", "blob:"))]
    check(requests and not strays, f"{url}: {len(requests)} requests, all to the page's own "
          f"folder: strays {strays}")
    icon = browser.evaluate("""new Promise(resolve => {
      const link = document.querySelector('link[rel~=icon]'), image = new Image();
      image.onload = () => resolve([link.getAttribute('href'), image.naturalWidth]);
      image.onerror = () => resolve([link.getAttribute('href'), 0]);
      image.src = link.href;
    })""")
    check(icon[0] == "icon.svg" and icon[1] > 0, f"{url}: the page's icon is its own: {icon}")
    # The page allows itself only: a request elsewhere, had one crept in, is refused.
    refused = browser.evaluate(OUTSIDE_REQUESTS)
    check(refused == "connect-src img-src script-src-elem style-src-elem",
          f"{url}: the page's policy refuses requests elsewhere: refused by {refused!r}")


def check_file_loads_cleanly(page):
    with open_browser() as browser:
        folder = "file://" + urllib.parse.quote(os.path.abspath(page)) + "/"
        check_clean_run(browser, page_url(page), folder)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(page):
    """A static server of the page folder on localhost, and its origin."""
    handler = functools.partial(QuietHandler, directory=os.path.abspath(page))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def check_static_server(page):
    server, origin = serve(page)
    try:
        with open_browser() as browser:
            check_clean_run(browser, page_url(page, base=origin), origin + "/")
    finally:
        server.shutdown()
        server.server_close()


def check_offline(page):
    # Served from localhost the page can be installed; after one visit it opens and runs with
    # the server gone and the browser's HTTP cache off, from what its service worker kept.
    server, origin = serve(page)
    with open_browser() as browser:
        try:
            browser.navigate(page_url(page, base=origin))
            wait_for_frames(browser, 10)
            check(browser.evaluate("navigator.serviceWorker.ready.then(() => "
                                   "caches.keys()).then(keys => keys.length > 0)", timeout=20),
                  "the first visit starts the service worker, which keeps the page")
            manifest = browser.command("Page.getAppManifest")
            check(manifest["url"].endswith("/dotcloud.webmanifest") and not manifest["errors"],
                  f"the page's manifest is read without errors: {manifest['errors']}")
            errors = browser.command("Page.getInstallabilityErrors")["installabilityErrors"]
            check(not errors, f"Chromium finds the page installable: errors {errors}")
        finally:
            server.shutdown()
            server.server_close()
        browser.command("Network.setCacheDisabled", {"cacheDisabled": True})
        browser.navigate(page_url(page, base=origin, build="dotcloud87", **{"key-after": 4}))
        ended = wait_for_end(browser, timeout=10)
        check(ended["exitCode"] == "0" and ended["frames"] == 4 and ended["build"] == "dotcloud87",
              f"with no server and no HTTP cache the page runs again: {ended}")


# The picture as the screen shows it, from a screenshot of the page: its place and size in
# device pixels, and which kept frame it is. Every device pixel wholly inside one frame pixel
# must show that pixel's colour, and one that frame pixels share must be a mix of them: sharp,
# every pixel the same size, blended only at its edges.
PICTURE = """(async () => {
  const hook = window.dotcloudTestHook, frames = hook.frames.slice(), palettes = hook.palettes.slice();
  const png = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
  const shot = await createImageBitmap(new Blob([png], {type: 'image/png'}));
  const canvas = new OffscreenCanvas(shot.width, shot.height);
  const context = canvas.getContext('2d');
  context.drawImage(shot, 0, 0);
  const pixels = context.getImageData(0, 0, shot.width, shot.height).data;
  const ratio = window.devicePixelRatio, rect = document.getElementById('screen').getBoundingClientRect();
  const left = Math.round(rect.left * ratio), top = Math.round(rect.top * ratio);
  const w = Math.round(rect.width * ratio), h = Math.round(rect.height * ratio);
  const shown = (X, Y) => pixels.subarray(((top + Y) * shot.width + left + X) * 4).slice(0, 3);
  const colour = (age, x, y) => {
    const frame = frames[frames.length - 1 - age], palette = palettes[palettes.length - 1 - age];
    return palette.slice(frame[y * 320 + x] * 3, frame[y * 320 + x] * 3 + 3);
  };
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  let age = 0;
  for (; age < frames.length; age++) {
    let matches = true;
    for (let y = 0; y < 200 && matches; y++) {
      for (let x = 0; x < 320 && matches; x++) {
        matches = same(shown(Math.floor((x + 0.5) * w / 320), Math.floor((y + 0.5) * h / 200)),
                       colour(age, x, y));
      }
    }
    if (matches) break;
  }
  const result = {width: w, height: h, left: rect.left, top: rect.top, cssWidth: rect.width,
                  cssHeight: rect.height, age: age < frames.length ? age : null, unsharp: 0,
                  unmixed: 0, first: null};
  if (result.age === null) return result;
  for (let Y = 0; Y < h; Y++) {
    const rows = [Math.floor(Y * 200 / h), Math.ceil((Y + 1) * 200 / h) - 1];
    for (let X = 0; X < w; X++) {
      const columns = [Math.floor(X * 320 / w), Math.ceil((X + 1) * 320 / w) - 1];
      const seen = shown(X, Y);
      if (rows[0] === rows[1] && columns[0] === columns[1]) {
        if (!same(seen, colour(age, columns[0], rows[0]))) {
          result.unsharp++;
          result.first = result.first || `device pixel ${X},${Y} shows ${seen}, frame pixel ` +
                         `${columns[0]},${rows[0]} is ${colour(age, columns[0], rows[0])}`;
        }
        continue;
      }
      const shared = [];
      for (const y of new Set(rows)) for (const x of new Set(columns)) shared.push(colour(age, x, y));
      if ([0, 1, 2].some(c => seen[c] < Math.min(...shared.map(s => s[c])) ||
                              seen[c] > Math.max(...shared.map(s => s[c])))) {
        result.unmixed++;
        result.first = result.first || `device pixel ${X},${Y} shows ${seen}, not a mix of ` +
                       `frame pixels ${columns} by ${rows}: ${shared.join(' ')}`;
      }
    }
  }
  return result;
})()"""


def read_picture(browser):
    # The button and the ending's line lie over the picture; they are not what is checked.
    # Once the demo has ended the picture is hidden behind the text screen; it is shown here.
    browser.evaluate("""for (const id of ['fullscreen', 'ending', 'console']) {
      document.getElementById(id).style.visibility = 'hidden';
    }
    document.getElementById('screen').hidden = false;""")
    browser.evaluate(NEXT_BROWSER_FRAMES)
    shot = browser.command("Page.captureScreenshot", {"format": "png"})["data"]
    return browser.evaluate(PICTURE % shot)


NEXT_BROWSER_FRAMES = """new Promise(done => requestAnimationFrame(() =>
  requestAnimationFrame(() => requestAnimationFrame(done))))"""


def check_picture(page):
    # Viewports of either shape, a width the frame's is a whole multiple of, and a high-density
    # screen.
    for width, height, scale in ((1280, 960, 1), (1000, 700, 2), (900, 1200, 1), (1000, 750, 1)):
        name = f"{width}x{height} at {scale}x"
        with open_browser(width, height, scale, keep=16) as browser:
            browser.navigate(page_url(page, clock="12:34:56.78", **{"key-after": 120}))
            wait_for_frames(browser, 30)
            running = read_picture(browser)
            wait_for_end(browser)
            browser.evaluate(NEXT_BROWSER_FRAMES)
            final = read_picture(browser)
        w, h = running["width"], running["height"]
        device_width, device_height = width * scale, height * scale
        check(w * 3 == h * 4, f"{name}: the picture is 4:3: {w}x{h} device pixels")
        check(w <= device_width and h <= device_height and
              (device_width - w < 4 or device_height - h < 3),
              f"{name}: as large as the viewport allows: {w}x{h} in "
              f"{device_width}x{device_height}")
        check(abs(running["left"] * 2 + running["cssWidth"] - width) <= 1 and
              abs(running["top"] * 2 + running["cssHeight"] - height) <= 1,
              f"{name}: centred at {running['left']},{running['top']}")
        # Every pixel's centre shows its frame's colour through the palette, at its place.
        check(running["age"] is not None,
              f"{name}: while running, the picture is one of the last frames (newest but "
              f"{running['age']})")
        check(final["age"] == 0, f"{name}: once the frames stop, the picture is the last one "
              f"(newest but {final['age']})")
        for when, picture in (("running", running), ("stopped", final)):
            if picture["age"] is not None:
                check(picture["unsharp"] == 0 and picture["unmixed"] == 0,
                      f"{name}, {when}: every device pixel inside a frame pixel shows its "
                      f"colour ({picture['unsharp']} do not), every one on an edge a mix of "
                      f"its frame pixels ({picture['unmixed']} are not): {picture['first']}")


def measure_pacing(page):
    """One paced run with a held second; the list of what it got wrong."""
    wrong = []

    def expect(condition, message):
        print(("ok: " if condition else "not so: ") + message)
        if not condition:
            wrong.append(message)
        return condition

    with open_browser() as browser:
        browser.attach_to_workers()
        browser.navigate(page_url(page))
        wait_for_frames(browser, 1)
        time.sleep(3)
        # The program's thread held for a second, as a hidden tab's timers are held back.
        browser.evaluate("(() => { const t = performance.now(); "
                         "while (performance.now() - t < 1000) {} })()",
                         session=browser.worker_session())
        time.sleep(1.5)
        retraces = browser.evaluate("window.dotcloudTestHook.retraces")
        press_key(browser, "a", "KeyA", 65, "a")
        wait_for_end(browser, timeout=10)
    first_due = retraces[0][0]
    numbers = [(due - first_due) / RETRACE_MILLIS for due, _ in retraces]
    expect(all(abs(n - round(n)) < 1e-3 for n in numbers),
           f"{len(retraces)} retraces, every one due on one 70.086 Hz grid of absolute "
           "deadlines")
    numbers = [round(n) for n in numbers]
    steps = [b - a for a, b in zip(numbers, numbers[1:])]
    expect(all(step >= 1 for step in steps), "no retrace waited for twice")
    gap = max(range(len(steps)), key=lambda i: steps[i])
    expect(steps[gap] >= 50, f"the held second skipped {steps[gap]} retraces")
    # The wait under way when the hold began returns when it ends: it belongs to neither side.
    before, after = retraces[:gap], retraces[gap + 1:]
    before_steps, after_steps = steps[:gap - 1], steps[gap + 1:]
    expect(sum(1 for s in before_steps if s == 1) >= 0.9 * len(before_steps),
           f"before the hold, {before_steps.count(1)} of {len(before_steps)} retraces follow "
           "the one before")
    lateness = sorted(returned - due for due, returned in before)
    median = statistics.median(lateness)
    expect(lateness[0] >= 0 and median < RETRACE_MILLIS / 3,
           f"no wait returns before its retrace is due, and half within {median:.2f} ms of it "
           f"(90% within {lateness[int(len(lateness) * 0.9)]:.2f} ms)")
    # Catching up would return the skipped waits at once; the first 100 ms after the hold
    # hold no more retraces than their share.
    resumed = after[0][1]
    early = sum(1 for _, returned in after if returned - resumed < 100)
    expect(len(after) > 50 and early <= 100 / RETRACE_MILLIS + 2,
           f"after the hold no burst of catching up: {early} retraces in its first 100 ms")
    expect(after_steps[:10].count(1) >= 9, f"and the pace goes on: steps {after_steps[:10]}")
    return wrong


def check_paced(page):
    # Timing on a busy machine: a second run decides when the first falls short.
    for attempt in (1, 2):
        wrong = measure_pacing(page)
        if not wrong:
            break
        print(f"run {attempt} fell short: {wrong}")
    check(not wrong, f"a paced run kept the schedule: {wrong or 'all of it'}")


def set_hidden(browser, hidden):
    browser.set_hidden(hidden)
    browser.wait_for(f"document.visibilityState === '{'hidden' if hidden else 'visible'}'",
                     timeout=10)


def check_hidden(page):
    # A minimised window (in Chromium) or a tab in front (in Firefox) hides the page: the
    # program stops between two retraces, and once the page is shown again it goes on from the
    # next retrace, with no burst of the ones missed.
    with open_browser() as browser:
        browser.navigate(page_url(page))
        wait_for_frames(browser, 10)
        set_hidden(browser, True)
        # The wait under way when the page was hidden ends as it would have.
        time.sleep(0.3)
        hidden_at = browser.evaluate("[dotcloudTestHook.count, dotcloudTestHook.retraces.length]")
        time.sleep(1.5)
        still = browser.evaluate("[dotcloudTestHook.count, dotcloudTestHook.retraces.length]")
        check(still == hidden_at, f"hidden, no frame is made: frames and retraces {hidden_at} "
              f"then {still} 1.5 s later")
        set_hidden(browser, False)
        wait_for_frames(browser, still[0] + 70)
        retraces = browser.evaluate("dotcloudTestHook.retraces")
        after = retraces[still[1]:]
        resumed = after[0][1]
        early = sum(1 for _, returned in after if returned - resumed < 100)
        check(early <= 100 / RETRACE_MILLIS + 2,
              f"shown again, it goes on at the pace: {early} retraces in the first 100 ms")
        check(state(browser)["state"] == "running", "and it is still running")
        press_key(browser, "a", "KeyA", 65, "a")
        check(wait_for_end(browser, timeout=10)["exitCode"] == "0", "a key ends it, exit code 0")


def take_screenshot(page, out):
    with open_browser(960, 720) as browser:
        browser.navigate(page_url(page, clock="12:34:56.78"))
        wait_for_frames(browser, 140)
        shot = browser.command("Page.captureScreenshot", {"format": "png"})
    with open(out, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    print(f"wrote {out}")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    global in_firefox
    arguments = sys.argv[1:]
    in_firefox = "--firefox" in arguments
    arguments = [a for a in arguments if a != "--firefox"]
    command, page, rest = arguments[0], arguments[1], arguments[2:]
    commands = {"size": check_size, "frames": check_frames, "endings": check_endings,
                "kept": check_kept,
                "refusals": check_refusals, "file-loads-cleanly": check_file_loads_cleanly,
                "static-server": check_static_server, "offline": check_offline,
                "picture": check_picture,
                "paced": check_paced, "without-webassembly": check_without_webassembly,
                "hidden": check_hidden,
                "screenshot": take_screenshot}
    if command not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    commands[command](page, *rest)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

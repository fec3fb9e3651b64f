#!/usr/bin/env python3
"""What showing the page costs the browser, against pages that show almost nothing.

    bench/page_cost.py [--by-process] [--chromium|--firefox] [BUILD_DIR] [TURNS] [SECONDS]

Opens each page in its own headless browser at 1280x960 (software compositing, as on any
machine without a graphics card), Debian's Chromium and Firefox ESR in turn (or the one named),
lets it settle, and counts the CPU time of the whole browser, every process of it, over SECONDS
(default 6) of wall time, paced as a person would see it. The pages take TURNS turns (default
3), one after another in each browser, so that a slow spell of the machine falls on all of them
alike; the medians are printed, each above the blank page's, and each build's page against the
reference page's:

  blank       an empty black page: the browser's own cost of running at all
  frames      an empty animation-frame loop: the floor of anything animated
  reference   one 320x200 picture put into a canvas each frame, scaled by CSS (pixelated)
  page        the program's page (BUILD_DIR/web), running dotcloud
  page87      the same with build=dotcloud87

With --by-process each median is also split by the kind of browser process that spent it
(Chromium's renderer, gpu-process, ...; Firefox's main process and its tab, gpu, rdd, ...): the
page's own work is the renderer's or the tab's, the compositing of what it puts the
gpu-process's or, in Firefox, the main process's.
"""

import os
import re
import statistics
import sys
import tempfile
import time
import urllib.parse

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "programs", "web"))
from devtools import Browser  # noqa: E402

WIDTH, HEIGHT = 1280, 960
SETTLE_SECONDS = 2
TICKS = os.sysconf("SC_CLK_TCK")


def file_url(path):
    return "file://" + urllib.parse.quote(os.path.abspath(path))


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def process_kind(pid):
    """The kind of browser process: Chromium's --type, the name Firefox gives each of its
    processes (Web Content, RDD Process, ...), or browser for the first one."""
    try:
        with open(f"/proc/{pid}/cmdline") as f:
            arguments = f.read().split("\0")
        with open(f"/proc/{pid}/comm") as f:
            name = f.read().strip()
    except OSError:
        return "gone"
    found = re.search(r"--type=([a-z-]+)", " ".join(arguments))
    if found:
        return found.group(1)
    # Firefox may write its whole command line as one argument.
    return name if "-contentproc" in " ".join(arguments).split() else "browser"


def cpu_seconds(pids):
    """User and system time of each process, the children it has waited for included."""
    seconds = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        seconds[pid] = sum(int(v) for v in fields[11:15]) / TICKS
    return seconds


def open_chromium():
    browser = Browser(WIDTH, HEIGHT)
    browser.open_page()
    # The window's own frame takes part of its size; the viewport is set outright.
    browser.command("Emulation.setDeviceMetricsOverride",
                    {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
    return browser


def open_firefox(folder):
    from webdriver_bidi import Firefox  # python3-websockets, needed for Firefox alone

    browser = Firefox(folder)
    browser.set_viewport(WIDTH, HEIGHT)
    return browser


def cost(browser_name, url, seconds):
    """CPU seconds per second of the browser showing url, by kind of process."""
    with tempfile.TemporaryDirectory(prefix="dotcloud-cost-") as folder:
        if browser_name == "firefox":
            with open_firefox(folder) as browser:
                return measure(browser, url, seconds)
        with open_chromium() as browser:
            return measure(browser, url, seconds)


def measure(browser, url, seconds):
    browser.navigate(url)
    time.sleep(SETTLE_SECONDS)
    pids = descendants(browser.process.pid)
    kinds = {pid: process_kind(pid) for pid in pids}
    start_cpu, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    for pid in descendants(browser.process.pid):
        if pid not in kinds:
            kinds[pid] = process_kind(pid)
    end_cpu, end = cpu_seconds(kinds), time.monotonic()
    if browser.evaluate("document.body.dataset.state || 'none'") not in ("running", "none"):
        raise SystemExit(f"{url} stopped running while measured")
    by_kind = {}
    for pid, kind in kinds.items():
        spent = end_cpu.get(pid, 0) - start_cpu.get(pid, 0)
        by_kind[kind] = by_kind.get(kind, 0) + spent / (end - start)
    return by_kind


def main():
    arguments = sys.argv[1:]
    by_process = "--by-process" in arguments
    browsers = [name for name in ("chromium", "firefox") if f"--{name}" in arguments]
    browsers = browsers or ["chromium", "firefox"]
    arguments = [a for a in arguments if not a.startswith("--")]
    build = arguments[0] if len(arguments) > 0 else os.path.join(root, "build")
    turns = int(arguments[1]) if len(arguments) > 1 else 3
    seconds = float(arguments[2]) if len(arguments) > 2 else 6
    pages = os.path.join(root, "bench", "pages")
    urls = {
        "blank": file_url(os.path.join(pages, "blank.html")),
        "frames": file_url(os.path.join(pages, "animation_frames.html")),
        "reference": file_url(os.path.join(pages, "reference.html")),
        "page": file_url(os.path.join(build, "web", "index.html")),
        "page87": file_url(os.path.join(build, "web", "index.html")) + "?build=dotcloud87",
    }
    split = {(browser, name): [] for browser in browsers for name in urls}
    for _ in range(turns):
        for browser in browsers:
            for name, url in urls.items():
                split[browser, name].append(cost(browser, url, seconds))
    for browser in browsers:
        report(browser, {name: split[browser, name] for name in urls}, turns, seconds,
               by_process)


def report(browser, split, turns, seconds, by_process):
    measured = {name: [sum(turn.values()) for turn in runs] for name, runs in split.items()}
    median = {name: statistics.median(values) for name, values in measured.items()}
    blank = median["blank"]
    print(f"CPU seconds per second in headless {browser.capitalize()} at {WIDTH}x{HEIGHT}, "
          f"medians of {turns} turns of {seconds:g} s:")
    for name, value in median.items():
        spread = ", ".join(f"{v:.3f}" for v in measured[name])
        print(f"  {name:10} {value:6.3f}   above blank {value - blank:6.3f}   ({spread})")
        if by_process:
            kinds = sorted({kind for turn in split[name] for kind in turn})
            print("             " + "  ".join(
                f"{kind} {statistics.median(turn.get(kind, 0) for turn in split[name]):.3f}"
                for kind in kinds))
    above = {name: max(median[name] - blank, 1e-9) for name in median}
    for name in ("page", "page87"):
        print(f"  {name} against reference, above blank: "
              f"{above[name] / above['reference']:.2f}")


if __name__ == "__main__":
    main()

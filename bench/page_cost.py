#!/usr/bin/env python3
"""What showing the page costs the browser, against pages that show almost nothing.

    bench/page_cost.py [BUILD_DIR] [TURNS] [SECONDS]

Opens each page in its own headless Chromium at 1280x960 (software compositing, as on any
machine without a graphics card), lets it settle, and counts the CPU time of the whole browser,
every process of it, over SECONDS (default 6) of wall time, paced as a person would see it. The
pages take TURNS turns (default 3), one after another, so that a slow spell of the machine falls
on all of them alike; the medians are printed, each above the blank page's, and the page's
against the reference page's:

  blank       an empty black page: the browser's own cost of running at all
  frames      an empty animation-frame loop: the floor of anything animated
  reference   one 320x200 picture put into a canvas each frame, scaled by CSS (pixelated)
  page        the program's page (BUILD_DIR/web), running
"""

import os
import statistics
import sys
import time
import urllib.parse

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "web"))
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


def cpu_seconds(pids):
    """User and system time of the processes, the children they have waited for included."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(v) for v in fields[11:15])
    return total / TICKS


def cost(url, seconds):
    """CPU seconds per second of the browser showing url."""
    with Browser(WIDTH, HEIGHT) as browser:
        browser.open_page()
        # The window's own frame takes part of its size; the viewport is set outright.
        browser.command("Emulation.setDeviceMetricsOverride",
                        {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1,
                         "mobile": False})
        browser.navigate(url)
        time.sleep(SETTLE_SECONDS)
        pids = descendants(browser.process.pid)
        start_cpu, start = cpu_seconds(pids), time.monotonic()
        time.sleep(seconds)
        pids = sorted(set(pids) | set(descendants(browser.process.pid)))
        end_cpu, end = cpu_seconds(pids), time.monotonic()
        if browser.evaluate("document.body.dataset.state || 'none'") not in ("running", "none"):
            raise SystemExit(f"{url} stopped running while measured")
    return (end_cpu - start_cpu) / (end - start)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    turns = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 6
    pages = os.path.join(root, "bench", "pages")
    urls = {
        "blank": file_url(os.path.join(pages, "blank.html")),
        "frames": file_url(os.path.join(pages, "animation_frames.html")),
        "reference": file_url(os.path.join(pages, "reference.html")),
        "page": file_url(os.path.join(build, "web", "index.html")),
    }
    measured = {name: [] for name in urls}
    for _ in range(turns):
        for name, url in urls.items():
            measured[name].append(cost(url, seconds))
    median = {name: statistics.median(values) for name, values in measured.items()}
    blank = median["blank"]
    print(f"CPU seconds per second in headless Chromium at {WIDTH}x{HEIGHT}, medians of {turns}"
          f" turns of {seconds:g} s:")
    for name, value in median.items():
        spread = ", ".join(f"{v:.3f}" for v in measured[name])
        print(f"  {name:10} {value:6.3f}   above blank {value - blank:6.3f}   ({spread})")
    above = {name: max(median[name] - blank, 1e-9) for name in median}
    print(f"  page against reference, above blank: {above['page'] / above['reference']:.2f}")


if __name__ == "__main__":
    main()

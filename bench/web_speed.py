#!/usr/bin/env python3
"""The page's work per frame against the host programs', side by side in one run.

    bench/web_speed.py [BUILD_DIR] [FRAMES]

Runs each build in the page unpaced in headless Chromium and as the host program headless, each
for FRAMES retraces (default 20000) with a keystroke after the last, and prints the time per
frame of each: the demo's own work (project, erase, draw) and, in the page, making the frame's
RGBA picture. In the page dotcloud87's real steps are the integer model of the coprocessor.
"""

import os
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "web"))
from devtools import Browser  # noqa: E402
from page_checks import page_url  # noqa: E402

TIMES = """window.dotcloudTestHook = { count: 0,
  frame() { if (this.count++ === 0) this.first = performance.now(); this.last = performance.now(); } };"""


def page_millis_per_frame(page, build, frames):
    with Browser() as browser:
        browser.open_page(TIMES)
        browser.navigate(page_url(page, build=build, clock="12:34:56.78", unpaced=1,
                                  **{"key-after": frames}))
        browser.wait_for("document.body.dataset.state === 'ended'", timeout=600)
        first, last, count = browser.evaluate(
            "[dotcloudTestHook.first, dotcloudTestHook.last, dotcloudTestHook.count]")
    return (last - first) / (count - 1)


def host_millis_per_frame(program, frames):
    environment = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK="12:34:56.78",
                       DOTCLOUD_KEY_AFTER=str(frames))
    start = time.monotonic()
    subprocess.run([program], env=environment, check=True)
    return (time.monotonic() - start) * 1000 / frames


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    for program in ("dotcloud", "dotcloud87"):
        page = page_millis_per_frame(os.path.join(build, "web"), program, frames)
        host = host_millis_per_frame(os.path.join(build, "programs", "host", program), frames)
        print(f"One frame of {program} over {frames} frames, unpaced:")
        print(f"  page in Chromium  {page * 1000:8.1f} us")
        print(f"  host, headless    {host * 1000:8.1f} us")
        print(f"  ratio             {page / host:8.2f}   (budget: one refresh, 14268.1 us)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The page's work per frame against the host programs', side by side in one run.

    bench/web_speed.py [BUILD_DIR] [FRAMES]

Runs each build in the page unpaced in headless Chromium and as the host program headless, each
for FRAMES retraces (default 20000) with a keystroke after the last, and for twice as many, and
prints the time per frame of each from the difference: the demo's own work (project, erase,
draw). In the page dotcloud87's real steps are the integer model of the coprocessor.
"""

import os
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "programs", "web"))
from devtools import Browser  # noqa: E402
from page_checks import page_url  # noqa: E402

# The moment the page says the run has ended, on the page's clock from its navigation.
ENDED = """new MutationObserver(() => {
  if (document.body.dataset.state === 'ended') window.endedAt = performance.now();
}).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });"""


def page_millis_to_end(page, build, frames):
    with Browser() as browser:
        browser.open_page(ENDED)
        browser.navigate(page_url(page, build=build, clock="12:34:56.78", unpaced=1,
                                  **{"key-after": frames}))
        browser.wait_for("window.endedAt !== undefined", timeout=600)
        return browser.evaluate("window.endedAt")


def host_millis_to_end(program, frames):
    environment = dict(os.environ, DOTCLOUD_DISPLAY="headless", DOTCLOUD_CLOCK="12:34:56.78",
                       DOTCLOUD_KEY_AFTER=str(frames))
    start = time.monotonic()
    subprocess.run([program], env=environment, check=True)
    return (time.monotonic() - start) * 1000


# Each run from its start to its end, at FRAMES frames and at twice as many: the difference is
# the frames alone, without loading, starting and ending. The median of three such pairs.
def millis_per_frame(run, frames):
    return statistics.median((run(frames * 2) - run(frames)) / frames for _ in range(3))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    for program in ("dotcloud", "dotcloud87"):
        page = millis_per_frame(
            lambda n: page_millis_to_end(os.path.join(build, "web"), program, n), frames)
        host = millis_per_frame(
            lambda n: host_millis_to_end(os.path.join(build, "programs", "host", program), n),
            frames)
        print(f"One frame of {program} over {frames} frames, unpaced:")
        print(f"  page in Chromium  {page * 1000:8.1f} us")
        print(f"  host, headless    {host * 1000:8.1f} us")
        print(f"  ratio             {page / host:8.2f}   (budget: one refresh, 14268.1 us)")


if __name__ == "__main__":
    main()

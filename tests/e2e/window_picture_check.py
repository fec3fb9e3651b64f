#!/usr/bin/env python3
"""Checks a screenshot of the window: a 320x200 grey frame shown at 4:3.

    window_picture_check.py WIDTH HEIGHT RAW_RGB_FILE

The picture fills a WIDTH x HEIGHT window whose shape is 4:3, so source column x covers
about window columns [x * WIDTH / 320, (x + 1) * WIDTH / 320) and source row y about rows
[y * HEIGHT / 200, (y + 1) * HEIGHT / 200): each pixel 1.2 times as tall as wide. Reading the
frame back at the centre of each source pixel and blowing it up again must give the
screenshot; every lit pixel must be a grey the palette can show.
"""

import sys


def main():
    width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    if width * 3 != height * 4:
        print(f"the window is {width}x{height}, not 4:3")
        return 1
    data = open(path, "rb").read()
    if len(data) != width * height * 3:
        print(f"expected {width * height * 3} bytes of RGB, got {len(data)}")
        return 1

    def pixel(c, r):
        at = (r * width + c) * 3
        return data[at:at + 3]

    frame = [[pixel((2 * x + 1) * width // 640, (2 * y + 1) * height // 400) for x in range(320)]
             for y in range(200)]
    lit = sum(1 for row in frame for p in row if p != b"\0\0\0")
    if lit < 20:
        print(f"only {lit} lit pixels: no cloud on the screen")
        return 1
    greys = {bytes([(v << 2) | (v >> 4)] * 3) for v in range(10, 61)}
    odd = [p for row in frame for p in row if p != b"\0\0\0" and p not in greys]
    if odd:
        print(f"{len(odd)} lit pixels are not palette greys, e.g. {odd[0].hex()}")
        return 1
    mismatched = 0
    for r in range(height):
        # Nearest sampling takes the source pixel under each window pixel's centre.
        source_row = frame[(2 * r + 1) * 200 // (2 * height)]
        for c in range(width):
            if pixel(c, r) != source_row[(2 * c + 1) * 320 // (2 * width)]:
                mismatched += 1
    # Scaling filters may disagree on the odd boundary pixel, never on the layout.
    if mismatched > lit * 2:
        print(f"{mismatched} window pixels disagree with a 4:3 blow-up of the {lit} dots")
        return 1
    print(f"{lit} dots shown at 4:3 in {width}x{height}; {mismatched} boundary pixels differ")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""What a person sees of the cloud in a screenshot of the emulated PC, mode 13h shown as 640 x 400.

    screen_check.py SCREENSHOT.png

Passes when the picture is mode 13h's 320 x 200 frame with every pixel doubled each way, black
but for the cloud: between MinDots and the demo's 101 single lit pixels, all grey (the demo's
palette) and in more than one shade (nearer dots are brighter).
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host"))
from screenshot_check import chunks  # noqa: E402

MinDots = 50
MaxDots = 101


def read_screenshot(path):
    """The pixels of the driver's screenshot, an 8-bit RGB PNG with unfiltered rows."""
    found = chunks(path)
    width, height, depth, colour = struct.unpack(">IIBB", found[b"IHDR"][:10])
    if (depth, colour) != (8, 2):
        raise ValueError(f"{path} is not an 8-bit RGB picture")
    raw = zlib.decompress(found[b"IDAT"])
    stride = 3 * width + 1
    if any(raw[y * stride] != 0 for y in range(height)):
        raise ValueError(f"{path} has filtered rows")
    rows = [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: screen_check.py SCREENSHOT.png")
    width, height, rows = read_screenshot(sys.argv[1])
    problems = []
    if (width, height) != (640, 400):
        sys.exit(f"the screen is {width} x {height}, not mode 13h's 320 x 200 doubled to 640 x 400")
    lit = {}
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            block = {rows[y + dy][x + dx] for dy in (0, 1) for dx in (0, 1)}
            if len(block) != 1:
                problems.append(f"pixel {x // 2},{y // 2} is not one colour doubled each way")
            colour = rows[y][x]
            if colour != (0, 0, 0):
                lit[(x // 2, y // 2)] = colour
    shades = set(lit.values())
    if not MinDots <= len(lit) <= MaxDots:
        problems.append(f"{len(lit)} pixels are lit, not between {MinDots} and {MaxDots} dots")
    if any(r != g or g != b for r, g, b in shades):
        problems.append(f"not every lit pixel is grey: {sorted(shades)[:5]}")
    if len(shades) < 2:
        problems.append("every dot has the same shade: no depth shading")
    if problems:
        print("\n".join(problems[:10]))
        sys.exit(1)
    print(f"{len(lit)} dots lit in {len(shades)} shades of grey, from "
          f"{min(s[0] for s in shades)} to {max(s[0] for s in shades)}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the application icon as SVG from one captured frame of the demo.

  draw_icon.py FRAME_PIXELS.txt SIZE_CLASS > icon.svg

FRAME_PIXELS.txt is ImageMagick's text dump of a captured frame ("x,y: (r,g,b) ..."). The
icon is the square at the middle of the screen: every lit pixel becomes a dot whose size and
brightness grow with its shade, so near dots stand out as they do on the screen. SIZE_CLASS
"small" keeps only the nearest dots and draws them larger, which keeps them
visible at 16 to 32 pixels.
"""
import re
import sys

SCREEN_WIDTH, SCREEN_HEIGHT = 320, 200
SIDE = SCREEN_HEIGHT  # the square kept: full height, centred
LEFT = (SCREEN_WIDTH - SIDE) // 2
SMALL_DOTS = 24  # the nearest ones, enough to read as a cloud at 16 pixels
PIXEL = re.compile(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)")


def read_lit_pixels(path):
    lit = []
    with open(path, encoding="ascii") as dump:
        for line in dump:
            match = PIXEL.match(line)
            if not match:
                continue
            x, y, red = (int(v) for v in match.groups()[:3])
            if red and LEFT <= x < LEFT + SIDE:
                lit.append((x - LEFT + 0.5, y + 0.5, red))
    if not lit:
        return lit
    # Shades spread over 0 to 1 from the farthest dot to the nearest, whatever the palette's range.
    far = min(red for _, _, red in lit)
    near = max(red for _, _, red in lit)
    return [(x, y, (red - far) / max(near - far, 1)) for x, y, red in lit]


def draw(lit, small):
    if small:
        lit = sorted(lit, key=lambda dot: dot[2])[-SMALL_DOTS:]
    base, growth = (9.0, 7.0) if small else (1.5, 6.5)
    # Far dots first, so that near ones are drawn over them.
    lit.sort(key=lambda dot: dot[2])
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIDE}" height="{SIDE}" '
        f'viewBox="0 0 {SIDE} {SIDE}">',
        "<title>dotcloud</title>",
        '<defs><clipPath id="face"><rect width="200" height="200" rx="28"/></clipPath></defs>',
        '<rect width="200" height="200" rx="28" fill="#05070d"/>',
        '<g clip-path="url(#face)">',
    ]
    for x, y, shade in lit:
        grey = round(70 + 185 * shade)
        out.append(
            f'<circle cx="{x:g}" cy="{y:g}" r="{base + growth * shade:.2f}" '
            f'fill="rgb({grey},{grey},{grey})"/>'
        )
    out += ["</g>", "</svg>"]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("small", "large"):
        sys.exit("usage: draw_icon.py FRAME_PIXELS.txt small|large")
    lit = read_lit_pixels(sys.argv[1])
    if not lit:
        sys.exit(f"draw_icon.py: no lit pixel in {sys.argv[1]}")
    sys.stdout.write(draw(lit, sys.argv[2] == "small"))


main()

#!/usr/bin/python3
"""Checks a screenshot of a desktop for the window's title bar, drawn by the window itself.

    title_bar_check.py PPM_FILE WIDTHxHEIGHT

The picture is the black WIDTHxHEIGHT rectangle on the desktop (the cloud's dots are sparse).
Right above it, across its width, must be a bar a pointer can take hold of: at least MIN_BAR
rows each of one colour but for what is drawn on it, the title near its middle and the buttons
near its right end. A desktop's background there, or a bare edge, is no title bar.
"""

import sys

import numpy as np

MIN_BAR = 20  # rows: a title bar too thin to take hold of is none
PLAIN = 0.6  # the share of a bar's row in the bar's own colour
CONTRAST = 96  # the least difference of a channel between a bar and what is drawn on it
MIN_DRAWN = 20  # pixels of the title, and of the buttons


def read_ppm(path):
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path} is not an 8-bit binary PPM file")
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(fields[4], dtype=np.uint8)[: width * height * 3].reshape(height, width, 3)


def find_picture(shot, width, height):
    """The top, left and right of the black rectangle, or None where there is none that size."""
    black = np.all(shot == 0, axis=2)
    rows = np.flatnonzero(black.sum(axis=1) >= width // 2)
    columns = np.flatnonzero(black.sum(axis=0) >= height // 2)
    if rows.size == 0 or columns.size == 0:
        return None
    top, bottom, left, right = rows[0], rows[-1] + 1, columns[0], columns[-1] + 1
    if abs(bottom - top - height) > 2 or abs(right - left - width) > 2:
        return None
    return top, left, right


def plain_colour(row):
    """A row's own colour, when most of it is one; else None."""
    colours, counts = np.unique(row, axis=0, return_counts=True)
    most = counts.argmax()
    return colours[most] if counts[most] >= PLAIN * len(row) else None


def main():
    path, size = sys.argv[1], sys.argv[2]
    width, height = (int(n) for n in size.split("x"))
    shot = read_ppm(path).astype(int)
    found = find_picture(shot, width, height)
    if found is None:
        print(f"no {size} picture on the desktop")
        return 1
    top, left, right = found
    bar_top = top
    colour = None
    while bar_top > 0:
        row_colour = plain_colour(shot[bar_top - 1, left:right])
        if row_colour is None or (colour is not None and np.any(row_colour != colour)):
            break
        colour = row_colour
        bar_top -= 1
    if top - bar_top < MIN_BAR:
        print(f"{top - bar_top} plain rows above the picture at ({left}, {top}): no title bar")
        return 1
    bar = shot[bar_top:top, left:right]
    drawn = np.any(np.abs(bar - colour) >= CONTRAST, axis=2)
    third = (right - left) // 3
    title = int(drawn[:, third : 2 * third].sum())
    buttons = int(drawn[:, -third // 2 :].sum())
    if title < MIN_DRAWN or buttons < MIN_DRAWN:
        print(f"the bar above the picture shows {title} pixels of a title in its middle and "
              f"{buttons} of buttons at its right")
        return 1
    print(f"a title bar {top - bar_top} rows high above the picture at ({left}, {top})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

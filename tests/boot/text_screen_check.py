#!/usr/bin/env python3
"""What a screenshot of the emulated PC's 80 x 25 text screen says, read glyph by glyph.

    text_screen_check.py SCREENSHOT.png LINE...

Passes when the screen is text mode shown as 720 x 400 (9 x 16 cells) and holds exactly the
LINEs from the top, every other cell blank but for the cursor: each character is drawn where
the lines have it, the same character always with the same glyph and different characters
with different ones, so that a line that says anything else fails.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dos",
                                "emulated"))
from screen_check import read_screenshot  # noqa: E402

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 9, 16
# The cursor lights only the bottom rows of its cell.
CURSOR_ROWS = range(13, 16)


def cell(rows, row, column):
    return tuple(tuple(max(rows[row * CELL_HEIGHT + y][column * CELL_WIDTH + x]) > 64
                       for x in range(CELL_WIDTH)) for y in range(CELL_HEIGHT))


def blank(glyph):
    return not any(any(line) for y, line in enumerate(glyph) if y not in CURSOR_ROWS)


def problems_of(rows, lines):
    glyphs, characters, problems = {}, {}, []
    for row in range(ROWS):
        text = lines[row] if row < len(lines) else ""
        for column in range(COLUMNS):
            wanted = text[column] if column < len(text) else " "
            glyph = cell(rows, row, column)
            if wanted == " ":
                if not blank(glyph):
                    problems.append(f"row {row + 1}, column {column + 1} is not blank")
                continue
            if glyphs.setdefault(wanted, glyph) != glyph:
                problems.append(f"row {row + 1}, column {column + 1} is not the {wanted!r} "
                                "drawn elsewhere")
            if characters.setdefault(glyph, wanted) != wanted:
                problems.append(f"row {row + 1}, column {column + 1} shows {wanted!r} as "
                                f"{characters[glyph]!r}")
            if blank(glyph):
                problems.append(f"row {row + 1}, column {column + 1} is blank, not {wanted!r}")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: text_screen_check.py SCREENSHOT.png LINE...")
    width, height, rows = read_screenshot(sys.argv[1])
    if (width, height) != (COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT):
        sys.exit(f"{sys.argv[1]}: {width} x {height} is not the 80 x 25 text screen")
    problems = problems_of(rows, sys.argv[2:])
    if problems:
        print(f"{sys.argv[1]} does not show {sys.argv[2:]}:")
        for problem in problems[:10]:
            print("  " + problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

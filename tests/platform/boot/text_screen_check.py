#!/usr/bin/env python3
"""What a screenshot of the emulated PC's 80 x 25 text screen says, read glyph by glyph.

    text_screen_check.py [--bottom] SCREENSHOT.png LINE...

Passes when the screen is text mode shown as 720 x 400 (9 x 16 cells) and holds exactly the
LINEs from the top, every other cell blank but for the cursor: each character is drawn where
the lines have it, the same character always with the same glyph and different characters
with different ones, so that a line that says anything else fails (short of one character put
for another where each stands once alone: the glyphs are known only from the lines). With
--bottom the LINEs are the last ones written, and what is above them is not looked at.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs",
                                "dos", "emulated"))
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


def last_written_row(rows):
    for row in reversed(range(ROWS)):
        if not all(blank(cell(rows, row, column)) for column in range(COLUMNS)):
            return row
    return -1


def problems_of(rows, lines, first_row):
    glyphs, characters, problems = {}, {}, []
    for row in range(first_row, ROWS):
        index = row - first_row
        text = lines[index] if index < len(lines) else ""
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
    arguments = sys.argv[1:]
    bottom = arguments[:1] == ["--bottom"]
    if bottom:
        arguments = arguments[1:]
    if len(arguments) < 2:
        sys.exit("usage: text_screen_check.py [--bottom] SCREENSHOT.png LINE...")
    picture, lines = arguments[0], arguments[1:]
    width, height, rows = read_screenshot(picture)
    if (width, height) != (COLUMNS * CELL_WIDTH, ROWS * CELL_HEIGHT):
        sys.exit(f"{picture}: {width} x {height} is not the 80 x 25 text screen")
    first_row = max(0, last_written_row(rows) + 1 - len(lines)) if bottom else 0
    problems = problems_of(rows, lines, first_row)
    if problems:
        print(f"{picture} does not show {lines}:")
        for problem in problems[:10]:
            print("  " + problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

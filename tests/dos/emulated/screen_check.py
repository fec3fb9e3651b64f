#!/usr/bin/env python3
"""What a person sees of the cloud in a screenshot of the emulated PC, mode 13h shown as 640 x 400.

    screen_check.py SCREENSHOT.png

Passes when the picture is mode 13h's 320 x 200 frame with every pixel doubled each way, black
but for the cloud: between MinDots and the demo's 101 single lit pixels, all grey (the demo's
palette) and in more than one shade (nearer dots are brighter).
"""
import struct
import sys
import zlib

MinDots = 50
MaxDots = 101


def read_rgb_png(path):
    """The pixels of an 8-bit RGB PNG without interlacing, as rows of (r, g, b)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError(f"{path}: only 8-bit RGB without interlacing is read here")
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: screen_check.py SCREENSHOT.png")
    width, height, rows = read_rgb_png(sys.argv[1])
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

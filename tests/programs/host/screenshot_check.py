#!/usr/bin/env python3
"""Checks a screenshot against the capture of the same run.

    screenshot_check.py SCREENSHOT CAPTURE_DIR

The screenshot must be a 320x200 8-bit palette PNG marked 4:3 (pHYs 6 across to 5 down, unit
unknown) whose pixels and palette are those of one of the captured frames; the captured frames
themselves carry no pHYs chunk.
"""

import os
import struct
import sys
import zlib


def chunks(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    at, found = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        found.setdefault(kind, b"")
        found[kind] += data[at + 8:at + 8 + length]
        at += 12 + length
    return found


def picture(found):
    width, height, depth, colour = struct.unpack(">IIBB", found[b"IHDR"][:10])
    raw = zlib.decompress(found[b"IDAT"])
    rows = [raw[y * (width + 1):(y + 1) * (width + 1)] for y in range(height)]
    if any(row[0] != 0 for row in rows):
        raise ValueError("rows are filtered")
    return (width, height, depth, colour), found[b"PLTE"], b"".join(row[1:] for row in rows)


def main():
    shot = chunks(sys.argv[1])
    header, palette, pixels = picture(shot)
    if header != (320, 200, 8, 3):
        print(f"the screenshot is {header}, not 320x200, 8-bit palette")
        return 1
    if shot.get(b"pHYs") != struct.pack(">IIB", 6, 5, 0):
        print(f"the screenshot's pHYs is {shot.get(b'pHYs')!r}, not 6:5")
        return 1
    names = sorted(n for n in os.listdir(sys.argv[2]) if n.endswith(".png"))
    matches = []
    for name in names:
        frame = chunks(os.path.join(sys.argv[2], name))
        if b"pHYs" in frame:
            print(f"the capture {name} has a pHYs chunk")
            return 1
        if picture(frame)[1:] == (palette, pixels):
            matches.append(name)
    if not matches:
        print(f"the screenshot equals none of the {len(names)} captured frames")
        return 1
    lit = sum(1 for p in pixels if p)
    print(f"the screenshot ({lit} lit pixels) is {matches[0]} of {len(names)} frames")
    return 0


if __name__ == "__main__":
    sys.exit(main())

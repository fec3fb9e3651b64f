#!/usr/bin/env python3
"""Compares a DOS capture build's FRAMES.BIN with a host program's capture folder.

    compare_frames.py FRAMES.BIN HOST_CAPTURE_DIR

FRAMES.BIN holds each finished frame's 64000 bytes of frame memory in turn; the host folder
holds frame-000001.png on, 8-bit palette images whose pixel bytes are the frame memory. Exit
status 0 when the frame counts and every byte agree.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from reference_model import read_png  # noqa: E402

FRAME_BYTES = 64000


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        dos = f.read()
    host_dir = sys.argv[2]
    names = sorted(n for n in os.listdir(host_dir) if n.startswith("frame-"))
    if len(dos) % FRAME_BYTES != 0:
        print(f"FRAMES.BIN holds {len(dos)} bytes, not a whole number of frames")
        return 1
    dos_frames = len(dos) // FRAME_BYTES
    if dos_frames != len(names):
        print(f"the DOS build captured {dos_frames} frames, the host build {len(names)}")
        return 1
    if dos_frames == 0:
        print("no frames were captured")
        return 1
    for n, name in enumerate(names):
        host, _ = read_png(os.path.join(host_dir, name))
        frame = dos[n * FRAME_BYTES:(n + 1) * FRAME_BYTES]
        if frame != host:
            at = next(i for i in range(FRAME_BYTES) if frame[i] != host[i])
            print(f"frame {n + 1}: first difference at offset {at} (row {at // 320}, column "
                  f"{at % 320}): DOS {frame[at]}, host {host[at]}")
            return 1
        if not any(frame):
            print(f"frame {n + 1} is blank")
            return 1
    print(f"{dos_frames} frames agree byte for byte")
    return 0


if __name__ == "__main__":
    sys.exit(main())

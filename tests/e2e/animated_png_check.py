"""An animated PNG capture, decoded here from its chunks, against the frames of the same clock.

    animated_png_check.py frames TURN.apng FOLDER [MOST_BYTES]
        every frame of the animation equals the PNG frame of that number in FOLDER, byte for
        byte and with the same palette; each frame is shown for one retrace period; the file
        is no larger than MOST_BYTES.
    animated_png_check.py whole TURN.apng
        it decodes, every chunk whole and every frame in the picture.
    animated_png_check.py plays TURN.apng
        Chromium headless plays it, at the retrace rate.
"""

import base64
import os
import struct
import sys
import tempfile
import time
import zlib
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from reference_model import read_png, unfilter  # noqa: E402

RETRACE = Fraction(1796, 125875)
# The most the rate Chromium plays at may differ from the retrace rate, as a fraction of it.
DELAY_TOLERANCE = 1e-4


class Failure(Exception):
    pass


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    at = 8
    while at < len(data):
        if at + 12 > len(data):
            raise Failure(f"a chunk is cut short at byte {at}")
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise Failure(f"the {kind.decode()} chunk at byte {at} has a wrong CRC")
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            if at != len(data):
                raise Failure("bytes follow the end chunk")
            return
    raise Failure("no end chunk")


def decode(path):
    """Every frame composed as a viewer shows it, the palette, and each frame's delay."""
    with open(path, "rb") as f:
        data = f.read()
    header = palette = control = None
    declared, frames, delays, sequence = None, [], [], 0
    canvas = bytearray(320 * 200)
    stored = b""

    def compose():
        width, height, x, y = control[1:5]
        if x + width > 320 or y + height > 200 or width == 0 or height == 0:
            raise Failure(f"frame {len(frames) + 1} lies outside the picture: {control}")
        if control[7] != 0 or control[8] != 0:
            raise Failure(f"frame {len(frames) + 1} disposes or blends: {control}")
        pixels = unfilter(zlib.decompress(stored), width, height)
        for row in range(height):
            at = (y + row) * 320 + x
            canvas[at:at + width] = pixels[row * width:(row + 1) * width]
        frames.append(bytes(canvas))
        delays.append((control[5], control[6]))

    for kind, body in chunks(data):
        if kind in (b"fcTL", b"fdAT"):
            (number,) = struct.unpack(">I", body[:4])
            if number != sequence:
                raise Failure(f"{kind.decode()} numbered {number} where {sequence} was due")
            sequence += 1
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"acTL":
            declared, plays = struct.unpack(">II", body)
            if plays != 0:
                raise Failure(f"plays {plays} times, not over and over")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"fcTL":
            if control is not None:
                compose()
            control = struct.unpack(">IIIIIHHBB", body)
            stored = b""
        elif kind == b"IDAT":
            if control is None:
                raise Failure("the still picture is not the first frame")
            stored += body
        elif kind == b"fdAT":
            stored += body[4:]
    if control is not None:
        compose()
    if header != (320, 200, 8, 3, 0, 0, 0):
        raise Failure(f"not a 320x200 8-bit palette image: {header}")
    if declared != len(frames):
        raise Failure(f"acTL says {declared} frames, the file holds {len(frames)}")
    return frames, palette, delays


def check_frames(path, folder, most_bytes):
    frames, palette, delays = decode(path)
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-"))
    if len(names) != len(frames):
        raise Failure(f"{len(frames)} frames in the animation, {len(names)} in {folder}")
    for number, (name, frame, delay) in enumerate(zip(names, frames, delays), 1):
        pixels, frame_palette = read_png(os.path.join(folder, name))
        if frame != pixels:
            raise Failure(f"frame {number} differs from {name}")
        if frame_palette != palette:
            raise Failure(f"the palette differs from that of {name}")
    # Browsers keep delays to the millisecond, so each frame must start within half of one of
    # its retrace, and the last end within half of one of the retrace after it.
    start = Fraction(0)
    for number, (numerator, denominator) in enumerate(delays):
        if denominator == 0:
            raise Failure(f"frame {number + 1} has a delay of {numerator}/0")
        if abs(start - number * RETRACE) > Fraction(1, 2000):
            raise Failure(f"frame {number + 1} starts at {float(start):.6f} s, "
                          f"not {float(number * RETRACE):.6f} s")
        start += Fraction(numerator, denominator)
    if abs(start - len(delays) * RETRACE) > Fraction(1, 2000):
        raise Failure(f"the frames last {float(start):.6f} s, "
                      f"not {float(len(delays) * RETRACE):.6f} s")
    size = os.path.getsize(path)
    if most_bytes is not None and size > most_bytes:
        raise Failure(f"{len(frames)} frames take {size} bytes, more than {most_bytes}")
    print(f"{len(frames)} frames equal to the captures, {size} bytes, "
          f"{len(frames) / float(start):.4f} frames a second")


# The picture playing, shown at 4:3; and how Chromium's own decoder reads its frames and delays.
PAGE = """<!DOCTYPE html><html><body style="margin:0;background:#444">
<img id="turn" src="%s" style="width:480px;height:360px;image-rendering:pixelated">
</body></html>"""
READ_FRAMES = """(async () => {
  const decoder = new ImageDecoder({data: (await fetch(turn.src)).body, type: "image/png"});
  await decoder.completed;
  const track = decoder.tracks.selectedTrack;
  const durations = [];
  for (let i = 0; i < track.frameCount; i++) {
    const frame = await decoder.decode({frameIndex: i});
    durations.push(frame.image.duration);
    frame.image.close();
  }
  return {repetitions: track.repetitionCount, durations};
})()"""


def check_plays(path, shots):
    from devtools import Browser

    frames, _, _ = decode(path)
    with tempfile.TemporaryDirectory(prefix="dotcloud-apng-") as work:
        page = os.path.join(work, "turn.html")
        with open(page, "w") as f, open(path, "rb") as picture:
            f.write(PAGE % ("data:image/png;base64," + base64.b64encode(picture.read()).decode()))
        with Browser(800, 600) as browser:
            browser.open_page()
            browser.navigate("file://" + page)
            pictures = []
            for shot in range(2):
                time.sleep(0.5)
                picture = browser.command("Page.captureScreenshot", {"format": "png"})["data"]
                pictures.append(base64.b64decode(picture))
                if shots:
                    with open(f"{shots}-{shot + 1}.png", "wb") as f:
                        f.write(pictures[-1])
            read = browser.evaluate(READ_FRAMES)
    if pictures[0] == pictures[1]:
        raise Failure("two screenshots half a second apart show the same picture")
    durations = read["durations"]
    if len(durations) != len(frames):
        raise Failure(f"Chromium sees {len(durations)} frames, not {len(frames)}")
    if read["repetitions"] != float("inf") and read["repetitions"] is not None:
        raise Failure(f"Chromium plays it {read['repetitions']} more times, not over and over")
    # Chromium keeps each delay in whole milliseconds and shows its durations in microseconds.
    start = 0
    for number, duration in enumerate(durations):
        due = number * RETRACE * 1_000_000
        if abs(start - due) > 500:
            raise Failure(f"Chromium starts frame {number + 1} at {start} us, not {float(due):.0f}")
        start += duration
    rate = len(durations) / (start / 1e6)
    print(f"Chromium plays {len(durations)} frames in {start / 1e6:.6f} s: {rate:.4f} a second")
    if abs(rate * RETRACE - 1) > DELAY_TOLERANCE:
        raise Failure(f"Chromium plays {rate:.4f} frames a second, not {float(1 / RETRACE):.4f}")


def main():
    try:
        if sys.argv[1] == "frames":
            check_frames(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else None)
        elif sys.argv[1] == "whole":
            frames, _, _ = decode(sys.argv[2])
            print(f"{len(frames)} whole frames")
        elif sys.argv[1] == "plays":
            check_plays(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
        else:
            raise Failure(f"no check called {sys.argv[1]}")
    except Failure as failure:
        print(f"{sys.argv[2]}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

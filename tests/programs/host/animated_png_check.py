"""An animated PNG capture, decoded here from its chunks, against the frames of the same clock.

    animated_png_check.py frames TURN.apng FOLDER [MOST_BYTES]
        every frame of the animation equals the PNG frame of that number in FOLDER, byte for
        byte and with the same palette (or both 24-bit pictures of one size, as a capture of a
        size of its own writes them); each frame is shown for one retrace period; the file is
        no larger than MOST_BYTES.
    animated_png_check.py whole TURN.apng
        it decodes, every chunk whole and every frame in the picture.
    animated_png_check.py plays TURN.apng [SHOTS]
        Chromium headless plays it, at the retrace rate.
    animated_png_check.py plays-in-firefox TURN.apng [SHOTS]
        Firefox headless plays it, at the retrace rate, as its screenshots show it.
    With SHOTS, the screenshots taken are kept as SHOTS-1.png and SHOTS-2.png.
"""

import base64
import hashlib
import json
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
# The most the rate a browser reads from the delays may differ from the retrace rate, as a
# fraction of it.
DELAY_TOLERANCE = 1e-4
# The same for the rate Firefox is seen to play at over SAMPLE_SECONDS of its screenshots,
# fitted to when each frame is first seen. Firefox ESR 153 came within 0.014% alone, 0.030%
# with three more of these checks beside it and the whole suite at -j 6, 0.031% held to one
# core; the same turn with every delay 14 ms was seen 1.918% fast, with every delay 15 ms
# 4.88% slow, and 17 ms, about Firefox's 60 Hz refresh, 16% slow.
PLAYING_TOLERANCE = 3e-3
SAMPLE_SECONDS = 8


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
    header = palette = control = canvas = None
    declared, frames, delays, sequence = None, [], [], 0
    stored = b""

    def compose():
        width, height, x, y = control[1:5]
        across, down, bpp = header[0], header[1], 3 if header[3] == 2 else 1
        if x + width > across or y + height > down or width == 0 or height == 0:
            raise Failure(f"frame {len(frames) + 1} lies outside the picture: {control}")
        if control[7] != 0 or control[8] != 0:
            raise Failure(f"frame {len(frames) + 1} disposes or blends: {control}")
        pixels = unfilter(zlib.decompress(stored), width, height, bpp)
        for row in range(height):
            at = ((y + row) * across + x) * bpp
            canvas[at:at + width * bpp] = pixels[row * width * bpp:(row + 1) * width * bpp]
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
            if header not in ((320, 200, 8, 3, 0, 0, 0), header[:2] + (8, 2, 0, 0, 0)):
                raise Failure(f"neither a 320x200 8-bit palette image nor 8-bit RGB: {header}")
            canvas = bytearray(header[0] * header[1] * (3 if header[3] == 2 else 1))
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
    if header is None:
        raise Failure("no header chunk")
    if declared != len(frames):
        raise Failure(f"acTL says {declared} frames, the file holds {len(frames)}")
    return frames, palette, delays


def check_frames(path, folder, most_bytes):
    frames, palette, delays = decode(path)
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame-"))
    if len(names) != len(frames):
        raise Failure(f"{len(frames)} frames in the animation, {len(names)} in {folder}")
    for number, (name, frame, delay) in enumerate(zip(names, frames, delays), 1):
        if palette is None:
            pixels, size = read_png(os.path.join(folder, name), rgb=True)
            frame_palette = None
            if len(frame) != size[0] * size[1] * 3:
                raise Failure(f"the animation's size differs from that of {name}, {size}")
        else:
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


# The picture playing, shown at 4:3; and how a browser's own decoder reads its frames and delays.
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
        page = write_page(work, PAGE, path)
        with Browser(800, 600) as browser:
            browser.open_page()
            browser.navigate("file://" + page)
            pictures = []
            for shot in range(2):
                time.sleep(0.5)
                picture = browser.command("Page.captureScreenshot", {"format": "png"})["data"]
                pictures.append(base64.b64decode(picture))
            read = browser.evaluate(READ_FRAMES)
    keep_screenshots(pictures, shots)
    if pictures[0] == pictures[1]:
        raise Failure("two screenshots half a second apart show the same picture")
    check_durations("Chromium", read, len(frames))


def write_page(work, page, path):
    """The page in work, with the animation in it as data, which the page's scripts may fetch."""
    name = os.path.join(work, "turn.html")
    with open(name, "w") as f, open(path, "rb") as picture:
        f.write(page % ("data:image/png;base64," + base64.b64encode(picture.read()).decode()))
    return name


def keep_screenshots(pictures, shots):
    for number, picture in enumerate(pictures, 1):
        if shots:
            with open(f"{shots}-{number}.png", "wb") as f:
                f.write(picture)


def check_durations(browser, read, count):
    """The frames and delays as the browser's own decoder reads them."""
    durations = read["durations"]
    if len(durations) != count:
        raise Failure(f"{browser} sees {len(durations)} frames, not {count}")
    if read["repetitions"] != float("inf") and read["repetitions"] is not None:
        raise Failure(f"{browser} plays it {read['repetitions']} more times, not over and over")
    # Browsers keep each delay in whole milliseconds and show their durations in microseconds.
    start = 0
    for number, duration in enumerate(durations):
        due = number * RETRACE * 1_000_000
        if abs(start - due) > 500:
            raise Failure(f"{browser} starts frame {number + 1} at {start} us, "
                          f"not {float(due):.0f}")
        start += duration
    rate = len(durations) / (start / 1e6)
    print(f"{browser} reads {len(durations)} frames lasting {start / 1e6:.6f} s: "
          f"{rate:.4f} a second")
    if abs(rate * RETRACE - 1) > DELAY_TOLERANCE:
        raise Failure(f"{browser} reads {rate:.4f} frames a second, "
                      f"not {float(1 / RETRACE):.4f}")


# The picture at its own size, so that a screenshot of it holds the frame's pixels.
FIREFOX_PAGE = """<!DOCTYPE html><html><body style="margin:0;background:#444">
<img id="turn" src="%s" style="display:block;width:320px;height:200px">
</body></html>"""
# Each screenshot, decoded by Firefox as the still picture it is, as the SHA-1 of its red,
# green and blue planes; a canvas cannot read the animation itself, as it draws an animated
# image's first frame.
IDENTIFY = """(async shots => {
  const canvas = document.createElement("canvas");
  canvas.width = 320;
  canvas.height = 200;
  const context = canvas.getContext("2d", {willReadFrequently: true});
  const digests = [];
  for (const shot of shots) {
    const picture = new Image();
    picture.src = "data:image/png;base64," + shot;
    await picture.decode();
    if (picture.naturalWidth != 320 || picture.naturalHeight != 200) {
      digests.push(`a ${picture.naturalWidth}x${picture.naturalHeight} picture`);
      continue;
    }
    context.drawImage(picture, 0, 0);
    const rgba = context.getImageData(0, 0, 320, 200).data;
    const planes = new Uint8Array(3 * 64000);
    for (let p = 0; p < 64000; p++) {
      for (let c = 0; c < 3; c++) planes[c * 64000 + p] = rgba[4 * p + c];
    }
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-1", planes));
    digests.push(Array.from(digest, b => b.toString(16).padStart(2, "0")).join(""));
  }
  return JSON.stringify(digests);
})(%s)"""


def frame_digests(frames, palette):
    """The frames' numbers by the SHA-1 of their red, green and blue planes; a turn may show
    the same picture twice."""
    planes = [palette[c::3].ljust(256, b"\0") for c in range(3)]
    numbers = {}
    for number, frame in enumerate(frames):
        digest = hashlib.sha1(b"".join(frame.translate(plane) for plane in planes)).hexdigest()
        numbers.setdefault(digest, []).append(number)
    return numbers


def watch_firefox(browser, seconds):
    """Screenshots of the picture, one after another, each with the moment it was taken."""
    shots = []
    end = time.monotonic() + seconds
    while True:
        before = time.monotonic()
        if before > end:
            return shots
        picture = browser.screenshot(0, 0, 320, 200)
        shots.append(((before + time.monotonic()) / 2, picture))


def identify_shots(browser, shots, numbers):
    """For each screenshot, the numbers of the frames it could be."""
    distinct = sorted({picture for _, picture in shots})
    digests = []
    for at in range(0, len(distinct), 50):
        batch = [base64.b64encode(p).decode() for p in distinct[at:at + 50]]
        digests += json.loads(browser.evaluate(IDENTIFY % json.dumps(batch), timeout=120))
    candidates = {}
    for picture, digest in zip(distinct, digests):
        if digest not in numbers:
            raise Failure(f"Firefox shows a picture that is no frame of the turn ({digest})")
        candidates[picture] = numbers[digest]
    return [(moment, candidates[picture]) for moment, picture in shots]


def frames_first_seen(seen, count):
    """Each frame shown, counted on over the loops, with when it was first seen: of the frames
    a screenshot could be, the one fewest frames on from the last."""
    shown = []
    for moment, candidates in seen:
        if not shown:
            shown.append((min(candidates), moment))
            continue
        last = shown[-1][0]
        step = min((number - last) % count for number in candidates)
        if step:
            shown.append((last + step, moment))
    return shown


def fitted_rate(shown):
    """Frames a second, fitted by least squares to the moments frames were first seen."""
    mean_time = sum(moment for _, moment in shown) / len(shown)
    mean_frame = sum(frame for frame, _ in shown) / len(shown)
    spread = sum((moment - mean_time) ** 2 for _, moment in shown)
    return sum((moment - mean_time) * (frame - mean_frame) for frame, moment in shown) / spread


def check_plays_in_firefox(path, shots):
    from webdriver_bidi import Firefox

    frames, palette, _ = decode(path)
    numbers = frame_digests(frames, palette)
    with tempfile.TemporaryDirectory(prefix="dotcloud-apng-") as work:
        page = write_page(work, FIREFOX_PAGE, path)
        with Firefox(work) as browser:
            browser.set_viewport(480, 300)
            browser.navigate("file://" + page)
            read = browser.evaluate(READ_FRAMES)
            time.sleep(0.5)
            pictures = [browser.screenshot()]
            watched = watch_firefox(browser, SAMPLE_SECONDS)
            pictures.append(browser.screenshot())
            seen = identify_shots(browser, watched, numbers)
    keep_screenshots(pictures, shots)
    if pictures[0] == pictures[1]:
        raise Failure(f"two screenshots {SAMPLE_SECONDS} s apart show the same picture")
    check_durations("Firefox", read, len(frames))
    shown = frames_first_seen(seen, len(frames))
    if len(shown) < 2:
        raise Failure(f"Firefox shows frame {shown[0][0] + 1} throughout {SAMPLE_SECONDS} s")
    rate = fitted_rate(shown)
    span = shown[-1][1] - shown[0][1]
    print(f"Firefox is seen to show {len(shown)} frames in {span:.3f} s "
          f"({len(watched)} screenshots): {rate:.4f} a second, "
          f"{(rate * float(RETRACE) - 1) * 100:+.3f}%")
    if abs(rate * RETRACE - 1) > PLAYING_TOLERANCE:
        raise Failure(f"Firefox plays {rate:.4f} frames a second, not {float(1 / RETRACE):.4f}")


def main():
    try:
        if sys.argv[1] == "frames":
            check_frames(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else None)
        elif sys.argv[1] == "whole":
            frames, _, _ = decode(sys.argv[2])
            print(f"{len(frames)} whole frames")
        elif sys.argv[1] == "plays":
            check_plays(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
        elif sys.argv[1] == "plays-in-firefox":
            check_plays_in_firefox(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
        else:
            raise Failure(f"no check called {sys.argv[1]}")
    except Failure as failure:
        print(f"{sys.argv[2]}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

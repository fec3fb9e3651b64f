#!/usr/bin/python3
"""Checks a screenshot of the window: a 320x200 grey frame shown at 4:3, evenly sharp.

    window_picture_check.py sharp|whole PPM_FILE

sharp: the picture fills the largest 4:3 rectangle of the window, centred. It is
the frame blown up by the smallest whole steps that reach the picture's size (nearest
sampling), then sampled linearly at the centre of each window pixel.
whole: the picture is the frame blown up by whole blocks, as wide as fits with the block's
height the nearest whole number to 1.2 times its width, centred with black around.

The frame is read back at the centre of each source pixel; the screenshot must equal that model
blown up again; every lit pixel of the frame must be a grey the palette can show; and every lone
dot must cover the same area, the picture's scale across and down to within a third of a pixel.
"""

import sys

import numpy as np


def picture_rect(mode, width, height):
    if mode == "whole":
        for across in range(width // 320, 0, -1):
            down = max(1, round(across * 1.2))
            if down * 200 <= height:
                return (width - across * 320) // 2, (height - down * 200) // 2, across * 320, down * 200
    if width * 240 > height * 320:
        w, h = (height * 320 + 120) // 240, height
    else:
        w, h = width, (width * 240 + 160) // 320
    return (width - w) // 2, (height - h) // 2, w, h


def resample(length, steps, out):
    """The out x length matrix that blows an axis up by whole steps and samples it linearly."""
    blown = length * steps
    m = np.zeros((out, length))
    for o in range(out):
        p = min(max((o + 0.5) * blown / out - 0.5, 0.0), blown - 1.0)
        i = int(np.floor(p))
        f = p - i
        m[o, i // steps] += 1 - f
        if f > 0:
            m[o, min(i + 1, blown - 1) // steps] += f
    return m


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        print(f"{path} is not an 8-bit binary PPM file")
        return 1
    width, height = int(fields[1]), int(fields[2])
    shot = np.frombuffer(fields[4], dtype=np.uint8)
    if shot.size != width * height * 3:
        print(f"expected {width * height * 3} bytes of RGB, got {shot.size}")
        return 1
    shot = shot.reshape(height, width, 3).astype(np.float64)
    x, y, w, h = picture_rect(mode, width, height)
    sx, sy = w / 320, h / 200
    cols = (x + (np.arange(320) + 0.5) * sx).astype(int)
    rows = (y + (np.arange(200) + 0.5) * sy).astype(int)
    frame = shot[rows][:, cols]
    lit = frame.max(axis=2) > 0
    if lit.sum() < 20:
        print(f"only {lit.sum()} lit pixels: no cloud in the {w}x{h} picture at {x},{y}")
        return 1
    greys = {(v << 2) | (v >> 4) for v in range(10, 61)}
    odd = [tuple(p) for p in frame[lit] if not (p[0] == p[1] == p[2] and int(p[0]) in greys)]
    if odd:
        print(f"{len(odd)} lit pixels are not palette greys, e.g. {odd[0]}")
        return 1

    steps_x, steps_y = (w // 320, h // 200) if mode == "whole" else (-(-w // 320), -(-h // 200))
    across, down = resample(320, steps_x, w), resample(200, steps_y, h)
    model = np.zeros((height, width, 3))
    for c in range(3):
        model[y:y + h, x:x + w, c] = down @ frame[:, :, c] @ across.T
    wrong = np.abs(model - shot).max(axis=2) > 3
    if wrong.sum() > lit.sum():
        print(f"{wrong.sum()} window pixels differ from the {w}x{h} picture at {x},{y} "
              f"of the {lit.sum()} dots")
        return 1

    # Lone dots: lit, with no lit neighbour. Each covers, across and down, what the scale says.
    grey = shot[:, :, 0]
    padded = np.pad(lit, 1)
    neighbours = sum(np.roll(np.roll(padded, dy, 0), dx, 1)
                     for dy in (-1, 0, 1) for dx in (-1, 0, 1) if dy or dx)[1:-1, 1:-1]
    cover_x, cover_y = [], []
    for j, i in zip(*np.nonzero(lit & (neighbours == 0))):
        peak = frame[j, i, 0]
        # The dot's own place and its black neighbours', short of what a dot beyond may blur.
        left, right = int(np.ceil(x + (i - 1) * sx)) + 1, int(x + (i + 2) * sx) - 1
        top, bottom = int(np.ceil(y + (j - 1) * sy)) + 1, int(y + (j + 2) * sy) - 1
        patch = grey[max(top, 0):bottom, max(left, 0):right] / peak
        cover_x.append(patch.max(axis=0).sum())
        cover_y.append(patch.max(axis=1).sum())
    if len(cover_x) < 10:
        print(f"only {len(cover_x)} lone dots to measure")
        return 1
    for name, cover, scale in (("across", cover_x, sx), ("down", cover_y, sy)):
        if max(abs(c - scale) for c in cover) > 1 / 3:
            print(f"dots {name} cover {min(cover):.2f} to {max(cover):.2f} pixels, not {scale:.2f}")
            return 1
    print(f"{lit.sum()} dots in a {w}x{h} picture at {x},{y} of {width}x{height}; "
          f"{len(cover_x)} lone dots cover {min(cover_x):.2f}-{max(cover_x):.2f} across "
          f"and {min(cover_y):.2f}-{max(cover_y):.2f} down; {wrong.sum()} pixels off the model")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""An independent model of the demo's frames, in exact rational arithmetic.

It follows the program's rules step by step (table, generator, angles, rotation, shading,
perspective, clipping, the double-buffered erase and draw) without sharing any code with it,
and compares a capture folder with the frames it predicts, pixel for pixel and palette entry
for palette entry.

    reference_model.py --build x87|float48 --clock HH:MM:SS.hh --frames N DIR
    reference_model.py --compare-builds --clock HH:MM:SS.hh --frames N X87_DIR FLOAT48_DIR
    reference_model.py --build x87|float48 --table PROGRAM

The second form checks both captures and that the two builds place a dot differently only
where it lies at, or within one Float48 step of, a half pixel. The third runs a program that
writes a build's arithmetic for everything the cloud can reach (tests/numeric/arithmetic_table.cpp:
the table, and every perspective factor and screen position) and checks every value of it.
"""

import argparse
import math
import os
import struct
import subprocess
import sys
import zlib
from fractions import Fraction

SCALE = 300
LAST_DOT = 100
DEPTH_OFFSET = 220


def to_s16(value):
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def nearest(num, den, bits, ties_away):
    """(n, e): n * 2**e is the number with `bits` significant bits nearest to num / den (den > 0),
    exact halves to even or away from 0."""
    if num == 0:
        return 0, 0
    sign = -1 if num < 0 else 1
    a = abs(num)
    e = a.bit_length() - den.bit_length()
    if (a << max(-e, 0)) < (den << max(e, 0)):
        e -= 1
    shift = e - bits + 1
    unit_den = den << max(shift, 0)
    n, rest = divmod(a << max(-shift, 0), unit_den)
    if 2 * rest > unit_den or (2 * rest == unit_den and (ties_away or n % 2 == 1)):
        n += 1
    return sign * n, shift


def dyadic(n, e):
    """n * 2**e as a numerator and a denominator."""
    return (n << e, 1) if e >= 0 else (n, 1 << -e)


def round_significand(value, bits, ties_away):
    """The nearest number with `bits` significant bits; exact halves to even or away from 0."""
    value = Fraction(value)
    return Fraction(*dyadic(*nearest(value.numerator, value.denominator, bits, ties_away)))


def nearest_integer(num, den, ties_away):
    """The integer nearest to num / den (den > 0); exact halves to even or away from 0."""
    floor, rest = divmod(num, den)
    if 2 * rest > den:
        return floor + 1
    if 2 * rest < den:
        return floor
    if ties_away:
        return floor + 1 if num > 0 else floor
    return floor if floor % 2 == 0 else floor + 1


def round_to_integer(value, ties_away):
    value = Fraction(value)
    return nearest_integer(value.numerator, value.denominator, ties_away)


def significant_bits(num):
    """How many bits a dyadic number with this numerator needs: its odd part's length."""
    a = abs(num)
    return (a >> ((a & -a).bit_length() - 1)).bit_length() if a else 0


def trig_table():
    table = []
    for k in range(721):
        entry = []
        for f in (math.sin, math.cos):
            scaled = f(k * math.pi / 360) * 1024
            # No entry lies near a half, so double precision decides every one.
            assert abs(abs(scaled - math.floor(scaled)) - 0.5) > 0.001
            entry.append(int(math.floor(scaled + 0.5)))
        table.append(tuple(entry))
    return table


def make_dots(clock, last):
    hours, minutes, seconds, hundredths = clock
    state = ((seconds * 256 + hundredths) << 16) | (hours * 256 + minutes)
    dots = []
    for _ in range(last + 1):
        coords = []
        for _ in range(3):
            state = (state * 134775813 + 1) % 2**32
            coords.append(state * 200 // 2**32 - 100)
        dots.append(tuple(coords))
    return dots


def perspective(build, depth):
    if depth == 0:
        return Fraction(0)
    exact = Fraction(SCALE, depth)
    if build == "x87":
        exact = round_significand(exact, 64, ties_away=False)
    return round_significand(exact, 40, ties_away=True)


def screen_position(build, factor, coordinate, centre):
    # On the numerators: factors are dyadic, so every value here is num / 2**k.
    n, d = factor.numerator, factor.denominator
    if build == "x87":
        num = n * coordinate + centre * d
        assert significant_bits(num) <= 64, "the extended sum must be exact"
        return to_s16(nearest_integer(num, d, ties_away=False))
    product = dyadic(*nearest(n * coordinate, d, 40, True))
    total = dyadic(*nearest(product[0] + centre * product[1], product[1], 40, True))
    return to_s16(nearest_integer(*total, ties_away=True))


def float48_step(value):
    """The spacing of Float48 values at the magnitude of value."""
    a = abs(Fraction(value))
    if a == 0:
        return Fraction(0)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    return Fraction(2) ** (e - 39)


def near_half(factor, coordinate, centre):
    """Whether factor * coordinate + centre lies within one Float48 step of a half."""
    product = factor * coordinate
    value = product + centre
    nearest_half = Fraction(math.floor(value)) + Fraction(1, 2)
    return abs(value - nearest_half) <= max(float48_step(product), float48_step(value))


def turned(table, dot, angles):
    az, ay, ax = angles
    sz, cz = table[az]
    sy_, cy = table[ay]
    sx_, cx = table[ax]
    x, y, z = dot
    u = to_s16(trunc_div(cz * x - sz * y, 1024))
    v = to_s16(trunc_div(cz * y + sz * x, 1024))
    w = to_s16(trunc_div(cy * z - sy_ * u, 1024))
    big_x = to_s16(trunc_div(cy * u + sy_ * z, 1024))
    depth = to_s16(trunc_div(cx * v - sx_ * w, 1024))
    big_y = to_s16(trunc_div(sx_ * v + cx * w, 1024))
    return big_x, big_y, depth


def project(build, table, dots, angles):
    offsets, shades = [], []
    for dot in dots:
        big_x, big_y, depth = turned(table, dot, angles)
        shades.append((255 - trunc_div(to_s16(depth + 200), 7)) & 0xFF)
        depth = to_s16(depth + DEPTH_OFFSET)
        factor = perspective(build, depth)
        column = screen_position(build, factor, big_x, 160)
        row = screen_position(build, factor, big_y, 100)
        if 1 <= column <= 319 and 1 <= row <= 199:
            offsets.append((row * 320 + column) & 0xFFFF)
        else:
            offsets.append(0)
    return offsets, shades


def projection_angles(n):
    """The angles of the n-th projection of the loop, counting from 1."""
    return ((2 * (n - 1)) % 720, (n - 1) % 720, (2 * (n - 1)) % 720)


def check_builds_differ_only_near_halves(clock, count):
    table = trig_table()
    dots = make_dots(clock, LAST_DOT)
    differing = 0
    for n in range(1, count + 1):
        angles = projection_angles(n)
        x87 = project("x87", table, dots, angles)[0]
        float48 = project("float48", table, dots, angles)[0]
        for i, dot in enumerate(dots):
            if x87[i] == float48[i]:
                continue
            differing += 1
            big_x, big_y, depth = turned(table, dot, angles)
            factor = perspective("x87", to_s16(depth + DEPTH_OFFSET))
            if not (near_half(factor, big_x, 160) or near_half(factor, big_y, 100)):
                print(f"frame {n}: dot {i} {dot} lies apart in the two builds, far from a half")
                return False
    print(f"{differing} dot placements differ between the builds, each at a half pixel")
    return True


def frames(build, clock, count):
    """Yields the frame memory after each frame's draw pass."""
    table = trig_table()
    dots = make_dots(clock, LAST_DOT)
    memory = bytearray(65536)
    pages = [None, project(build, table, dots, (0, 0, 0))]
    for n in range(1, count + 1):
        page = (n - 1) % 2
        angles = projection_angles(n)
        pages[page] = project(build, table, dots, angles)
        for offset in pages[1 - page][0]:
            if offset:
                memory[offset] = 0
        for offset, shade in zip(*pages[page]):
            if offset:
                memory[offset] = shade
        yield bytes(memory[:64000])


def read_png(path, rgb=False):
    """The frame's pixel bytes and palette; with rgb, a 24-bit picture of any size instead, its
    pixels, (width, height)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, header, palette = 8, b"", None, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if rgb:
        if (depth, colour_type, interlace) != (8, 2, 0):
            raise ValueError(f"{path}: not an 8-bit RGB image: {header}")
        return unfilter(zlib.decompress(idat), width, height, 3), (width, height)
    if (width, height, depth, colour_type, interlace) != (320, 200, 8, 3, 0):
        raise ValueError(f"{path}: not a 320x200 8-bit palette image: {header}")
    return unfilter(zlib.decompress(idat), 320, 200), palette


def unfilter(raw, width, height, bpp=1):
    """The pixels of bpp bytes each that PNG rows filtered and stored as raw hold."""
    stride = width * bpp
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride if kind else 0):
            left = row[x - bpp] if x >= bpp else 0
            up = previous[x]
            up_left = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[x] = (row[x] + predictor) & 0xFF
        pixels += row
        previous = row
    return bytes(pixels)


def grey_palette():
    entries = bytearray()
    for i in range(256):
        level = i & 63
        entries += bytes([(level << 2) | (level >> 4)] * 3)
    return bytes(entries)


def float48_bytes(value):
    """The six bytes of a value the Float48 format holds."""
    if value == 0:
        return bytes(6)
    n, e = nearest(value.numerator, value.denominator, 40, True)
    assert Fraction(*dyadic(n, e)) == value, "not a Float48 value"
    sign, n = (1, -n) if n < 0 else (0, n)
    bits = (e + 39 + 129) | ((n - (1 << 39)) << 8) | (sign << 47)
    return bits.to_bytes(6, "little")


def cloud_reach(table):
    """How far from the origin a turned coordinate can lie: each turn lengthens a vector by at most
    the longest (sin, cos) pair / 1024 before its truncating divisions, and no dot lies farther
    than 100 * sqrt(3)."""
    longest = max(math.hypot(s, c) for s, c in table) / 1024
    return math.floor(100 * math.sqrt(3) * longest**3)


def check_table(build, program):
    """Runs the program and compares every value of its table with the model's; 0 when equal."""
    data = subprocess.run([program], stdout=subprocess.PIPE, check=True).stdout
    table = trig_table()
    (reach,) = struct.unpack_from("<h", data, 0)
    if reach < cloud_reach(table):
        print(f"the table reaches {reach}, short of the cloud's {cloud_reach(table)}")
        return 1
    coordinates = range(-reach, reach + 1)
    size = 2 + 4 * len(table) + len(coordinates) * (6 + 4 * len(coordinates))
    if len(data) != size:
        print(f"the table has {len(data)} bytes, not {size}")
        return 1
    entries = struct.unpack_from(f"<{2 * len(table)}h", data, 2)
    for k, expected in enumerate(table):
        if tuple(entries[2 * k:2 * k + 2]) != expected:
            print(f"table entry {k}: {entries[2 * k:2 * k + 2]} instead of {expected}")
            return 1
    at = 2 + 4 * len(table)
    for turned in coordinates:
        depth = to_s16(turned + DEPTH_OFFSET)
        factor = perspective(build, depth)
        if data[at:at + 6] != float48_bytes(factor):
            print(f"depth {depth}: factor {data[at:at + 6].hex()} instead of "
                  f"{float48_bytes(factor).hex()}")
            return 1
        positions = struct.unpack_from(f"<{2 * len(coordinates)}h", data, at + 6)
        at += 6 + 4 * len(coordinates)
        for i, coordinate in enumerate(coordinates):
            for j, centre in enumerate((160, 100)):
                expected = screen_position(build, factor, coordinate, centre)
                if positions[2 * i + j] != expected:
                    print(f"depth {depth}, coordinate {coordinate}, centre {centre}: "
                          f"{positions[2 * i + j]} instead of {expected}")
                    return 1
    print(f"{len(coordinates) ** 2 * 2} screen positions, {len(coordinates)} factors and "
          f"{len(table)} table entries match the model ({build})")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", choices=("x87", "float48"))
    parser.add_argument("--compare-builds", action="store_true")
    parser.add_argument("--table", metavar="PROGRAM")
    parser.add_argument("--clock")
    parser.add_argument("--frames", type=int)
    parser.add_argument("directories", nargs="*")
    args = parser.parse_args()
    if args.table is not None:
        if args.build is None or args.directories:
            parser.error("--table takes --build and no capture folder")
        return check_table(args.build, args.table)
    if args.clock is None or args.frames is None or not args.directories:
        parser.error("give --clock, --frames and the capture folders")
    hh, mm, rest = args.clock.split(":")
    ss, cc = rest.split(".")
    clock = (int(hh), int(mm), int(ss), int(cc))

    if args.compare_builds:
        if len(args.directories) != 2:
            parser.error("--compare-builds takes the x87 and the float48 capture folders")
        for build, directory in zip(("x87", "float48"), args.directories):
            if check_capture(build, clock, args.frames, directory) != 0:
                return 1
        return 0 if check_builds_differ_only_near_halves(clock, args.frames) else 1
    if args.build is None or len(args.directories) != 1:
        parser.error("give --build and one capture folder")
    return check_capture(args.build, clock, args.frames, args.directories[0])


def check_capture(build, clock, count, directory):
    """Compares a capture folder with the model's frames; 0 when they match."""
    names = sorted(n for n in os.listdir(directory) if n.startswith("frame-"))
    expected_names = [f"frame-{n:06d}.png" for n in range(1, count + 1)]
    if names != expected_names:
        print(f"expected {count} frames named frame-000001.png on, found {len(names)}")
        return 1
    palette = grey_palette()
    for n, expected in enumerate(frames(build, clock, count), start=1):
        pixels, png_palette = read_png(os.path.join(directory, expected_names[n - 1]))
        if png_palette != palette:
            print(f"frame {n}: palette differs from the grey palette")
            return 1
        if pixels != expected:
            differing = [i for i in range(64000) if pixels[i] != expected[i]]
            first = differing[0]
            print(f"frame {n}: {len(differing)} pixels differ; first at column {first % 320}, "
                  f"row {first // 320}: {pixels[first]} instead of {expected[first]}")
            return 1
    print(f"{count} frames match the model ({build}, clock {clock})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

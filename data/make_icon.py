#!/usr/bin/env python3
"""Draws ashfly's icon: at 32 x 32 in the 16 standard colours, written twice,
as the .ico that the resource script names (one 4-bit image with its mask) and
as the hicolor theme's 32 x 32 PNG, both from the same pixels; and at the
theme's other sizes as PNGs drawn from the same design (the rounded square,
the two clouds' dots at the same places in the same colours, the white
centre), smoothed rather than snapped to a 32 x 32 grid.

    data/make_icon.py src/setup/ashfly.ico data/icons

writes the .ico and data/icons/ashfly-N.png for every theme size N.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
THEME_SIZES = [16, 24, 32, 48, 64, 128, 256]
SUBSAMPLES = 8  # per pixel and direction, for the smoothed sizes
# The 16 colours of the standard Windows palette, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_YELLOW, LIGHT_GREY, DARK_GREY, YELLOW, WHITE = 0, 3, 7, 8, 11, 15
CORNER = 5  # radius of the transparent rounded corners


def inside(x, y):
    """True for the pixels of the rounded black square."""
    cx = min(max(x + 0.5, CORNER), SIZE - CORNER)
    cy = min(max(y + 0.5, CORNER), SIZE - CORNER)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= CORNER ** 2


# Two clouds on tilted rings, each a bright head fading along its trail:
# system 1 in white and greys, system 2 in yellow and dark yellow.
CLOUDS = [
    (0.35, 11.0, 5.0, [WHITE, WHITE, LIGHT_GREY, LIGHT_GREY, DARK_GREY]),
    (-0.6, 12.5, 6.5, [YELLOW, YELLOW, YELLOW, DARK_YELLOW, DARK_YELLOW]),
]


def dots():
    """The clouds' dots in drawing order: (x, y, colour), x and y in the 32 x 32
    design's pixel units, where pixel (i, j) covers i..i+1, j..j+1."""
    for tilt, rx, ry, shades in CLOUDS:
        for step in range(0, 70, 2):
            t = step / 70.0 * 2 * math.pi
            shade = shades[min(len(shades) - 1, int((step % 35) / 7))]
            ex, ey = rx * math.cos(t), ry * math.sin(t)
            yield (15.5 + ex * math.cos(tilt) - ey * math.sin(tilt),
                   15.5 + ex * math.sin(tilt) + ey * math.cos(tilt), shade)


def draw():
    pixels = [[BLACK] * SIZE for _ in range(SIZE)]
    for fx, fy, shade in dots():
        x, y = int(round(fx)), int(round(fy))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = shade
    for x, y in [(15, 15), (16, 16), (15, 16), (16, 15)]:
        pixels[y][x] = WHITE
    return pixels


def draw_smooth(size):
    """The design at size x size as rows of (r, g, b, a): every pixel the
    average of SUBSAMPLES x SUBSAMPLES samples of the shapes."""
    grid = size * SUBSAMPLES
    unit = grid / SIZE  # samples per design pixel
    cells = [[BLACK] * grid for _ in range(grid)]
    # A dot is a disc one design pixel across, but never under one icon pixel,
    # so the smallest sizes keep their particles.
    radius = max(unit, SUBSAMPLES) / 2

    def disc(cx, cy, r, colour):
        for j in range(max(0, int(cy - r)), min(grid, int(cy + r) + 1)):
            for i in range(max(0, int(cx - r)), min(grid, int(cx + r) + 1)):
                if (i + 0.5 - cx) ** 2 + (j + 0.5 - cy) ** 2 <= r * r:
                    cells[j][i] = colour

    for fx, fy, shade in dots():
        disc((fx + 0.5) * unit, (fy + 0.5) * unit, radius, shade)
    # The white centre, two design pixels square, snapped to whole icon
    # pixels (an even number of them) so it stays crisp and centred.
    side = 2 * max(1, round(size / SIZE)) * SUBSAMPLES
    start = (grid - side) // 2
    for j in range(start, start + side):
        for i in range(start, start + side):
            cells[j][i] = WHITE
    corner = CORNER * unit
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            red = green = blue = covered = 0
            for j in range(y * SUBSAMPLES, (y + 1) * SUBSAMPLES):
                py = j + 0.5
                for i in range(x * SUBSAMPLES, (x + 1) * SUBSAMPLES):
                    px = i + 0.5
                    cx = min(max(px, corner), grid - corner)
                    cy = min(max(py, corner), grid - corner)
                    if (px - cx) ** 2 + (py - cy) ** 2 <= corner * corner:
                        r, g, b = PALETTE[cells[j][i]]
                        red, green, blue, covered = red + r, green + g, blue + b, covered + 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(red / covered), round(green / covered), round(blue / covered),
                            round(255 * covered / SUBSAMPLES ** 2)))
        rows.append(row)
    return rows


def ico(pixels):
    rows = b""
    for y in reversed(range(SIZE)):  # bottom row first
        row = pixels[y]
        rows += bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (0 if inside(x, y) else 1)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(rows) + len(mask), 0, 0, 0, 0)
    image = header + palette + rows + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def palette_rows(pixels):
    return [[PALETTE[pixels[y][x]] + (255 if inside(x, y) else 0,) for x in range(SIZE)] for y in range(SIZE)]


def png(rows):
    size = len(rows)
    raw = b""
    for row in rows:
        raw += b"\0" + b"".join(bytes(pixel) for pixel in row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    pixels = draw()
    with open(sys.argv[1], "wb") as out:
        out.write(ico(pixels))
    for size in THEME_SIZES:
        rows = palette_rows(pixels) if size == SIZE else draw_smooth(size)
        with open(os.path.join(sys.argv[2], "ashfly-%d.png" % size), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()

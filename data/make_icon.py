#!/usr/bin/env python3
"""Draws ashfly's 32 x 32 icon in the 16 standard colours and writes it twice:
as the .ico that the resource script names (one 4-bit image with its mask) and
as the PNG of the hicolor theme. Both come from the same pixels.

    data/make_icon.py src/setup/ashfly.ico data/ashfly.png
"""
import math
import struct
import sys
import zlib

SIZE = 32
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


def draw():
    pixels = [[BLACK] * SIZE for _ in range(SIZE)]
    # Two clouds on tilted rings, each a bright head fading along its trail:
    # system 1 in white and greys, system 2 in yellow and dark yellow.
    clouds = [
        (0.35, 11.0, 5.0, [WHITE, WHITE, LIGHT_GREY, LIGHT_GREY, DARK_GREY]),
        (-0.6, 12.5, 6.5, [YELLOW, YELLOW, YELLOW, DARK_YELLOW, DARK_YELLOW]),
    ]
    for tilt, rx, ry, shades in clouds:
        for step in range(70):
            t = step / 70.0 * 2 * math.pi
            shade = shades[min(len(shades) - 1, int((step % 35) / 7))]
            ex, ey = rx * math.cos(t), ry * math.sin(t)
            x = int(round(15.5 + ex * math.cos(tilt) - ey * math.sin(tilt)))
            y = int(round(15.5 + ex * math.sin(tilt) + ey * math.cos(tilt)))
            if 0 <= x < SIZE and 0 <= y < SIZE and step % 2 == 0:
                pixels[y][x] = shade
    for x, y in [(15, 15), (16, 16), (15, 16), (16, 15)]:
        pixels[y][x] = WHITE
    return pixels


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


def png(pixels):
    raw = b""
    for y in range(SIZE):
        raw += b"\0"
        for x in range(SIZE):
            r, g, b = PALETTE[pixels[y][x]]
            raw += bytes((r, g, b, 255 if inside(x, y) else 0))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    pixels = draw()
    with open(sys.argv[1], "wb") as out:
        out.write(ico(pixels))
    with open(sys.argv[2], "wb") as out:
        out.write(png(pixels))


if __name__ == "__main__":
    main()

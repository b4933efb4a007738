#!/usr/bin/env python3
"""Finds a screenshot among frames.

    find_frame.py [--pixel 4|3] [--screen-bits R,G,B] SHOT.rgb < FRAMES

SHOT.rgb is a 512 x 384 screenshot, red, green, blue per pixel, rows top to
bottom; FRAMES is the frame tool's raw output, --pixel bytes per pixel
(4: blue, green, red, 0; 3: blue, green, red). Prints the number, from 1, of
the first frame whose every pixel equals the screenshot's and exits 0; exits
1 when none does. It stops reading at the match, so the tool writing the
frames can be ended there.

--screen-bits 5,6,5: the screen keeps only the top 5, 6 and 5 bits of red,
green and blue, and a screenshot widens them again to 8; the frames are
compared in those bits.
"""
import argparse
import sys

WIDTH, HEIGHT = 512, 384


def narrowed(values, bits):
    """Screenshot bytes back to the screen's bits (the widening rounds)."""
    top = (1 << bits) - 1
    return bytes((value * top + 127) // 255 for value in values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixel", type=int, choices=(3, 4), default=4)
    parser.add_argument("--screen-bits", default="8,8,8")
    parser.add_argument("shot")
    options = parser.parse_args()
    size = options.pixel
    bits = [int(b) for b in options.screen_bits.split(",")]
    with open(options.shot, "rb") as shot_file:
        shot = shot_file.read()
    if len(shot) != WIDTH * HEIGHT * 3:
        sys.exit(f"{options.shot}: {len(shot)} bytes, not a 512 x 384 RGB image")
    # Frame byte order: blue, green, red.
    channels = [(0, shot[2::3], bits[2]), (1, shot[1::3], bits[1]), (2, shot[0::3], bits[0])]
    wanted = [(offset, narrowed(values, b), bytes(i >> (8 - b) for i in range(256))) for offset, values, b in channels]
    exact = bits == [8, 8, 8]
    if exact:
        whole = bytearray(WIDTH * HEIGHT * size)
        for offset, values, _ in wanted:
            whole[offset::size] = values
        whole = bytes(whole)
    frames = sys.stdin.buffer
    number = 0
    while True:
        frame = frames.read(WIDTH * HEIGHT * size)
        if len(frame) < WIDTH * HEIGHT * size:
            print(f"none of {number} frames matches")
            sys.exit(1)
        number += 1
        if exact:
            found = frame == whole
        else:
            found = all(frame[offset::size].translate(table) == values for offset, values, table in wanted)
        if found:
            print(number)
            return


main()

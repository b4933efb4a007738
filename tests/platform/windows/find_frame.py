#!/usr/bin/env python3
"""Finds a screenshot among frames.

    find_frame.py SHOT.rgb BYTES_PER_PIXEL < FRAMES

SHOT.rgb holds a 512 x 384 screenshot, red, green, blue per pixel, rows top
to bottom; FRAMES is the frame tool's raw output (4 bytes per pixel: blue,
green, red, 0; or 3: blue, green, red). Prints the number, from 1, of the
first frame whose every pixel equals the screenshot's and exits 0; exits 1
when none does. It stops reading at the match, so the tool writing the
frames can be ended there.
"""
import sys

WIDTH, HEIGHT = 512, 384


def main():
    shot_path, pixel_size = sys.argv[1], int(sys.argv[2])
    with open(shot_path, "rb") as shot_file:
        shot = shot_file.read()
    if len(shot) != WIDTH * HEIGHT * 3:
        sys.exit(f"{shot_path}: {len(shot)} bytes, not a 512 x 384 RGB image")
    wanted = bytearray(WIDTH * HEIGHT * pixel_size)
    wanted[0::pixel_size] = shot[2::3]
    wanted[1::pixel_size] = shot[1::3]
    wanted[2::pixel_size] = shot[0::3]
    wanted = bytes(wanted)
    frames = sys.stdin.buffer
    number = 0
    while True:
        frame = frames.read(len(wanted))
        if len(frame) < len(wanted):
            print(f"none of {number} frames matches")
            sys.exit(1)
        number += 1
        if frame == wanted:
            print(number)
            return


main()

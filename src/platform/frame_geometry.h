// The frame's size, the one the saver draws, every screen shows and every
// tool reads: 512 x 384 pixels, rows top to bottom, pixel (x, y) at flat
// index y * 512 + x. The centre is where the particles' projection puts the
// line of sight and where the saver keeps the pointer.
//
// A leaf of its own beside platform/win32.h, so that the system's rooms and
// the platform's reach the same numbers.
#pragma once

constexpr int SCREEN_WIDTH = 512;
constexpr int SCREEN_HEIGHT = 384;
constexpr int SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int SCREEN_CENTRE_X = SCREEN_WIDTH / 2;
constexpr int SCREEN_CENTRE_Y = SCREEN_HEIGHT / 2;

// The three frame-sized buffers in system memory.
//
// Each is a flat array of 512 x 384 entries, rows top to bottom without gaps,
// pixel (x, y) at index y * 512 + x. The saver run allocates each one whole
// with malloc(sizeof) before the frame loop and frees it after.
#pragma once

#include <cstdint>

#include "platform/frame_geometry.h"

constexpr std::int32_t DEPTH_FAR = 64000;
constexpr std::int32_t FOCAL_LENGTH = 250;

// The depth of the nearest particle plotted at each pixel since the last
// reset, or DEPTH_FAR; smaller is nearer.
struct DepthBuffer {
    std::int32_t depth[SCREEN_PIXELS];
};

// One 32-bit word per pixel: blue in bits 0-7, green 8-15, red 16-23, bits
// 24-31 zero; in memory blue, green, red, 0. A row is 2048 bytes.
struct BackBuffer32 {
    std::uint32_t pixels[SCREEN_PIXELS];
};

// Three bytes per pixel, blue, green, red, nothing between pixels; pixel (x, y)
// begins at byte y * 1536 + 3 * x. A row is 1536 bytes.
struct BackBuffer24 {
    std::uint8_t bytes[SCREEN_PIXELS * 3];
};

static_assert(sizeof(DepthBuffer) == 786432, "depth buffer is 512 x 384 x 4 bytes");
static_assert(sizeof(BackBuffer32) == 786432, "32-bit frame is 512 x 384 x 4 bytes");
static_assert(sizeof(BackBuffer24) == 589824, "24-bit frame is 512 x 384 x 3 bytes");

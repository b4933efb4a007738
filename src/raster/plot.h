// Float-to-pixel conversion, the depth buffer and the depth-tested plot.
//
// Plotting touches only the interior of the frame, columns 1 to 510 and rows
// 1 to 382; the outermost columns and rows never receive a particle.
#pragma once

#include <cstdint>

#include "raster/buffers.h"

// The nearest signed 32-bit integer, a tie going to the even one (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2); never truncates. A value outside the int32 range or
// a NaN gives INT32_MIN, which no depth test or interior test lets through.
std::int32_t round_to_int(float value);

// Every entry becomes DEPTH_FAR.
void reset_depth(DepthBuffer* depth);

// The entry of (x, y) inside the interior, 0 everywhere else.
std::int32_t depth_at(const DepthBuffer* depth, std::int32_t x, std::int32_t y);

// Writes the pixel and its depth when (x, y) lies in the interior and z is
// strictly less than the depth held there; the first of two equal depths
// stays. plot_32 stores red << 16 | green << 8 | blue; plot_24 stores the
// bytes blue, green, red at byte 3 * (y * 512 + x).
void plot_32(BackBuffer32* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
             std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void plot_24(BackBuffer24* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
             std::uint8_t red, std::uint8_t green, std::uint8_t blue);

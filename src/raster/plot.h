// Float-to-pixel conversion, the depth buffer and the depth-tested plot.
//
// Plotting touches only the interior of the frame, columns 1 to 510 and rows
// 1 to 382; the outermost columns and rows never receive a particle.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/buffers.h"

// The nearest signed 32-bit integer, a tie going to the even one (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2); never truncates. A value outside the int32 range or
// a NaN gives INT32_MIN, which no depth test or interior test lets through.
inline std::int32_t round_to_int(float value) {
    // Below 2^23 in size a float can hold fractions; moving it out to 2^23 on
    // its own side of zero, where floats are exactly 1 apart, and back rounds
    // it to a whole number under the default round-to-nearest-even mode, with
    // no branch on the sign. From 2^23 on every float is already whole.
    constexpr float FRACTION_LIMIT = 8388608.0f;
    if (std::fabs(value) < FRACTION_LIMIT) {
        const float bias = std::copysign(FRACTION_LIMIT, value);
        return static_cast<std::int32_t>((value + bias) - bias);
    }
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        return static_cast<std::int32_t>(value);
    }
    return INT32_MIN;
}

// Every entry becomes DEPTH_FAR.
void reset_depth(DepthBuffer* depth);

inline bool in_interior(std::int32_t x, std::int32_t y) {
    return x >= 1 && x <= SCREEN_WIDTH - 2 && y >= 1 && y <= SCREEN_HEIGHT - 2;
}

// The entry of (x, y) inside the interior, 0 everywhere else.
inline std::int32_t depth_at(const DepthBuffer* depth, std::int32_t x, std::int32_t y) {
    return in_interior(x, y) ? depth->depth[y * SCREEN_WIDTH + x] : 0;
}

// The depth-tested store at a pixel of the interior, for every plot (plot_32
// and plot_24 here, and the packed walks' plots): the pixel takes colour
// (red << 16 | green << 8 | blue) and the entry held takes depth when depth
// is strictly less than the entry, so the first of two equal depths stays.
// Depth is compared in its own type, which holds every depth a plot may
// bring; Entry is the buffer's. In 24 bits the pixel is the bytes blue,
// green, red at byte 3 * index.
//
// The test selects rather than branches: its outcome is as good as random
// from particle to particle, and a store of the value already held changes
// nothing.
template <typename Entry, typename Depth>
inline void plot_nearer_32(BackBuffer32* back, Entry* entries, std::int32_t index, Depth depth, std::uint32_t colour) {
    const Depth held = entries[index];
    const bool nearer = depth < held;
    const std::uint32_t shown = back->pixels[index];
    back->pixels[index] = nearer ? colour : shown;
    entries[index] = static_cast<Entry>(nearer ? depth : held);
}

template <typename Entry, typename Depth>
inline void plot_nearer_24(BackBuffer24* back, Entry* entries, std::int32_t index, Depth depth, std::uint32_t colour) {
    const Depth held = entries[index];
    const bool nearer = depth < held;
    std::uint8_t* pixel = back->bytes + 3 * index;
    pixel[0] = nearer ? static_cast<std::uint8_t>(colour) : pixel[0];
    pixel[1] = nearer ? static_cast<std::uint8_t>(colour >> 8) : pixel[1];
    pixel[2] = nearer ? static_cast<std::uint8_t>(colour >> 16) : pixel[2];
    entries[index] = static_cast<Entry>(nearer ? depth : held);
}

inline std::uint32_t rgb_word(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
}

// Writes the pixel and its depth when (x, y) lies in the interior and z is
// strictly less than the depth held there; the first of two equal depths
// stays. plot_32 stores red << 16 | green << 8 | blue; plot_24 stores the
// bytes blue, green, red at byte 3 * (y * 512 + x).
inline void plot_32(BackBuffer32* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
                    std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (in_interior(x, y)) {
        plot_nearer_32(back, depth->depth, y * SCREEN_WIDTH + x, z, rgb_word(red, green, blue));
    }
}

inline void plot_24(BackBuffer24* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
                    std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (in_interior(x, y)) {
        plot_nearer_24(back, depth->depth, y * SCREEN_WIDTH + x, z, rgb_word(red, green, blue));
    }
}

#include "raster/plot.h"

#include <cstdint>

std::int32_t round_to_int(float value)
{
    // Below 2^23 in size a float can hold fractions; moving it out to 2^23,
    // where the spacing of floats is exactly 1, and back rounds it to a whole
    // number under the default round-to-nearest-even mode. From 2^23 on every
    // float is already whole.
    constexpr float ROUNDING_BIAS = 8388608.0f;
    if (value > -8388608.0f && value < 8388608.0f) {
        const float whole = value >= 0.0f ? (value + ROUNDING_BIAS) - ROUNDING_BIAS
                                          : (value - ROUNDING_BIAS) + ROUNDING_BIAS;
        return static_cast<std::int32_t>(whole);
    }
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        return static_cast<std::int32_t>(value);
    }
    return INT32_MIN;
}

void reset_depth(DepthBuffer* depth)
{
    for (std::int32_t& entry : depth->depth) {
        entry = DEPTH_FAR;
    }
}

static bool in_interior(std::int32_t x, std::int32_t y)
{
    return x >= 1 && x <= SCREEN_WIDTH - 2 && y >= 1 && y <= SCREEN_HEIGHT - 2;
}

std::int32_t depth_at(const DepthBuffer* depth, std::int32_t x, std::int32_t y)
{
    if (!in_interior(x, y)) {
        return 0;
    }
    return depth->depth[y * SCREEN_WIDTH + x];
}

void plot_32(BackBuffer32* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
             std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!in_interior(x, y)) {
        return;
    }
    const std::int32_t index = y * SCREEN_WIDTH + x;
    if (z < depth->depth[index]) {
        back->pixels[index] = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
        depth->depth[index] = z;
    }
}

void plot_24(BackBuffer24* back, DepthBuffer* depth, std::int32_t x, std::int32_t y, std::int32_t z,
             std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!in_interior(x, y)) {
        return;
    }
    const std::int32_t index = y * SCREEN_WIDTH + x;
    if (z < depth->depth[index]) {
        std::uint8_t* pixel = back->bytes + 3 * index;
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        depth->depth[index] = z;
    }
}

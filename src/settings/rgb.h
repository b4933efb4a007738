/*
 * A colour as three bytes in red, green, blue order, without alpha.
 */
#pragma once

#include <cstdint>

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

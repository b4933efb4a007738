#include "raster/blur.h"

#include <cstdint>

// The last pixel written: the end of row 382.
constexpr int BLUR_END = SCREEN_WIDTH * (SCREEN_HEIGHT - 1);

void blur_32(BackBuffer32* back)
{
    std::uint32_t* pixels = back->pixels;
    for (int w = SCREEN_WIDTH; w < BLUR_END; ++w) {
        const std::uint32_t top = pixels[w - SCREEN_WIDTH];
        const std::uint32_t bottom = pixels[w + SCREEN_WIDTH];
        const std::uint32_t left = pixels[w - 1];
        const std::uint32_t right = pixels[w + 1];
        std::uint32_t result = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const std::uint32_t total = ((top >> shift) & 0xFF) + ((bottom >> shift) & 0xFF) +
                                        ((left >> shift) & 0xFF) + ((right >> shift) & 0xFF);
            result |= (total >> 2) << shift;
        }
        pixels[w] = result;
    }
}

void blur_24(BackBuffer24* back)
{
    constexpr int row = 3 * SCREEN_WIDTH;
    std::uint8_t* bytes = back->bytes;
    for (int b = row; b < 3 * BLUR_END; ++b) {
        const unsigned total = bytes[b - row] + bytes[b + row] + bytes[b - 3] + bytes[b + 3];
        bytes[b] = static_cast<std::uint8_t>(total >> 2);
    }
}

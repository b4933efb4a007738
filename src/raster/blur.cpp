#include "raster/blur.h"

#include <cstdint>
#include <cstring>

// Each row is done in two sweeps. The first adds up, for every pixel of the
// row, the three neighbours that do not depend on this row's new values: top
// (the row above, already rewritten), bottom and right (both still as before
// the pass). It has no dependency from pixel to pixel, so it vectorizes. The
// second sweep adds the left neighbour, the value just written, and divides;
// that is the serial part, kept as short as possible. The row of sums lives
// on the stack; the picture itself is only ever changed in place.
//
// In 32 bits the channels travel as lanes of one 64-bit word, blue and red
// in the 0x00FF00FF lanes of its lower half and green in 0x0000FF00 of its
// upper half, each lane wide enough for the sums. The serial sweep takes four
// pixels per step. With floor((a + floor(b / 4)) / 4) = floor((4a + b) / 16),
// the k-th new pixel after a known left value L is floor((q + L) / 4^k), where
// q = s1 + 4 s2 + ... + 4^(k-1) sk adds up the three-neighbour sums s1..sk
// of the pixels up to it, which do not depend on L. So only the fourth new
// value waits for the one before it. A sum is at most 765 and L at most 255,
// so q + L is at most 65280 for k = 4, and fits each channel's 16-bit lane.

namespace {

constexpr int ROW_BYTES_24 = 3 * SCREEN_WIDTH;
constexpr std::uint32_t BLUE_RED = 0x00FF00FFu;
constexpr std::uint32_t GREEN = 0x0000FF00u;
constexpr std::uint64_t ALL_LANES = BLUE_RED | static_cast<std::uint64_t>(GREEN) << 32;

// The three bytes blue, green, red of a pixel whose new channels lie in the
// low bytes of the 16-bit lanes of value, packed into the low three bytes.
inline std::uint64_t packed_pixel(std::uint64_t value) {
    const std::uint64_t spread = value | value >> 8;
    return (spread & 0xFFFFu) | ((spread >> 8) & 0xFF0000u);
}

}  // namespace

void blur_32(BackBuffer32* back) {
    // Per pixel, the blue-red sum and then the green sum: read together as
    // one 64-bit word on the little-endian machines whose frame layout this
    // is, green in the upper half.
    std::uint32_t sums[2 * SCREEN_WIDTH];
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    const std::uint32_t corner = back->pixels[SCREEN_WIDTH - 1];
    std::uint64_t left = (corner & BLUE_RED) | static_cast<std::uint64_t>(corner & GREEN) << 32;
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint32_t* row = back->pixels + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const std::uint32_t top = row[x - SCREEN_WIDTH];
            const std::uint32_t bottom = row[x + SCREEN_WIDTH];
            const std::uint32_t right = row[x + 1];
            sums[2 * x] = (top & BLUE_RED) + (bottom & BLUE_RED) + (right & BLUE_RED);
            sums[2 * x + 1] = (top & GREEN) + (bottom & GREEN) + (right & GREEN);
        }
        for (int x = 0; x < SCREEN_WIDTH; x += 4) {
            std::uint64_t s1;
            std::uint64_t s2;
            std::uint64_t s3;
            std::uint64_t s4;
            std::memcpy(&s1, sums + 2 * x, sizeof s1);
            std::memcpy(&s2, sums + 2 * x + 2, sizeof s2);
            std::memcpy(&s3, sums + 2 * x + 4, sizeof s3);
            std::memcpy(&s4, sums + 2 * x + 6, sizeof s4);
            const std::uint64_t q2 = 4 * s2 + s1;
            const std::uint64_t q3 = 16 * s3 + q2;
            const std::uint64_t q4 = 64 * s4 + q3;
            const std::uint64_t n1 = ((s1 + left) >> 2) & ALL_LANES;
            const std::uint64_t n2 = ((q2 + left) >> 4) & ALL_LANES;
            const std::uint64_t n3 = ((q3 + left) >> 6) & ALL_LANES;
            left = ((q4 + left) >> 8) & ALL_LANES;
            row[x] = static_cast<std::uint32_t>(n1 | n1 >> 32);
            row[x + 1] = static_cast<std::uint32_t>(n2 | n2 >> 32);
            row[x + 2] = static_cast<std::uint32_t>(n3 | n3 >> 32);
            row[x + 3] = static_cast<std::uint32_t>(left | left >> 32);
        }
    }
}

// In 24 bits a pixel's three sums are read as one word of four 16-bit lanes
// (blue, green, red and the next pixel's blue, which the mask drops), on the
// little-endian machines whose frame layout this is. Its serial sweep takes
// two pixels per step and stores their six bytes at once: with its packing
// the four-pixel step costs more than it saves.
void blur_24(BackBuffer24* back) {
    constexpr std::uint64_t THREE_LANES = 0x0000FFFFFFFFFFFFull;
    constexpr std::uint64_t LOW_BYTES = 0x000000FF00FF00FFull;
    // One spare lane so the last pixel's word stays inside the array.
    std::uint16_t sums[ROW_BYTES_24 + 1];
    sums[ROW_BYTES_24] = 0;
    const std::uint8_t* corner = back->bytes + ROW_BYTES_24 - 3;
    std::uint64_t left =
        corner[0] | static_cast<std::uint64_t>(corner[1]) << 16 | static_cast<std::uint64_t>(corner[2]) << 32;
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint8_t* row = back->bytes + y * ROW_BYTES_24;
        for (int b = 0; b < ROW_BYTES_24; ++b) {
            sums[b] = static_cast<std::uint16_t>(row[b - ROW_BYTES_24] + row[b + ROW_BYTES_24] + row[b + 3]);
        }
        for (int b = 0; b < ROW_BYTES_24; b += 6) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, sums + b, sizeof first);
            std::memcpy(&second, sums + b + 3, sizeof second);
            first &= THREE_LANES;
            second &= THREE_LANES;
            const std::uint64_t new_first = ((first + left) >> 2) & LOW_BYTES;
            left = ((4 * second + first + left) >> 4) & LOW_BYTES;
            const std::uint64_t pair = packed_pixel(new_first) | packed_pixel(left) << 24;
            if (b + 8 <= ROW_BYTES_24) {
                // One store for both pixels; its last two bytes fall on the
                // next pixel of the row, which the next step writes.
                std::memcpy(row + b, &pair, sizeof pair);
            } else {
                std::memcpy(row + b, &pair, 6);
            }
        }
    }
}

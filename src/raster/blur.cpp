#include "raster/blur.h"

#include <cstdint>
#include <cstring>

#include "lanes/lane_level.h"
#include "raster/blur_lanes.h"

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
// upper half, each lane wide enough for the sums. The serial sweep takes two
// pixels per step, using floor((a + floor((b + c) / 4)) / 4) =
// floor((4a + b + c) / 16), so the second pixel does not wait for the first.

namespace {

constexpr int ROW_BYTES_24 = 3 * SCREEN_WIDTH;
constexpr std::uint32_t BLUE_RED = 0x00FF00FFu;
constexpr std::uint32_t GREEN = 0x0000FF00u;
constexpr std::uint64_t ALL_LANES = BLUE_RED | static_cast<std::uint64_t>(GREEN) << 32;

}  // namespace

void blur_32_words(BackBuffer32* back) {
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
        for (int x = 0; x < SCREEN_WIDTH; x += 2) {
            std::uint64_t first;
            std::uint64_t second;
            std::memcpy(&first, sums + 2 * x, sizeof first);
            std::memcpy(&second, sums + 2 * x + 2, sizeof second);
            const std::uint64_t new_first = ((first + left) >> 2) & ALL_LANES;
            left = ((4 * second + first + left) >> 4) & ALL_LANES;
            row[x] = static_cast<std::uint32_t>(new_first | new_first >> 32);
            row[x + 1] = static_cast<std::uint32_t>(left | left >> 32);
        }
    }
}

// In 24 bits a pixel's three sums are read as one word of four 16-bit lanes
// (blue, green, red and the next pixel's blue, which the mask drops), on the
// little-endian machines whose frame layout this is. The serial sweep again
// takes two pixels per step.
void blur_24_words(BackBuffer24* back) {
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
            row[b] = static_cast<std::uint8_t>(new_first);
            row[b + 1] = static_cast<std::uint8_t>(new_first >> 16);
            row[b + 2] = static_cast<std::uint8_t>(new_first >> 32);
            row[b + 3] = static_cast<std::uint8_t>(left);
            row[b + 4] = static_cast<std::uint8_t>(left >> 16);
            row[b + 5] = static_cast<std::uint8_t>(left >> 32);
        }
    }
}

BlurLanes blur_lanes_at(LaneLevel level) {
    BlurLanes table;
    table.blur_32 = blur_32_words;
    table.blur_24 = blur_24_words;
#if defined(ASHFLY_LANES_SSE2)
    if (level >= LANES_SSE2) {
        table.blur_32 = blur_32_sse2;
    }
#endif
#if defined(ASHFLY_LANES_SSSE3)
    if (level >= LANES_SSSE3) {
        table.blur_24 = blur_24_ssse3;
    }
#endif
    (void)level;
    return table;
}

const BlurLanes& blur_lanes() {
    return lanes_table<BlurLanes, blur_lanes_at>();
}

void blur_32(BackBuffer32* back) {
    blur_lanes().blur_32(back);
}

void blur_24(BackBuffer24* back) {
    blur_lanes().blur_24(back);
}

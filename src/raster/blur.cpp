#include "raster/blur.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The 24-bit lanes need SSSE3's byte shuffle, chosen at run time on x86-64:
// the build itself assumes no more than SSE2.
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define ASHFLY_SSSE3_PATH 1
#define ASHFLY_SSSE3 __attribute__((target("ssse3")))
#endif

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

#if defined(__SSE2__)

// With SSE2 a row goes four pixels a step, each pixel's channels in four
// 16-bit lanes, and the serial chain is cut short by unrolling it over the
// step: for the pixels 0 to 3 of a step, with S the sum of a pixel's other
// three neighbours and L the new value left of pixel 0,
//   new_i = floor((S_0 + 4 S_1 + ... + 4^i S_i + L) / 4^(i+1)),
// which the sums reach with no wait from pixel to pixel; the largest,
// 765 x 85 + 255, fits a 16-bit lane. Only the new pixel 3, the next step's L,
// waits for the one before it: an add, a shift and a shuffle per four pixels.
namespace {

// One step's arithmetic: from the sums of each of the four pixels' other
// three neighbours (pixels 0 and 1 in sum_low, 2 and 3 in sum_high, a channel
// to a 16-bit lane), the four new pixels as bytes blue, green, red and the
// fourth channel's value, with left moved on to the new pixel 3.
inline __m128i blur_step(__m128i sum_low, __m128i sum_high, __m128i& left) {
    const __m128i weight_low = _mm_set_epi16(4, 4, 4, 4, 1, 1, 1, 1);
    const __m128i weight_high = _mm_set_epi16(64, 64, 64, 64, 16, 16, 16, 16);
    // The high half of a product by 2^(16 - k) is the value shifted right by k.
    const __m128i divide_low = _mm_set_epi16(1 << 12, 1 << 12, 1 << 12, 1 << 12, 1 << 14, 1 << 14, 1 << 14, 1 << 14);
    const __m128i divide_high = _mm_set_epi16(1 << 8, 1 << 8, 1 << 8, 1 << 8, 1 << 10, 1 << 10, 1 << 10, 1 << 10);
    const __m128i weighted_low = _mm_mullo_epi16(sum_low, weight_low);
    const __m128i weighted_high = _mm_mullo_epi16(sum_high, weight_high);
    // Running totals over the step: pixel 0, 0-1 | 0-2, 0-3.
    const __m128i total_low = _mm_add_epi16(weighted_low, _mm_slli_si128(weighted_low, 8));
    const __m128i total_high = _mm_add_epi16(_mm_add_epi16(weighted_high, _mm_slli_si128(weighted_high, 8)),
                                             _mm_unpackhi_epi64(total_low, total_low));
    const __m128i with_left_low = _mm_add_epi16(total_low, left);
    const __m128i with_left_high = _mm_add_epi16(total_high, left);
    const __m128i last = _mm_srli_epi16(with_left_high, 8);
    left = _mm_unpackhi_epi64(last, last);
    return _mm_packus_epi16(_mm_mulhi_epu16(with_left_low, divide_low), _mm_mulhi_epu16(with_left_high, divide_high));
}

// The carried left value of a pixel's bytes blue, green, red: its channels
// in four 16-bit lanes, in both halves.
inline __m128i left_of(std::uint32_t pixel) {
    const __m128i lanes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
    return _mm_unpacklo_epi64(lanes, lanes);
}

}  // namespace

void blur_32_lanes(BackBuffer32* back) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour_bytes = _mm_set1_epi32(0x00FFFFFF);
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    __m128i left = left_of(back->pixels[SCREEN_WIDTH - 1]);
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint32_t* row = back->pixels + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; x += 4) {
            const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - SCREEN_WIDTH));
            const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + SCREEN_WIDTH));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            const __m128i sum_low =
                _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero)),
                              _mm_unpacklo_epi8(right, zero));
            const __m128i sum_high =
                _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero)),
                              _mm_unpackhi_epi8(right, zero));
            const __m128i shown = blur_step(sum_low, sum_high, left);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_and_si128(shown, colour_bytes));
        }
    }
}

#if defined(ASHFLY_SSSE3_PATH)

namespace {

// Twelve bytes, four 24-bit pixels, from where a 16-byte load would reach
// past the frame.
ASHFLY_SSSE3 inline __m128i load_12(const std::uint8_t* bytes) {
    std::uint32_t last;
    std::memcpy(&last, bytes + 8, sizeof last);
    return _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                        _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(last)), 8));
}

// One step of a 24-bit row at pixel x: the loads take 16 bytes, of which
// the shuffles use the first twelve, four pixels' worth; the last step of the
// row takes exactly twelve, since 16 would pass the end of the frame below
// the last row written. The new pixels go out as 8 bytes and 4.
template <bool LAST_STEP>
ASHFLY_SSSE3 inline void blur_step_24(std::uint8_t* row, int x, __m128i& left) {
    // Pixels 0 and 1, and 2 and 3, as 16-bit lanes blue, green, red, 0.
    const __m128i spread_low = _mm_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 3, -1, 4, -1, 5, -1, -1, -1);
    const __m128i spread_high = _mm_setr_epi8(6, -1, 7, -1, 8, -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1);
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::uint8_t* at = row + 3 * x;
    const __m128i top =
        LAST_STEP ? load_12(at - ROW_BYTES_24) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - ROW_BYTES_24));
    const __m128i bottom =
        LAST_STEP ? load_12(at + ROW_BYTES_24) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + ROW_BYTES_24));
    const __m128i right = LAST_STEP ? load_12(at + 3) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3));
    const __m128i sum_low =
        _mm_add_epi16(_mm_add_epi16(_mm_shuffle_epi8(top, spread_low), _mm_shuffle_epi8(bottom, spread_low)),
                      _mm_shuffle_epi8(right, spread_low));
    const __m128i sum_high =
        _mm_add_epi16(_mm_add_epi16(_mm_shuffle_epi8(top, spread_high), _mm_shuffle_epi8(bottom, spread_high)),
                      _mm_shuffle_epi8(right, spread_high));
    const __m128i shown = _mm_shuffle_epi8(blur_step(sum_low, sum_high, left), gather);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), shown);
    const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(shown, 8)));
    std::memcpy(at + 8, &last, sizeof last);
}

}  // namespace

ASHFLY_SSSE3 void blur_24_lanes(BackBuffer24* back) {
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    const std::uint8_t* corner = back->bytes + ROW_BYTES_24 - 3;
    __m128i left =
        left_of(corner[0] | static_cast<std::uint32_t>(corner[1]) << 8 | static_cast<std::uint32_t>(corner[2]) << 16);
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint8_t* row = back->bytes + y * ROW_BYTES_24;
        int x = 0;
        for (; x < SCREEN_WIDTH - 4; x += 4) {
            blur_step_24<false>(row, x, left);
        }
        blur_step_24<true>(row, x, left);
    }
}

#endif

#endif

void blur_32(BackBuffer32* back) {
#if defined(__SSE2__)
    blur_32_lanes(back);
#else
    blur_32_words(back);
#endif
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

#if defined(ASHFLY_SSSE3_PATH)
static bool has_ssse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

static const bool ssse3_here = has_ssse3();
#endif

void blur_24(BackBuffer24* back) {
#if defined(ASHFLY_SSSE3_PATH)
    if (ssse3_here) {
        blur_24_lanes(back);
        return;
    }
#endif
    blur_24_words(back);
}

// blur_24 in SSE2 lanes with SSSE3's byte shuffle, four pixels a step: the
// 24-bit pixels shuffled straight into the 16-bit lanes of the 32-bit form
// and back. This file alone is compiled for SSSE3 and chosen at run time.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_SSSE3)

#if !defined(__SSSE3__)
#error "blur_ssse3.cpp is compiled with -mssse3"
#endif

#include <tmmintrin.h>

#include <cstring>

#include "raster/blur_lanes.h"
#include "raster/blur_step_sse2.h"
#include "raster/plot.h"

namespace {

constexpr int ROW_BYTES_24 = 3 * SCREEN_WIDTH;

// Twelve bytes, four 24-bit pixels, from where a 16-byte load would reach
// past the frame.
inline __m128i load_12(const std::uint8_t* bytes) {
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
inline void blur_step_24(std::uint8_t* row, int x, __m128i& left) {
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

void blur_24_ssse3(BackBuffer24* back) {
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    const std::uint8_t* corner = back->bytes + ROW_BYTES_24 - 3;
    __m128i left = left_of(rgb_word(corner[2], corner[1], corner[0]));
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

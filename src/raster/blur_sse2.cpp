// blur_32 in SSE2 lanes, four pixels a step.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_SSE2)

#include "raster/blur_lanes.h"
#include "raster/blur_step_sse2.h"

// Sums the top, bottom and right neighbours of four pixels at once and leaves the serial left
// neighbour to blur_step, which moves left on. left is set once, not per row, because column 511's
// new value is the left neighbour of column 0 below.
void blur_32_sse2(BackBuffer32* back) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour_bytes = _mm_set1_epi32(0x00FFFFFF);
    // The left neighbour of pixel (0, 1) is (511, 0), in a row never written.
    __m128i left = left_of(back->pixels[SCREEN_WIDTH - 1]);
    for (int y = 1; y <= SCREEN_HEIGHT - 2; ++y) {
        std::uint32_t* row = back->pixels + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; x += 4) {
            const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - SCREEN_WIDTH));
            const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + SCREEN_WIDTH));
            // Loaded before the store below, so these are still old values. At x = 508 the fourth
            // pixel is column 0 of the next row, inside the frame even for row 382.
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            // Widened to 16 bits first, as three bytes can add up to 765.
            const __m128i sum_low =
                _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero)),
                              _mm_unpacklo_epi8(right, zero));
            const __m128i sum_high =
                _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero)),
                              _mm_unpackhi_epi8(right, zero));
            const __m128i shown = blur_step(sum_low, sum_high, left);
            // blur_step averages the fourth channel too; the mask zeroes it.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_and_si128(shown, colour_bytes));
        }
    }
}

#endif

// The step the SSE2 forms of the blur share, in 16-bit lanes
// (blur_sse2.cpp, blur_ssse3.cpp): the same arithmetic for the 32-bit and the
// 24-bit frame. Include it only in those files: its functions are the files'
// own, each compiled for its file's instruction set.
//
// With SSE2 a row goes four pixels a step, each pixel's channels in four
// 16-bit lanes, and the serial chain is cut short by unrolling it over the
// step: for the pixels 0 to 3 of a step, with S the sum of a pixel's other
// three neighbours and L the new value left of pixel 0,
//   new_i = floor((S_0 + 4 S_1 + ... + 4^i S_i + L) / 4^(i+1)),
// which the sums reach with no wait from pixel to pixel; the largest,
// 765 x 85 + 255, fits a 16-bit lane. Only the new pixel 3, the next step's L,
// waits for the one before it: an add, a shift and a shuffle per four pixels.
#pragma once

#include <emmintrin.h>

#include <cstdint>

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

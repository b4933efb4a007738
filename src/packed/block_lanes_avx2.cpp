// The block steps eight particles at a time in AVX2, the whole block in one
// step. This file alone is compiled for AVX2 and chosen at run time; each
// lane does the same double or float operation as in SSE2
// (block_lanes_sse2.cpp), and no multiply-add is fused.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_AVX2)

#if !defined(__AVX2__)
#error "block_lanes_avx2.cpp is compiled with -mavx2"
#endif

#include <immintrin.h>

#include <cstdint>

#include "packed/block_steps.h"

namespace {

// Eight floats as two fours of doubles.
struct Doubles {
    __m256d low;
    __m256d high;
};

// Lanes 0 to 3 go to low and 4 to 7 to high. Every float is exactly representable as a double, so
// nothing is rounded here.
inline Doubles widened(__m256 value) {
    return {_mm256_cvtps_pd(_mm256_castps256_ps128(value)), _mm256_cvtps_pd(_mm256_extractf128_ps(value, 1))};
}

// The one rounding to float of a double calculation happens here. The high four go back to lanes 4
// to 7, the order widened took them in, so each particle keeps its lane.
inline __m256 narrowed(__m256d low, __m256d high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

struct Avx2Lanes {
    static constexpr int WIDTH = 8;

    static __m256d constant(double value) { return _mm256_set1_pd(value); }

    // The loads and stores are the unaligned forms, so the arrays need no 32-byte alignment.
    static __m256 load(const float* at) { return _mm256_loadu_ps(at); }
    static __m256i load(const std::int32_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static __m256i load(const std::uint32_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static void store(float* at, __m256 value) { _mm256_storeu_ps(at, value); }
    static void store(std::int32_t* at, __m256i value) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value); }
    static void store(std::uint32_t* at, __m256i value) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value); }

    // Both products and their sum stay in double until narrowed rounds once; rounding the products
    // to float first could change the last bit. The constants b and d serve both halves.
    static __m256 sum_of_products(__m256 a, __m256d b, __m256 c, __m256d d) {
        const Doubles wa = widened(a);
        const Doubles wc = widened(c);
        return narrowed(_mm256_add_pd(_mm256_mul_pd(wa.low, b), _mm256_mul_pd(wc.low, d)),
                        _mm256_add_pd(_mm256_mul_pd(wa.high, b), _mm256_mul_pd(wc.high, d)));
    }
    static __m256 difference_of_products(__m256 a, __m256d b, __m256 c, __m256d d) {
        const Doubles wa = widened(a);
        const Doubles wc = widened(c);
        return narrowed(_mm256_sub_pd(_mm256_mul_pd(wa.low, b), _mm256_mul_pd(wc.low, d)),
                        _mm256_sub_pd(_mm256_mul_pd(wa.high, b), _mm256_mul_pd(wc.high, d)));
    }
    // Computes a * b / c + d in that order, since dividing first could round differently. A zero
    // in c raises no trap by default: the lane becomes an infinity or a NaN, which nearest_int
    // turns into INT32_MIN.
    static __m256 mul_div_add(__m256i a, __m256d b, __m256 c, __m256d d) {
        const Doubles wc = widened(c);
        const __m256d low =
            _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(a)), b), wc.low), d);
        const __m256d high = _mm256_add_pd(
            _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1)), b), wc.high), d);
        return narrowed(low, high);
    }
    static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256i nearest_int(__m256 value) { return _mm256_cvtps_epi32(value); }
    static __m256 to_float(__m256i value) { return _mm256_cvtepi32_ps(value); }

    // A comparison gives a mask per lane, all ones for true and all zeros for false, which both
    // and where rely on.
    static __m256i above(__m256i value, std::int32_t bound) {
        return _mm256_cmpgt_epi32(value, _mm256_set1_epi32(bound));
    }
    // Both ends are inclusive, but the compare is strict, so each bound moves out by one: 1 to 510
    // is tested as value > 0 and 511 > value. So low must not be INT32_MIN, nor high INT32_MAX.
    static __m256i within(__m256i value, std::int32_t low, std::int32_t high) {
        return _mm256_and_si256(_mm256_cmpgt_epi32(value, _mm256_set1_epi32(low - 1)),
                                _mm256_cmpgt_epi32(_mm256_set1_epi32(high + 1), value));
    }
    static __m256i both(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
    // The blend takes its second operand where the mask is set, hence b before a. It chooses byte
    // by byte, so a mask must be uniform across its lane.
    static __m256i where(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }
    static __m256i where(__m256i mask, __m256i a, std::int32_t b) { return where(mask, a, _mm256_set1_epi32(b)); }
    static __m256i pixel_index(__m256i y, __m256i x) { return _mm256_add_epi32(_mm256_slli_epi32(y, 9), x); }
    static __m256i column_of(__m256i index) { return _mm256_and_si256(index, _mm256_set1_epi32(SCREEN_WIDTH - 1)); }

    // A channel at 0 stays 0: the subtraction saturates per byte.
    static __m256i faded(__m256i colour) { return _mm256_subs_epu8(colour, _mm256_set1_epi32(0x00010101)); }
    static __m256i aged(__m256i life) { return _mm256_sub_epi32(life, _mm256_set1_epi32(1)); }
    // Bit i stands for lane i, set when its life is below 1. Lives of 0 in lanes 0 and 3 alone
    // give 9.
    static unsigned run_out(__m256i life) {
        return static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(1), life))));
    }
};

}  // namespace

void turn_and_land_run_avx2(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    block_steps::turn_and_land_run<Avx2Lanes>(blocks, count, turn, landings);
}

#endif

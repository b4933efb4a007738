// The block steps four particles at a time in SSE2.
//
// Where the float rule computes in double precision and stores a 32-bit
// float, each lane does the same double operation (cvtps2pd, mulpd, addpd,
// subpd, divpd) and rounds it to a float (cvtpd2ps). Where it adds two floats
// in double precision and rounds, a lane adds them as floats (addps): a
// double holds more than twice a float's precision, so the double sum
// rounded to a float is the correctly rounded float sum, to the bit.
// round_to_int is cvtps2dq under the default rounding mode, to nearest with
// ties to even, which also gives INT32_MIN for a value outside the int32
// range and for a NaN, as round_to_int does.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_SSE2)

#include <emmintrin.h>

#include <cstdint>

#include "packed/block_steps.h"

namespace {

// Four floats as two pairs of doubles.
struct Doubles {
    __m128d low;
    __m128d high;
};

inline Doubles widened(__m128 value) {
    return {_mm_cvtps_pd(value), _mm_cvtps_pd(_mm_movehl_ps(value, value))};
}

inline __m128 narrowed(__m128d low, __m128d high) {
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

struct Sse2Lanes {
    static constexpr int WIDTH = 4;

    static __m128d constant(double value) { return _mm_set1_pd(value); }

    static __m128 load(const float* at) { return _mm_loadu_ps(at); }
    static __m128i load(const std::int32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static __m128i load(const std::uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void store(float* at, __m128 value) { _mm_storeu_ps(at, value); }
    static void store(std::int32_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }
    static void store(std::uint32_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

    static __m128 sum_of_products(__m128 a, __m128d b, __m128 c, __m128d d) {
        const Doubles wa = widened(a);
        const Doubles wc = widened(c);
        return narrowed(_mm_add_pd(_mm_mul_pd(wa.low, b), _mm_mul_pd(wc.low, d)),
                        _mm_add_pd(_mm_mul_pd(wa.high, b), _mm_mul_pd(wc.high, d)));
    }
    static __m128 difference_of_products(__m128 a, __m128d b, __m128 c, __m128d d) {
        const Doubles wa = widened(a);
        const Doubles wc = widened(c);
        return narrowed(_mm_sub_pd(_mm_mul_pd(wa.low, b), _mm_mul_pd(wc.low, d)),
                        _mm_sub_pd(_mm_mul_pd(wa.high, b), _mm_mul_pd(wc.high, d)));
    }
    static __m128 mul_div_add(__m128i a, __m128d b, __m128 c, __m128d d) {
        const Doubles wc = widened(c);
        const __m128d low = _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), b), wc.low), d);
        const __m128d high =
            _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(a, 0xEE)), b), wc.high), d);
        return narrowed(low, high);
    }
    static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    static __m128i nearest_int(__m128 value) { return _mm_cvtps_epi32(value); }
    static __m128 to_float(__m128i value) { return _mm_cvtepi32_ps(value); }

    static __m128i above(__m128i value, std::int32_t bound) { return _mm_cmpgt_epi32(value, _mm_set1_epi32(bound)); }
    static __m128i within(__m128i value, std::int32_t low, std::int32_t high) {
        return _mm_and_si128(_mm_cmpgt_epi32(value, _mm_set1_epi32(low - 1)),
                             _mm_cmplt_epi32(value, _mm_set1_epi32(high + 1)));
    }
    static __m128i both(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
    static __m128i where(__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static __m128i where(__m128i mask, __m128i a, std::int32_t b) { return where(mask, a, _mm_set1_epi32(b)); }
    static __m128i pixel_index(__m128i y, __m128i x) { return _mm_add_epi32(_mm_slli_epi32(y, 9), x); }
    static __m128i column_of(__m128i index) { return _mm_and_si128(index, _mm_set1_epi32(SCREEN_WIDTH - 1)); }

    // A channel at 0 stays 0: the subtraction saturates per byte.
    static __m128i faded(__m128i colour) { return _mm_subs_epu8(colour, _mm_set1_epi32(0x00010101)); }
    static __m128i aged(__m128i life) { return _mm_sub_epi32(life, _mm_set1_epi32(1)); }
    static unsigned run_out(__m128i life) {
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(life, _mm_set1_epi32(1)))));
    }
};

}  // namespace

void turn_and_land_run_sse2(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    block_steps::turn_and_land_run<Sse2Lanes>(blocks, count, turn, landings);
}

#endif

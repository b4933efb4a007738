// The scalers' steps eight pixels a step in AVX2. This file alone is compiled
// for AVX2 and chosen at run time.
//
// The screen is written with streaming stores, which fill whole cache lines
// without reading them first and leave the caches alone: the screen goes to
// the X server after each frame, so it is memory the saver never reads.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_AVX2)

#if !defined(__AVX2__)
#error "scaler_lanes_avx2.cpp is compiled with -mavx2"
#endif

#include <immintrin.h>

#include "platform/scale/scaler_lanes.h"
#include "platform/scale/scaler_steps.h"

namespace {

struct Avx2Lanes {
    static constexpr int WIDTH = 8;
    static constexpr int SCREEN_ALIGNMENT = 32;
    using Pixels = __m256i;
    // Each pixel's share of the first of the two it mixes, times 128, a
    // channel to a 16-bit lane as the mix widens them: the low half's lanes
    // hold pixels 0, 1, 4 and 5, the high half's 2, 3, 6 and 7 (unpacking
    // works within 128-bit halves).
    struct Mix {
        __m256i low;
        __m256i high;
    };

    static Pixels load(const std::uint32_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static void store(std::uint32_t* at, Pixels pixels) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels); }
    static void store_screen(std::uint32_t* at, Pixels pixels) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(at), pixels);
    }

    // b + (a - b) * share_a / 256, rounded as the products round, in one
    // rounding multiply a channel (scaler_steps.h); packing brings the
    // pixels' order back.
    static Pixels mix(Pixels a, Pixels b, const Mix& m) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i b_low = _mm256_unpacklo_epi8(b, zero);
        const __m256i b_high = _mm256_unpackhi_epi8(b, zero);
        const __m256i low =
            _mm256_add_epi16(b_low, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(a, zero), b_low), m.low));
        const __m256i high = _mm256_add_epi16(
            b_high, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(a, zero), b_high), m.high));
        return _mm256_packus_epi16(low, high);
    }
    static Mix mix_of(int w) {
        const __m256i all = _mm256_set1_epi16(static_cast<short>((256 - w) * 128));
        return {all, all};
    }
    // The plan's table for eight-pixel lanes holds them in this order.
    static Mix column_mix(const ScalePlan& plan, int x) {
        const __m256i* at = reinterpret_cast<const __m256i*>(plan.rounding_shares.data() + 4 * x);
        return {_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)};
    }
    static Pixels shift_right(Pixels pixels, int bits) { return _mm256_srli_epi32(pixels, bits); }
    static Pixels keep(Pixels pixels, std::uint32_t mask) {
        return _mm256_and_si256(pixels, _mm256_set1_epi32(static_cast<int>(mask)));
    }
    static Pixels either(Pixels a, Pixels b) { return _mm256_or_si256(a, b); }
    // Packing works within 128-bit halves: each half's four pixels, packed,
    // are gathered into the low half.
    static __m128i narrow_16(Pixels pixels) {
        const __m256i packed = _mm256_packus_epi32(pixels, pixels);
        return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
    }
    static void store_screen_16(std::uint16_t* at, __m128i eight) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), eight);
    }
};

// Four 3-byte pixels a shuffle, never reading past the row; the last ones
// one at a time.
void widen_24_avx2(const unsigned char* row, std::uint32_t* wide) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; 3 * x + 16 <= 3 * SCREEN_WIDTH; x += 4) {
        const __m128i twelve = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + x), _mm_shuffle_epi8(twelve, spread));
    }
    for (; x < SCREEN_WIDTH; ++x) {
        wide[x] = scaler_steps::widened_24(row + 3 * x);
    }
}

// Each column beside its mix with the next, as mix_columns mixes them: the
// paired row sharp's groups are picked from.
void pair_columns_avx2(const ScalePlan& plan, const std::uint32_t* source, std::uint32_t* paired) {
    int x = 0;
    for (; x + 9 <= SCREEN_WIDTH; x += 8) {
        const __m256i here = Avx2Lanes::load(source + x);
        const __m256i mixed = Avx2Lanes::mix(here, Avx2Lanes::load(source + x + 1), Avx2Lanes::column_mix(plan, x));
        // Unpacking works within 128-bit halves: columns 0, 1 | 4, 5, then
        // 2, 3 | 6, 7, each beside its mix; the halves put them in order.
        const __m256i low = _mm256_unpacklo_epi32(here, mixed);
        const __m256i high = _mm256_unpackhi_epi32(here, mixed);
        Avx2Lanes::store(paired + 2 * x, _mm256_permute2x128_si256(low, high, 0x20));
        Avx2Lanes::store(paired + 2 * x + 8, _mm256_permute2x128_si256(low, high, 0x31));
    }
    for (; x < SCREEN_WIDTH; ++x) {
        const std::uint32_t next = source[x + 1 < SCREEN_WIDTH ? x + 1 : x];
        paired[2 * x] = source[x];
        paired[2 * x + 1] =
            scaler_steps::mix_pixel(source[x], next, plan.share_of_next[4 * static_cast<std::size_t>(x)]);
    }
}

// Each group of eight screen pixels from the eight entries of the row from
// its base, picked by the plan.
void widen_groups_avx2(const ScalePlan& plan, const std::uint32_t* row, std::uint32_t* out) {
    const int groups = static_cast<int>(plan.group_base.size());
    const __m256i* pick = reinterpret_cast<const __m256i*>(plan.group_pick.data());
    for (int g = 0; g < groups; ++g) {
        const __m256i eight =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + plan.group_base[static_cast<std::size_t>(g)]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g),
                            _mm256_permutevar8x32_epi32(eight, _mm256_loadu_si256(pick + g)));
    }
}

template <typename F>
void widen_groups_onto_avx2(const ScalePlan& plan, const std::uint32_t* row, std::uint32_t* out,
                            const std::uint32_t* above, int w, void* edge_row, void* pure_row) {
    using Out = typename F::Out;
    Out* edge = static_cast<Out*>(edge_row);
    Out* pure = static_cast<Out*>(pure_row);
    const Avx2Lanes::Mix by_weight = Avx2Lanes::mix_of(w);
    const int whole = plan.width / 8;
    const int groups = static_cast<int>(plan.group_base.size());
    const __m256i* pick = reinterpret_cast<const __m256i*>(plan.group_pick.data());
    for (int g = 0; g < groups; ++g) {
        const __m256i eight = _mm256_permutevar8x32_epi32(
            Avx2Lanes::load(row + plan.group_base[static_cast<std::size_t>(g)]), _mm256_loadu_si256(pick + g));
        Avx2Lanes::store(out + 8 * g, eight);
        if (g == whole) {
            break;
        }
        if (pure != nullptr) {
            F::template put<Avx2Lanes>(pure + 8 * g, eight);
        }
        if (edge != nullptr) {
            F::template put<Avx2Lanes>(edge + 8 * g, Avx2Lanes::mix(Avx2Lanes::load(above + 8 * g), eight, by_weight));
        }
    }
    // The last group past the whole ones reaches past the row's end.
    for (int i = 8 * whole; i < plan.width; ++i) {
        if (pure != nullptr) {
            pure[i] = F::one(out[i]);
        }
        if (edge != nullptr) {
            edge[i] = F::one(scaler_steps::mix_pixel(above[i], out[i], static_cast<std::uint32_t>(w)));
        }
    }
}

// The streaming stores are seen by others only after a fence.
void finish_avx2() {
    _mm_sfence();
}

}  // namespace

void fill_scaler_lanes_avx2(ScalerLanes* lanes) {
    lanes->widen_24 = widen_24_avx2;
    lanes->mix_columns = scaler_steps::mix_columns<Avx2Lanes>;
    lanes->pair_columns = pair_columns_avx2;
    lanes->widen_groups = widen_groups_avx2;
    lanes->widen_groups_onto[SCREEN_XRGB8888] = widen_groups_onto_avx2<scaler_steps::Xrgb8888>;
    lanes->widen_groups_onto[SCREEN_RGB565] = widen_groups_onto_avx2<scaler_steps::Rgb565>;
    lanes->widen_groups_onto[SCREEN_XRGB1555] = widen_groups_onto_avx2<scaler_steps::Xrgb1555>;
    scaler_steps::fill_screen_steps<Avx2Lanes>(lanes);
    lanes->finish = finish_avx2;
}

#endif

// The scalers' steps four pixels a step in SSE2.
#include "lanes/lane_level.h"

#if defined(ASHFLY_LANES_SSE2)

#include <emmintrin.h>

#include "platform/scale/scaler_lanes.h"
#include "platform/scale/scaler_steps.h"

namespace {

// Handles four pixels a step for the mixing, run-filling and screen-storing entries of the table.
// A mix widens bytes to 16-bit channels, multiplies them by their shares, adds, rounds, shifts
// down and packs back to bytes. The fill function at the end replaces only those entries, so the
// portable fill must run first to set the others.
struct Sse2Lanes {
    static constexpr int WIDTH = 4;
    static constexpr int SCREEN_ALIGNMENT = 1;
    using Pixels = __m128i;
    // Pixels 0 and 1, then 2 and 3, a channel to a 16-bit lane.
    struct Channels {
        __m128i low;
        __m128i high;
    };
    using Shares = Channels;

    static Pixels load(const std::uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void store(std::uint32_t* at, Pixels pixels) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), pixels); }
    static void store_screen(std::uint32_t* at, Pixels pixels) { store(at, pixels); }

    static Channels widen(Pixels pixels) {
        return {_mm_unpacklo_epi8(pixels, _mm_setzero_si128()), _mm_unpackhi_epi8(pixels, _mm_setzero_si128())};
    }
    // Packing saturates signed values to 0..255; after down_8 no channel is above 255, so each
    // passes unchanged and in its old place.
    static Pixels narrow(Channels c) { return _mm_packus_epi16(c.low, c.high); }
    static Channels add(Channels a, Channels b) { return {_mm_add_epi16(a.low, b.low), _mm_add_epi16(a.high, b.high)}; }
    static Channels scale(Channels c, Shares s) {
        return {_mm_mullo_epi16(c.low, s.low), _mm_mullo_epi16(c.high, s.high)};
    }
    static Channels half() { return {_mm_set1_epi16(128), _mm_set1_epi16(128)}; }
    // The shift must be the logical one: a white channel reaches 255 * 256 + 128 = 65408, whose
    // top bit is set, and a signed shift would make it negative and pack it to 0.
    static Channels down_8(Channels c) { return {_mm_srli_epi16(c.low, 8), _mm_srli_epi16(c.high, 8)}; }
    using Mix = scaler_steps::ProductMix<Sse2Lanes>;
    static Pixels mix(Pixels a, Pixels b, const Mix& m) { return scaler_steps::mix_by_products<Sse2Lanes>(a, b, m); }
    static Shares share(int w) {
        const __m128i all = _mm_set1_epi16(static_cast<short>(w));
        return {all, all};
    }
    static Mix mix_of(int w) { return {share(256 - w), share(w)}; }
    static Shares column_shares(const std::vector<std::uint16_t>& shares, int x) {
        // Four columns have 16 shares of 16 bits, which fill two registers: columns x and x + 1,
        // then x + 2 and x + 3, matching the halves of widen.
        const __m128i* at = reinterpret_cast<const __m128i*>(shares.data() + 4 * x);
        return {_mm_loadu_si128(at), _mm_loadu_si128(at + 1)};
    }
    static Mix column_mix(const ScalePlan& plan, int x) {
        return {column_shares(plan.share_of_this, x), column_shares(plan.share_of_next, x)};
    }
    static Pixels shift_right(Pixels pixels, int bits) { return _mm_srli_epi32(pixels, bits); }
    static Pixels keep(Pixels pixels, std::uint32_t mask) {
        return _mm_and_si128(pixels, _mm_set1_epi32(static_cast<int>(mask)));
    }
    static Pixels either(Pixels a, Pixels b) { return _mm_or_si128(a, b); }
    // SSE2 packs with signed saturation: the pixels are made signed 16-bit
    // numbers first, so that they pack as they are.
    static __m128i narrow_16(Pixels pixels) {
        // For example 0xF800 becomes -2048 and packs to 0xF800 again, where 63488 would be clamped
        // to 0x7FFF.
        const __m128i as_signed = _mm_srai_epi32(_mm_slli_epi32(pixels, 16), 16);
        return _mm_packs_epi32(as_signed, as_signed);
    }
    static void store_screen_16(std::uint16_t* at, __m128i four) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), four);
    }
    // One store is the common case, for scales below 4.
    static void fill_run(std::uint32_t* out, std::uint32_t pixel, int count) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        // Stored even when count is 0, so up to four pixels past the run are written; a count of 5
        // writes eight. The spans to the right, or the row's slack, take the excess.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
        for (int i = 4; i < count; i += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
        }
    }
};

}  // namespace

void fill_scaler_lanes_sse2(ScalerLanes* lanes) {
    lanes->mix_columns = scaler_steps::mix_columns<Sse2Lanes>;
    lanes->widen_spans = scaler_steps::widen_spans<Sse2Lanes>;
    scaler_steps::fill_screen_steps<Sse2Lanes>(lanes);
}

#endif

#include "raster/packed_pass.h"

#include "particles/float_rule.h"
#include "raster/plot.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ASHFLY_AVX2_PATH 1
#endif

// The arithmetic is the record walks' own, lane by lane. Where they compute
// in double precision and store a 32-bit float, each lane does the same double
// operation (cvtps2pd, mulpd, addpd, subpd, divpd) and rounds it to a float
// (cvtpd2ps). Where they add two floats in double precision and round, a lane
// adds them as floats (addps): a double holds more than twice a float's
// precision, so the double sum rounded to a float is the correctly rounded
// float sum, to the bit. round_to_int is cvtps2dq under the default rounding
// mode, to nearest with ties to even, which also gives INT32_MIN for a value
// outside the int32 range and for a NaN, as round_to_int does.

namespace {

// The six sines and cosines of the turn, once per walk, as rotate_system
// takes them.
struct Turn {
    double sx, cx;
    double sy, cy;
    double sz, cz;
};

Turn turn_of(RotationAngles angles) {
    return {sine_rounded(angles.x_angle),   cosine_rounded(angles.x_angle), sine_rounded(angles.y_angle),
            cosine_rounded(angles.y_angle), sine_rounded(angles.z_angle),   cosine_rounded(angles.z_angle)};
}

// Where each particle of a block lands: the flat index of its pixel, or -1
// when it is not drawn (a world z of 0 or less, or a pixel outside the
// interior), and its depth.
struct Landing {
    std::int32_t index[PACKED_LANES];
    std::int32_t z[PACKED_LANES];
    // The colour drawn, before the update fades it, and a bit per lane whose
    // life the update ran out.
    std::uint32_t colour[PACKED_LANES];
    unsigned due;
};

#if defined(__SSE2__)
unsigned move_block_sse2(ParticleBlock& block);
#endif
unsigned move_block_portable(ParticleBlock& block);

// Each projection also does the block's update that comes after its drawing:
// the landing keeps what the drawing and the respawns need from before it.
inline void keep_colour(const ParticleBlock& block, Landing& landing) {
    for (int i = 0; i < PACKED_LANES; ++i) {
        landing.colour[i] = block.colour[i];
    }
}

#if defined(__SSE2__)

// Four floats as two pairs of doubles, and back.
struct Doubles {
    __m128d low;
    __m128d high;
};

inline Doubles widened(__m128 value) {
    return {_mm_cvtps_pd(value), _mm_cvtps_pd(_mm_movehl_ps(value, value))};
}

inline __m128 narrowed(Doubles value) {
    return _mm_movelh_ps(_mm_cvtpd_ps(value.low), _mm_cvtpd_ps(value.high));
}

inline Doubles operator*(Doubles a, __m128d b) {
    return {_mm_mul_pd(a.low, b), _mm_mul_pd(a.high, b)};
}

inline Doubles operator+(Doubles a, Doubles b) {
    return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)};
}

inline Doubles operator-(Doubles a, Doubles b) {
    return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)};
}

// A double result that the scalar code stores as a float and reads again.
inline Doubles as_stored(Doubles value) {
    return widened(narrowed(value));
}

// round_to_int(float(coordinate * 250 / zf + centre)), four lanes.
inline __m128i project(__m128i coordinate, Doubles zf, __m128d centre) {
    const __m128d focal = _mm_set1_pd(FOCAL_LENGTH);
    const __m128d low = _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(coordinate), focal), zf.low), centre);
    const __m128d high = _mm_add_pd(
        _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(coordinate, 0xEE)), focal), zf.high), centre);
    return _mm_cvtps_epi32(narrowed({low, high}));
}

// lo <= value <= hi, per lane.
inline __m128i within(__m128i value, int lo, int hi) {
    return _mm_and_si128(_mm_cmpgt_epi32(value, _mm_set1_epi32(lo - 1)),
                         _mm_cmplt_epi32(value, _mm_set1_epi32(hi + 1)));
}

// rotate_system's turn of the block, into rotated, four particles at a time.
void turn_sse2(ParticleBlock& block, const Turn& turn) {
    const __m128d sx = _mm_set1_pd(turn.sx);
    const __m128d cx = _mm_set1_pd(turn.cx);
    const __m128d sy = _mm_set1_pd(turn.sy);
    const __m128d cy = _mm_set1_pd(turn.cy);
    const __m128d sz = _mm_set1_pd(turn.sz);
    const __m128d cz = _mm_set1_pd(turn.cz);
    for (int i = 0; i < PACKED_LANES; i += 4) {
        const Doubles x = widened(_mm_loadu_ps(block.local_x + i));
        const Doubles y = widened(_mm_loadu_ps(block.local_y + i));
        const Doubles z = widened(_mm_loadu_ps(block.local_z + i));
        const Doubles x1 = as_stored(x * cz + y * sz);
        const Doubles y1 = as_stored(y * cz - x * sz);
        const Doubles z2 = as_stored(z * cx + y1 * sx);
        const __m128 y2 = narrowed(y1 * cx - z * sx);
        const __m128 x3 = narrowed(x1 * cy - z2 * sy);
        const __m128 z3 = narrowed(x1 * sy + z2 * cy);
        _mm_storeu_ps(block.rotated_x + i, x3);
        _mm_storeu_ps(block.rotated_y + i, y2);
        _mm_storeu_ps(block.rotated_z + i, z3);
    }
}

// The projection of drift + rotated, four particles at a time, and the
// block's update.
void land_sse2(ParticleBlock& block, Landing& landing) {
    const __m128d centre_x = _mm_set1_pd(SCREEN_WIDTH / 2);
    const __m128d centre_y = _mm_set1_pd(SCREEN_HEIGHT / 2);
    for (int i = 0; i < PACKED_LANES; i += 4) {
        const __m128 x3 = _mm_loadu_ps(block.rotated_x + i);
        const __m128 y2 = _mm_loadu_ps(block.rotated_y + i);
        const __m128 z3 = _mm_loadu_ps(block.rotated_z + i);
        const __m128i world_x = _mm_cvtps_epi32(_mm_add_ps(_mm_loadu_ps(block.drift_x + i), x3));
        const __m128i world_y = _mm_cvtps_epi32(_mm_add_ps(_mm_loadu_ps(block.drift_y + i), y2));
        const __m128i world_z = _mm_cvtps_epi32(_mm_add_ps(_mm_loadu_ps(block.drift_z + i), z3));
        // Lanes with a world z of 0 or less divide by 0 or less here; their
        // results are never used, and no floating-point exception traps.
        const Doubles zf = widened(_mm_cvtepi32_ps(world_z));
        const __m128i screen_y = project(world_y, zf, centre_y);
        const __m128i screen_x = project(world_x, zf, centre_x);
        const __m128i drawn =
            _mm_and_si128(_mm_cmpgt_epi32(world_z, _mm_setzero_si128()),
                          _mm_and_si128(within(screen_x, 1, SCREEN_WIDTH - 2), within(screen_y, 1, SCREEN_HEIGHT - 2)));
        const __m128i index = _mm_add_epi32(_mm_slli_epi32(screen_y, 9), screen_x);
        static_assert(SCREEN_WIDTH == 1 << 9, "a row is 512 pixels");
        _mm_storeu_si128(reinterpret_cast<__m128i*>(landing.index + i),
                         _mm_or_si128(_mm_and_si128(drawn, index), _mm_andnot_si128(drawn, _mm_set1_epi32(-1))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(landing.z + i), world_z);
    }
    keep_colour(block, landing);
    landing.due = move_block_sse2(block);
}

// update_system's move, fade and ageing of the block, four particles at a
// time; returns a bit per lane whose life has run out.
unsigned move_block_sse2(ParticleBlock& block) {
    const __m128i fade = _mm_set1_epi32(0x00010101);
    const __m128i one = _mm_set1_epi32(1);
    unsigned due = 0;
    for (int i = 0; i < PACKED_LANES; i += 4) {
        _mm_storeu_ps(block.drift_x + i,
                      _mm_add_ps(_mm_loadu_ps(block.drift_x + i), _mm_loadu_ps(block.velocity_x + i)));
        _mm_storeu_ps(block.drift_y + i,
                      _mm_add_ps(_mm_loadu_ps(block.drift_y + i), _mm_loadu_ps(block.velocity_y + i)));
        _mm_storeu_ps(block.drift_z + i,
                      _mm_add_ps(_mm_loadu_ps(block.drift_z + i), _mm_loadu_ps(block.velocity_z + i)));
        __m128i* colour = reinterpret_cast<__m128i*>(block.colour + i);
        // A channel at 0 stays 0: the subtraction saturates per byte.
        _mm_storeu_si128(colour, _mm_subs_epu8(_mm_loadu_si128(colour), fade));
        __m128i* life = reinterpret_cast<__m128i*>(block.life + i);
        const __m128i aged = _mm_sub_epi32(_mm_loadu_si128(life), one);
        _mm_storeu_si128(life, aged);
        due |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(aged, one)))) << i;
    }
    return due;
}

#endif

// The portable lanes, one particle at a time by the float rule: the path of
// every build without SSE2, and the measure the vector paths are held to.
void turn_and_land_portable(ParticleBlock& block, const Turn& turn, Landing& landing) {
    for (int i = 0; i < PACKED_LANES; ++i) {
        const float x = block.local_x[i];
        const float y = block.local_y[i];
        const float z = block.local_z[i];
        const float x1 = sum_of_products_rounded(x, turn.cz, y, turn.sz);
        const float y1 = difference_of_products_rounded(y, turn.cz, x, turn.sz);
        const float z2 = sum_of_products_rounded(z, turn.cx, y1, turn.sx);
        const float y2 = difference_of_products_rounded(y1, turn.cx, z, turn.sx);
        const float x3 = difference_of_products_rounded(x1, turn.cy, z2, turn.sy);
        const float z3 = sum_of_products_rounded(x1, turn.sy, z2, turn.cy);
        block.rotated_x[i] = x3;
        block.rotated_y[i] = y2;
        block.rotated_z[i] = z3;
        const std::int32_t world_x = round_to_int(block.drift_x[i] + x3);
        const std::int32_t world_y = round_to_int(block.drift_y[i] + y2);
        const std::int32_t world_z = round_to_int(block.drift_z[i] + z3);
        landing.z[i] = world_z;
        landing.index[i] = -1;
        if (world_z > 0) {
            const float zf = static_cast<float>(world_z);
            constexpr double focal = FOCAL_LENGTH;
            const std::int32_t screen_y = round_to_int(mul_div_add_rounded(world_y, focal, zf, SCREEN_HEIGHT / 2));
            const std::int32_t screen_x = round_to_int(mul_div_add_rounded(world_x, focal, zf, SCREEN_WIDTH / 2));
            if (in_interior(screen_x, screen_y)) {
                landing.index[i] = screen_y * SCREEN_WIDTH + screen_x;
            }
        }
    }
    keep_colour(block, landing);
    landing.due = move_block_portable(block);
}

std::uint32_t faded(std::uint32_t colour) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = colour >> shift & 0xFFu;
        result |= (channel != 0 ? channel - 1 : 0) << shift;
    }
    return result;
}

unsigned move_block_portable(ParticleBlock& block) {
    unsigned due = 0;
    for (int i = 0; i < PACKED_LANES; ++i) {
        block.drift_x[i] = add_rounded(block.drift_x[i], block.velocity_x[i]);
        block.drift_y[i] = add_rounded(block.drift_y[i], block.velocity_y[i]);
        block.drift_z[i] = add_rounded(block.drift_z[i], block.velocity_z[i]);
        block.colour[i] = faded(block.colour[i]);
        // Padding lanes age for ever; wrapping, as the vector lanes do.
        block.life[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(block.life[i]) - 1u);
        due |= (block.life[i] <= 0 ? 1u : 0u) << i;
    }
    return due;
}

#if defined(ASHFLY_AVX2_PATH)

// The same lanes eight at a time where the processor has AVX2, chosen at run
// time: the build itself assumes no more than SSE2. Each lane is still the
// same double or float operation, and no multiply-add is fused.
#define ASHFLY_AVX2 __attribute__((target("avx2")))

struct Doubles8 {
    __m256d low;
    __m256d high;
};

ASHFLY_AVX2 inline Doubles8 widened8(__m256 value) {
    return {_mm256_cvtps_pd(_mm256_castps256_ps128(value)), _mm256_cvtps_pd(_mm256_extractf128_ps(value, 1))};
}

ASHFLY_AVX2 inline __m256 narrowed8(Doubles8 value) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(value.low)), _mm256_cvtpd_ps(value.high), 1);
}

ASHFLY_AVX2 inline Doubles8 as_stored8(Doubles8 value) {
    return {_mm256_cvtps_pd(_mm256_cvtpd_ps(value.low)), _mm256_cvtps_pd(_mm256_cvtpd_ps(value.high))};
}

ASHFLY_AVX2 inline Doubles8 sum_of_products8(Doubles8 a, __m256d b, Doubles8 c, __m256d d) {
    return {_mm256_add_pd(_mm256_mul_pd(a.low, b), _mm256_mul_pd(c.low, d)),
            _mm256_add_pd(_mm256_mul_pd(a.high, b), _mm256_mul_pd(c.high, d))};
}

ASHFLY_AVX2 inline Doubles8 difference_of_products8(Doubles8 a, __m256d b, Doubles8 c, __m256d d) {
    return {_mm256_sub_pd(_mm256_mul_pd(a.low, b), _mm256_mul_pd(c.low, d)),
            _mm256_sub_pd(_mm256_mul_pd(a.high, b), _mm256_mul_pd(c.high, d))};
}

ASHFLY_AVX2 inline __m256i project8(__m256i coordinate, Doubles8 zf, __m256d centre) {
    const __m256d focal = _mm256_set1_pd(FOCAL_LENGTH);
    const __m256d low = _mm256_add_pd(
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(coordinate)), focal), zf.low), centre);
    const __m256d high = _mm256_add_pd(
        _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(coordinate, 1)), focal), zf.high),
        centre);
    return _mm256_cvtps_epi32(narrowed8({low, high}));
}

ASHFLY_AVX2 inline __m256i within8(__m256i value, int lo, int hi) {
    return _mm256_and_si256(_mm256_cmpgt_epi32(value, _mm256_set1_epi32(lo - 1)),
                            _mm256_cmpgt_epi32(_mm256_set1_epi32(hi + 1), value));
}

ASHFLY_AVX2 inline unsigned move_block_avx2(ParticleBlock& block);

ASHFLY_AVX2 inline void turn_avx2(ParticleBlock& block, const Turn& turn) {
    const __m256d sx = _mm256_set1_pd(turn.sx);
    const __m256d cx = _mm256_set1_pd(turn.cx);
    const __m256d sy = _mm256_set1_pd(turn.sy);
    const __m256d cy = _mm256_set1_pd(turn.cy);
    const __m256d sz = _mm256_set1_pd(turn.sz);
    const __m256d cz = _mm256_set1_pd(turn.cz);
    const Doubles8 x = widened8(_mm256_loadu_ps(block.local_x));
    const Doubles8 y = widened8(_mm256_loadu_ps(block.local_y));
    const Doubles8 z = widened8(_mm256_loadu_ps(block.local_z));
    const Doubles8 x1 = as_stored8(sum_of_products8(x, cz, y, sz));
    const Doubles8 y1 = as_stored8(difference_of_products8(y, cz, x, sz));
    const Doubles8 z2 = as_stored8(sum_of_products8(z, cx, y1, sx));
    const __m256 y2 = narrowed8(difference_of_products8(y1, cx, z, sx));
    const __m256 x3 = narrowed8(difference_of_products8(x1, cy, z2, sy));
    const __m256 z3 = narrowed8(sum_of_products8(x1, sy, z2, cy));
    _mm256_storeu_ps(block.rotated_x, x3);
    _mm256_storeu_ps(block.rotated_y, y2);
    _mm256_storeu_ps(block.rotated_z, z3);
}

ASHFLY_AVX2 inline void land_avx2(ParticleBlock& block, Landing& landing) {
    const __m256 x3 = _mm256_loadu_ps(block.rotated_x);
    const __m256 y2 = _mm256_loadu_ps(block.rotated_y);
    const __m256 z3 = _mm256_loadu_ps(block.rotated_z);
    const __m256i world_x = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_loadu_ps(block.drift_x), x3));
    const __m256i world_y = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_loadu_ps(block.drift_y), y2));
    const __m256i world_z = _mm256_cvtps_epi32(_mm256_add_ps(_mm256_loadu_ps(block.drift_z), z3));
    const Doubles8 zf = widened8(_mm256_cvtepi32_ps(world_z));
    const __m256i screen_y = project8(world_y, zf, _mm256_set1_pd(SCREEN_HEIGHT / 2));
    const __m256i screen_x = project8(world_x, zf, _mm256_set1_pd(SCREEN_WIDTH / 2));
    const __m256i drawn = _mm256_and_si256(
        _mm256_cmpgt_epi32(world_z, _mm256_setzero_si256()),
        _mm256_and_si256(within8(screen_x, 1, SCREEN_WIDTH - 2), within8(screen_y, 1, SCREEN_HEIGHT - 2)));
    const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(screen_y, 9), screen_x);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(landing.index),
                        _mm256_or_si256(index, _mm256_xor_si256(drawn, _mm256_set1_epi32(-1))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(landing.z), world_z);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(landing.colour),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.colour)));
    landing.due = move_block_avx2(block);
}

ASHFLY_AVX2 inline unsigned move_block_avx2(ParticleBlock& block) {
    _mm256_storeu_ps(block.drift_x, _mm256_add_ps(_mm256_loadu_ps(block.drift_x), _mm256_loadu_ps(block.velocity_x)));
    _mm256_storeu_ps(block.drift_y, _mm256_add_ps(_mm256_loadu_ps(block.drift_y), _mm256_loadu_ps(block.velocity_y)));
    _mm256_storeu_ps(block.drift_z, _mm256_add_ps(_mm256_loadu_ps(block.drift_z), _mm256_loadu_ps(block.velocity_z)));
    __m256i* colour = reinterpret_cast<__m256i*>(block.colour);
    _mm256_storeu_si256(colour, _mm256_subs_epu8(_mm256_loadu_si256(colour), _mm256_set1_epi32(0x00010101)));
    __m256i* life = reinterpret_cast<__m256i*>(block.life);
    const __m256i aged = _mm256_sub_epi32(_mm256_loadu_si256(life), _mm256_set1_epi32(1));
    _mm256_storeu_si256(life, aged);
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(1), aged))));
}

ASHFLY_AVX2 void turn_and_land_run_avx2(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    for (int b = 0; b < count; ++b) {
        turn_avx2(blocks[b], turn);
    }
    for (int b = 0; b < count; ++b) {
        land_avx2(blocks[b], landings[b]);
    }
}

#endif

PackedPath best_path() {
#if defined(ASHFLY_AVX2_PATH)
    // Chosen during static initialisation, so the feature bits may not be
    // read yet.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return PACKED_PATH_AVX2;
    }
#endif
#if defined(__SSE2__)
    return PACKED_PATH_SSE2;
#else
    return PACKED_PATH_PORTABLE;
#endif
}

PackedPath chosen_path = best_path();

// On the vector paths a run's blocks are all turned, then all projected and
// moved: a block's turn and projection are one long chain of dependent
// operations, and two loops of half the chain each let the processor overlap
// more blocks (both systems' walks: 119 against 129 us in AVX2, 141 against
// 158 in SSE2, medians of nine and seven runs).
void turn_and_land_run(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    switch (chosen_path) {
#if defined(ASHFLY_AVX2_PATH)
    case PACKED_PATH_AVX2:
        turn_and_land_run_avx2(blocks, count, turn, landings);
        return;
#endif
#if defined(__SSE2__)
    case PACKED_PATH_SSE2:
        for (int b = 0; b < count; ++b) {
            turn_sse2(blocks[b], turn);
        }
        for (int b = 0; b < count; ++b) {
            land_sse2(blocks[b], landings[b]);
        }
        return;
#endif
    default:
        for (int b = 0; b < count; ++b) {
            turn_and_land_portable(blocks[b], turn, landings[b]);
        }
    }
}

// The depth-tested plots of plot_32 and plot_24 at a pixel already known to
// lie in the interior, from the packed colour word, into the packed depth
// buffer: a depth is nearer when its key is less than the one held, and a
// depth of DEPTH_FAR or more, which lands nowhere, has a key of at least
// 0xFFFF, which is less than no entry.
//
// No entry is asked for ahead with a prefetch: the plots of a run, all
// independent loads, already wait for their entries together, and measured
// the prefetches only slowed the walk (136 against 122 us for both systems),
// at any distance ahead.
inline std::uint32_t depth_key(std::int32_t z) {
    return static_cast<std::uint32_t>(z) + DEPTH_KEY_OFFSET;
}

struct Plot32 {
    BackBuffer32* back;
    PackedDepth* depth;
    void operator()(std::int32_t index, std::int32_t z, std::uint32_t colour) const {
        const std::uint32_t key = depth_key(z);
        const std::uint32_t held = depth->key[index];
        const bool nearer = key < held;
        const std::uint32_t shown = back->pixels[index];
        back->pixels[index] = nearer ? colour : shown;
        depth->key[index] = static_cast<std::uint16_t>(nearer ? key : held);
    }
};

struct Plot24 {
    BackBuffer24* back;
    PackedDepth* depth;
    void operator()(std::int32_t index, std::int32_t z, std::uint32_t colour) const {
        const std::uint32_t key = depth_key(z);
        const std::uint32_t held = depth->key[index];
        const bool nearer = key < held;
        std::uint8_t* pixel = back->bytes + 3 * index;
        pixel[0] = nearer ? static_cast<std::uint8_t>(colour) : pixel[0];
        pixel[1] = nearer ? static_cast<std::uint8_t>(colour >> 8) : pixel[1];
        pixel[2] = nearer ? static_cast<std::uint8_t>(colour >> 16) : pixel[2];
        depth->key[index] = static_cast<std::uint16_t>(nearer ? key : held);
    }
};

struct NoPlot {
    void operator()(std::int32_t, std::int32_t, std::uint32_t) const {}
};

inline int lowest_bit(unsigned bits) {
#if defined(__GNUC__)
    return __builtin_ctz(bits);
#else
    int bit = 0;
    while (!(bits >> bit & 1u)) {
        ++bit;
    }
    return bit;
#endif
}

// Blocks are turned, projected and moved a run at a time, one run ahead of
// their plotting and respawns: the long arithmetic of one block overlaps
// another's, and a run's plots follow one another with nothing between them.
// Each particle is drawn where it was turned to, in the colour it had before
// the move faded it, and respawned after it is drawn; the plots and the
// respawns each keep chain order.
constexpr int RUN_BLOCKS = 16;

struct Run {
    ParticleBlock* blocks;
    int count;
    Landing landings[RUN_BLOCKS];
};

void prepare_run(PackedSystem* packed, std::int32_t first, const Turn& turn, Run& run) {
    const std::int32_t blocks = packed_blocks(packed);
    run.blocks = packed->blocks + first;
    run.count = blocks - first < RUN_BLOCKS ? static_cast<int>(blocks - first) : RUN_BLOCKS;
    turn_and_land_run(run.blocks, run.count, turn, run.landings);
}

template <typename Plot>
void pass_blocks(PackedSystem* packed, RotationAngles angles_of_turn, SpawnAngles& angles, const Plot& plot) {
    if (packed->count == 0) {
        return;
    }
    const Turn turn = turn_of(angles_of_turn);
    // Every respawn of this update reads the radii as swung by it.
    swing_radii(packed->shared);
    const std::int32_t blocks = packed_blocks(packed);
    Run runs[2];
    prepare_run(packed, 0, turn, runs[0]);
    for (std::int32_t first = 0, current = 0; first < blocks; first += RUN_BLOCKS, current ^= 1) {
        if (first + RUN_BLOCKS < blocks) {
            prepare_run(packed, first + RUN_BLOCKS, turn, runs[current ^ 1]);
        }
        const Run& run = runs[current];
        const std::int32_t left = packed->count - first * PACKED_LANES;
        for (int b = 0; b < run.count; ++b) {
            const int lanes =
                left - b * PACKED_LANES < PACKED_LANES ? static_cast<int>(left - b * PACKED_LANES) : PACKED_LANES;
            const Landing& landing = run.landings[b];
            for (int lane = 0; lane < lanes; ++lane) {
                if (landing.index[lane] >= 0) {
                    plot(landing.index[lane], landing.z[lane], landing.colour[lane]);
                }
            }
        }
        for (int b = 0; b < run.count; ++b) {
            const int lanes =
                left - b * PACKED_LANES < PACKED_LANES ? static_cast<int>(left - b * PACKED_LANES) : PACKED_LANES;
            unsigned due = run.landings[b].due & ((1u << lanes) - 1u);
            while (due != 0) {
                respawn_lane(&run.blocks[b], lowest_bit(due), packed->shared, angles, packed->spawn_cursor);
                due &= due - 1u;
            }
        }
    }
}

}  // namespace

void pass_packed_system_32(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer32* back,
                           PackedDepth* depth) {
    pass_blocks(packed, turn, angles, Plot32{back, depth});
}

void pass_packed_system_24(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer24* back,
                           PackedDepth* depth) {
    pass_blocks(packed, turn, angles, Plot24{back, depth});
}

void pass_packed_system_undrawn(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles) {
    pass_blocks(packed, turn, angles, NoPlot{});
}

bool choose_packed_path(PackedPath path) {
    if (path == PACKED_PATH_BEST) {
        chosen_path = best_path();
        return false;
    }
    if (path > best_path()) {
        return true;
    }
    chosen_path = path;
    return false;
}

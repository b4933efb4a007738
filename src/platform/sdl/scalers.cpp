// Every scaler works in two directions the same way: a frame row becomes a
// screen row once, in a small buffer, and that row is copied to each screen
// row that repeats it; only sharp's edge rows are mixed from two of them. So
// the screen's memory is written once per pixel, by copies of rows already
// in the cache, and the per-pixel work is done 384 times a row, not 1080.
#include "platform/sdl/scalers.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define SCALERS_AVX2 1
#endif

namespace {

// A screen row's buffer is wider than the row: the four-pixel stores of a
// run, and the last eight-pixel group, may reach past its last pixel.
constexpr int ROW_SLACK = 8;

// Each of blue, green, red (and the zero byte) as (a * (256 - w) + b * w + 128) / 256,
// w from 0 to 256, two channels a multiply: neither half can carry into the
// other, as 255 * 256 + 128 < 65536.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    std::uint32_t v = 256 - w;
    std::uint32_t blue_red = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    std::uint32_t green_zero = (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
    return blue_red | green_zero;
}

void mix_rows(const std::uint32_t* a, const std::uint32_t* b, int w, std::uint32_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(static_cast<short>(w));
    const __m128i other = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // The same sums as mix(), eight channels at a time in 16-bit lanes.
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), other),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), weight));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), other),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), weight));
        low = _mm_srli_epi16(_mm_add_epi16(low, half), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        out[i] = mix(a[i], b[i], static_cast<std::uint32_t>(w));
    }
}

// A screen row from its buffer: plain vector stores, which measured faster
// than memcpy for rows of this size (glibc takes `rep movsb` for them).
void copy_row(const std::uint32_t* row, std::uint32_t* out, int count) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), b);
    }
#endif
    for (; i < count; ++i) {
        out[i] = row[i];
    }
}

// `count` copies of the pixel from out[0]; up to four more may follow, even
// for a count of 0. One store is the common case, for scales below 4.
inline void fill_run(std::uint32_t* out, std::uint32_t pixel, int count) {
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
    for (int i = 4; i < count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
    }
#else
    for (int i = 0; i < count; ++i) {
        out[i] = pixel;
    }
#endif
}

// Every column of a frame row mixed with the next by its shares, four at a
// time; the last column's next is itself.
void mix_columns(const ScalePlan& plan, const std::uint32_t* source, std::uint32_t* mixed) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const std::uint16_t* this_shares = plan.share_of_this.data();
    const std::uint16_t* next_shares = plan.share_of_next.data();
    for (; x + 5 <= SCREEN_WIDTH; x += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x + 1));
        const __m128i* shares_a = reinterpret_cast<const __m128i*>(this_shares + 4 * x);
        const __m128i* shares_b = reinterpret_cast<const __m128i*>(next_shares + 4 * x);
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_loadu_si128(shares_a)),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_loadu_si128(shares_b)));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_loadu_si128(shares_a + 1)),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_loadu_si128(shares_b + 1)));
        low = _mm_srli_epi16(_mm_add_epi16(low, half), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < SCREEN_WIDTH; ++x) {
        std::uint32_t next = source[x + 1 < SCREEN_WIDTH ? x + 1 : x];
        mixed[x] = mix(source[x], next, plan.share_of_next[static_cast<std::size_t>(4 * x)]);
    }
}

#if defined(SCALERS_AVX2)
// The AVX2 forms, chosen at run time; each gives the same pixels as the
// plain form. They write the screen with streaming stores, which fill whole
// cache lines without reading them first and leave the caches alone: the
// screen goes to the X server after each frame, and in the running saver
// nearest's present measured a third cheaper so (0.7 against 1.1 ms at
// 1920 x 1080).
// Four 3-byte pixels a shuffle, never reading past the row: the last ones
// are left to the caller. Returns the pixels done.
__attribute__((target("avx2"))) int widen_24_bits_avx2(const unsigned char* row, std::uint32_t* wide) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; 3 * x + 16 <= 3 * SCREEN_WIDTH; x += 4) {
        __m128i twelve = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + x), _mm_shuffle_epi8(twelve, spread));
    }
    return x;
}

__attribute__((target("avx2"))) void widen_row_avx2(const ScalePlan& plan, const std::uint32_t* source,
                                                    const std::uint32_t* mixed, std::uint32_t* out) {
    const int groups = static_cast<int>(plan.group_base.size());
    const __m256i* pick = reinterpret_cast<const __m256i*>(plan.group_pick.data());
    const __m256i* edge = reinterpret_cast<const __m256i*>(plan.group_edge.data());
    for (int g = 0; g < groups; ++g) {
        int base = plan.group_base[static_cast<std::size_t>(g)];
        __m256i which = _mm256_loadu_si256(pick + g);
        __m256i eight =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + base)), which);
        if (mixed != nullptr) {
            __m256i edges =
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mixed + base)), which);
            eight = _mm256_blendv_epi8(eight, edges, _mm256_loadu_si256(edge + g));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g), eight);
    }
}

// Eight pixels' shares as the unpacking of eight pixels orders them: within
// each 128-bit half, its two low pixels (`second` 0) or its two high ones.
__attribute__((target("avx2"))) inline __m256i shares_of_eight(const std::uint16_t* shares, int second) {
    __m128i first_half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shares + 8 * second));
    __m128i second_half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shares + 16 + 8 * second));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first_half), second_half, 1);
}

__attribute__((target("avx2"))) void mix_columns_avx2(const ScalePlan& plan, const std::uint32_t* source,
                                                      std::uint32_t* mixed) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 9 <= SCREEN_WIDTH; x += 8) {
        const std::uint16_t* this_shares = plan.share_of_this.data() + 4 * x;
        const std::uint16_t* next_shares = plan.share_of_next.data() + 4 * x;
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x + 1));
        __m256i low =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), shares_of_eight(this_shares, 0)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), shares_of_eight(next_shares, 0)));
        __m256i high =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), shares_of_eight(this_shares, 1)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), shares_of_eight(next_shares, 1)));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, half), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, half), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + x), _mm256_packus_epi16(low, high));
    }
    for (; x < SCREEN_WIDTH; ++x) {
        std::uint32_t next = source[x + 1 < SCREEN_WIDTH ? x + 1 : x];
        mixed[x] = mix(source[x], next, plan.share_of_next[static_cast<std::size_t>(4 * x)]);
    }
}

__attribute__((target("avx2"))) void copy_row_avx2(const std::uint32_t* row, std::uint32_t* out, int count) {
    int i = 0;
    // Up to a 32-byte boundary of the screen, then streaming stores.
    while (i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 31) != 0) {
        out[i] = row[i];
        ++i;
    }
    for (; i + 16 <= count; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i + 8), b);
    }
    for (; i < count; ++i) {
        out[i] = row[i];
    }
}

__attribute__((target("avx2"))) void mix_rows_avx2(const std::uint32_t* a, const std::uint32_t* b, int w,
                                                   std::uint32_t* out, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(w));
    const __m256i other = _mm256_set1_epi16(static_cast<short>(256 - w));
    const __m256i half = _mm256_set1_epi16(128);
    int i = 0;
    while (i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 31) != 0) {
        out[i] = mix(a[i], b[i], static_cast<std::uint32_t>(w));
        ++i;
    }
    for (; i + 8 <= count; i += 8) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // Unpacking and packing both work within 128-bit halves, so the order comes back.
        __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), other),
                                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), weight));
        __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), other),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), weight));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, half), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, half), 8);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
        out[i] = mix(a[i], b[i], static_cast<std::uint32_t>(w));
    }
}
#endif

void copy_row_fast(const std::uint32_t* row, std::uint32_t* out, int count) {
#if defined(SCALERS_AVX2)
    copy_row_avx2(row, out, count);
#else
    copy_row(row, out, count);
#endif
}

void mix_rows_fast(const std::uint32_t* a, const std::uint32_t* b, int w, std::uint32_t* out, int count) {
#if defined(SCALERS_AVX2)
    mix_rows_avx2(a, b, w, out, count);
#else
    mix_rows(a, b, w, out, count);
#endif
}

bool has_avx2() {
#if defined(SCALERS_AVX2)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The spans run left to right, each starting where the one before ends, so
// whatever a run writes past its own end is written over by the next; so is
// the mixed pixel after a run that has none.
void widen_row(ScalePlan* plan, const std::uint32_t* source, std::uint32_t* out) {
    const ScaleSpan* columns = plan->columns;
#if defined(SCALERS_AVX2)
    if (plan->groups) {
        std::uint32_t* mixed = nullptr;
        if (plan->scaler == SCALER_SHARP) {
            mixed = plan->mixed.data();
            mix_columns_avx2(*plan, source, mixed);
        }
        widen_row_avx2(*plan, source, mixed, out);
        return;
    }
#endif
    if (plan->scaler != SCALER_SHARP) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            fill_run(out + columns[x].start, source[x], columns[x].pure);
        }
        return;
    }
    std::uint32_t* mixed = plan->mixed.data();
    mix_columns(*plan, source, mixed);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const ScaleSpan& span = columns[x];
        fill_run(out + span.start, source[x], span.pure);
        out[span.start + span.pure] = mixed[x];
    }
}

const std::uint32_t* source_row_pixels(ScalePlan* plan, const unsigned char* source, int bytes_per_pixel, int pitch,
                                       int y) {
    const unsigned char* row = source + static_cast<std::ptrdiff_t>(y) * pitch;
    if (bytes_per_pixel == 4) {
        return reinterpret_cast<const std::uint32_t*>(row);
    }
    std::uint32_t* wide = plan->source_row.data();
    int x = 0;
#if defined(SCALERS_AVX2)
    if (plan->groups) {
        x = widen_24_bits_avx2(row, wide);
    }
#endif
    for (; x < SCREEN_WIDTH; ++x) {
        const unsigned char* pixel = row + 3 * x;
        wide[x] = static_cast<std::uint32_t>(pixel[0]) | static_cast<std::uint32_t>(pixel[1]) << 8 |
                  static_cast<std::uint32_t>(pixel[2]) << 16;
    }
    return wide;
}

std::uint32_t* screen_row(std::uint32_t* screen, int pitch, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(screen) +
                                            static_cast<std::ptrdiff_t>(y) * pitch);
}

void paint_bars_black(const ScalePlan& plan, std::uint32_t* screen, int pitch) {
    std::size_t whole_row = static_cast<std::size_t>(plan.screen_width) * 4;
    for (int y = 0; y < plan.screen_height; ++y) {
        std::uint32_t* row = screen_row(screen, pitch, y);
        if (y < plan.top || y >= plan.top + plan.height) {
            std::memset(row, 0, whole_row);
            continue;
        }
        std::memset(row, 0, static_cast<std::size_t>(plan.left) * 4);
        int right = plan.left + plan.width;
        std::memset(row + right, 0, static_cast<std::size_t>(plan.screen_width - right) * 4);
    }
}

// Nearest: screen pixel i of `length` takes frame pixel (2i + 1) * count / (2 * length),
// the one under its centre, rounding down on a tie.
void nearest_spans(ScaleSpan* spans, int count, int length) {
    for (int p = 0; p < count; ++p) {
        spans[p] = ScaleSpan{0, 0, 0};
    }
    int previous = -1;
    for (int i = 0; i < length; ++i) {
        int p = (2 * i + 1) * count / (2 * length);
        if (p != previous) {
            // A frame pixel no screen pixel's centre falls in starts where the next one does.
            for (int skipped = previous + 1; skipped <= p; ++skipped) {
                spans[skipped].start = i;
            }
            previous = p;
        }
        ++spans[p].pure;
    }
    for (int skipped = previous + 1; skipped < count; ++skipped) {
        spans[skipped].start = length;
    }
}

void whole_factor_spans(ScaleSpan* spans, int count, int factor) {
    for (int p = 0; p < count; ++p) {
        spans[p] = ScaleSpan{p * factor, factor, 0};
    }
}

// Sharp: frame pixel p covers screen [p * length / count, (p + 1) * length / count),
// held exactly in 1/count of a screen pixel. The screen pixel a boundary
// falls inside mixes the two by their shares, in 1/256, kept from 1 to 255
// (an error below half a 256th of a pixel).
void sharp_spans(ScaleSpan* spans, int count, int length) {
    int start = 0;
    for (int p = 0; p < count; ++p) {
        long long boundary = static_cast<long long>(p + 1) * length;
        int edge = static_cast<int>(boundary / count);
        int share_of_this = static_cast<int>(boundary % count);
        int blend = 0;
        if (share_of_this != 0) {
            blend = ((count - share_of_this) * 256 + count / 2) / count;
            blend = blend < 1 ? 1 : (blend > 255 ? 255 : blend);
        }
        spans[p] = ScaleSpan{start, edge - start, blend};
        start = edge + (blend != 0 ? 1 : 0);
    }
}

// Each screen column's frame column, and whether it is an edge (mixed).
void make_groups(ScalePlan* plan) {
    std::vector<std::int32_t> owner(static_cast<std::size_t>(plan->width), SCREEN_WIDTH - 1);
    std::vector<std::int32_t> edge(static_cast<std::size_t>(plan->width), 0);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const ScaleSpan& span = plan->columns[x];
        for (int i = span.start; i < span.start + span.pure; ++i) {
            owner[static_cast<std::size_t>(i)] = x;
        }
        if (span.blend != 0 && plan->scaler == SCALER_SHARP) {
            owner[static_cast<std::size_t>(span.start + span.pure)] = x;
            edge[static_cast<std::size_t>(span.start + span.pure)] = -1;
        }
    }
    int groups = (plan->width + 7) / 8;
    plan->group_base.assign(static_cast<std::size_t>(groups), 0);
    plan->group_pick.assign(static_cast<std::size_t>(groups) * 8, 0);
    plan->group_edge.assign(static_cast<std::size_t>(groups) * 8, 0);
    plan->groups = has_avx2();
    for (int g = 0; g < groups; ++g) {
        int first = owner[static_cast<std::size_t>(8 * g)];
        int base = first < SCREEN_WIDTH - 8 ? first : SCREEN_WIDTH - 8;
        plan->group_base[static_cast<std::size_t>(g)] = base;
        for (int i = 0; i < 8; ++i) {
            // Past the row's end the last column is picked, into the buffer's slack.
            std::size_t x = static_cast<std::size_t>(8 * g + i < plan->width ? 8 * g + i : plan->width - 1);
            int pick = owner[x] - base;
            if (pick < 0 || pick > 7) {
                plan->groups = false;
            }
            plan->group_pick[static_cast<std::size_t>(8 * g + i)] = pick;
            plan->group_edge[static_cast<std::size_t>(8 * g + i)] = edge[x];
        }
    }
}

// The spread (largest over smallest, less one) of the frame pixels' total
// weights along one axis of `count` pixels shown at `length` screen pixels
// by enlarging `factor` times and then filtering linearly, as a GPU samples:
// at each screen pixel's centre, between the two nearest texel centres,
// clamped at the ends.
double two_step_spread(int count, int length, int factor) {
    std::vector<double> weight(static_cast<std::size_t>(count), 0.0);
    int texels = count * factor;
    for (int x = 0; x < length; ++x) {
        double u = (x + 0.5) * texels / length - 0.5;
        int left = static_cast<int>(u + 1.0) - 1;  // rounded down, also below 0
        double share_of_right = u - left;
        int right = left + 1;
        left = left < 0 ? 0 : left;
        right = right > texels - 1 ? texels - 1 : right;
        weight[static_cast<std::size_t>(left / factor)] += 1.0 - share_of_right;
        weight[static_cast<std::size_t>(right / factor)] += share_of_right;
    }
    double least = weight[0];
    double most = weight[0];
    for (double w : weight) {
        least = w < least ? w : least;
        most = w > most ? w : most;
    }
    return most / least - 1.0;
}

}  // namespace

int sharp_whole_factor(int width, int height) {
    int fits = width / SCREEN_WIDTH;
    if (height / SCREEN_HEIGHT < fits) {
        fits = height / SCREEN_HEIGHT;
    }
    if (fits < 1) {
        return 1;
    }
    auto spread = [&](int factor) {
        return two_step_spread(SCREEN_WIDTH, width, factor) + two_step_spread(SCREEN_HEIGHT, height, factor);
    };
    return spread(fits + 1) < spread(fits) - 1e-6 ? fits + 1 : fits;  // beyond rounding
}

void scale_area_4_3(int screen_width, int screen_height, int* left, int* top, int* width, int* height) {
    float scale = static_cast<float>(screen_width) / static_cast<float>(SCREEN_WIDTH);
    float scale_y = static_cast<float>(screen_height) / static_cast<float>(SCREEN_HEIGHT);
    if (scale_y < scale) {
        scale = scale_y;
    }
    *width = static_cast<int>(static_cast<float>(SCREEN_WIDTH) * scale);
    *height = static_cast<int>(static_cast<float>(SCREEN_HEIGHT) * scale);
    *left = (screen_width - *width) / 2;
    *top = (screen_height - *height) / 2;
}

bool scale_plan_make(ScalePlan* plan, Scaler scaler, int screen_width, int screen_height) {
    if (screen_width < 1 || screen_height < 1) {
        return true;
    }
    plan->screen_width = screen_width;
    plan->screen_height = screen_height;
    scale_area_4_3(screen_width, screen_height, &plan->left, &plan->top, &plan->width, &plan->height);
    if (plan->width < 1 || plan->height < 1) {
        return true;
    }
    int factor = screen_width / SCREEN_WIDTH;
    if (screen_height / SCREEN_HEIGHT < factor) {
        factor = screen_height / SCREEN_HEIGHT;
    }
    bool enlarges = plan->width >= SCREEN_WIDTH && plan->height >= SCREEN_HEIGHT;
    plan->scaler =
        (scaler == SCALER_INTEGER && factor >= 1) || (scaler == SCALER_SHARP && enlarges) ? scaler : SCALER_NEAREST;
    switch (plan->scaler) {
    case SCALER_INTEGER:
        plan->width = SCREEN_WIDTH * factor;
        plan->height = SCREEN_HEIGHT * factor;
        plan->left = (screen_width - plan->width) / 2;
        plan->top = (screen_height - plan->height) / 2;
        whole_factor_spans(plan->columns, SCREEN_WIDTH, factor);
        whole_factor_spans(plan->rows, SCREEN_HEIGHT, factor);
        break;
    case SCALER_SHARP:
        sharp_spans(plan->columns, SCREEN_WIDTH, plan->width);
        sharp_spans(plan->rows, SCREEN_HEIGHT, plan->height);
        break;
    case SCALER_NEAREST:
        nearest_spans(plan->columns, SCREEN_WIDTH, plan->width);
        nearest_spans(plan->rows, SCREEN_HEIGHT, plan->height);
        break;
    }
    plan->share_of_this.assign(4 * SCREEN_WIDTH, 256);
    plan->share_of_next.assign(4 * SCREEN_WIDTH, 0);
    for (std::size_t x = 0; x < SCREEN_WIDTH; ++x) {
        int blend = plan->scaler == SCALER_SHARP ? plan->columns[x].blend : 0;
        for (std::size_t byte = 0; byte < 4; ++byte) {
            plan->share_of_this[4 * x + byte] = static_cast<std::uint16_t>(256 - blend);
            plan->share_of_next[4 * x + byte] = static_cast<std::uint16_t>(blend);
        }
    }
    make_groups(plan);
    plan->source_row.assign(SCREEN_WIDTH, 0);
    plan->mixed.assign(SCREEN_WIDTH, 0);
    for (std::vector<std::uint32_t>& row : plan->screen_rows) {
        row.assign(static_cast<std::size_t>(plan->width + ROW_SLACK), 0);
    }
    return false;
}

void scale_frame(ScalePlan* plan, const unsigned char* source, int source_bytes_per_pixel, int source_pitch,
                 std::uint32_t* screen, int screen_pitch, bool paint_bars) {
    if (paint_bars) {
        paint_bars_black(*plan, screen, screen_pitch);
    }
    std::uint32_t* rows[2] = {plan->screen_rows[0].data(), plan->screen_rows[1].data()};
    int current = 0;
    widen_row(plan, source_row_pixels(plan, source, source_bytes_per_pixel, source_pitch, 0), rows[0]);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const ScaleSpan& span = plan->rows[y];
        for (int i = 0; i < span.pure; ++i) {
            (plan->groups ? copy_row_fast : copy_row)(
                rows[current], screen_row(screen, screen_pitch, plan->top + span.start + i) + plan->left, plan->width);
        }
        if (y + 1 == SCREEN_HEIGHT) {
            break;
        }
        int next = 1 - current;
        widen_row(plan, source_row_pixels(plan, source, source_bytes_per_pixel, source_pitch, y + 1), rows[next]);
        if (span.blend != 0) {
            (plan->groups ? mix_rows_fast : mix_rows)(
                rows[current], rows[next], span.blend,
                screen_row(screen, screen_pitch, plan->top + span.start + span.pure) + plan->left, plan->width);
        }
        current = next;
    }
#if defined(SCALERS_AVX2)
    // The streaming stores are seen by others only after a fence.
    _mm_sfence();
#endif
}

bool scaler_named(const char* name, Scaler* scaler) {
    static const struct {
        const char* name;
        Scaler scaler;
    } names[] = {{"nearest", SCALER_NEAREST}, {"integer", SCALER_INTEGER}, {"sharp", SCALER_SHARP}};
    for (const auto& entry : names) {
        if (name != nullptr && std::strcmp(name, entry.name) == 0) {
            *scaler = entry.scaler;
            return true;
        }
    }
    return false;
}

// The scalers' per-pixel steps, written once over a lane type L and compiled
// once per lane type (scaler_lanes_portable.cpp, scaler_lanes_sse2.cpp,
// scaler_lanes_avx2.cpp). Include it only where a lane type is defined, in
// that file alone.
//
// The mix of two pixels is, for each of blue, green, red and the zero byte,
// (a * share_a + b * share_b + 128) / 256 with share_a + share_b = 256. A
// lane type works it out in one of two forms that give the same bytes:
//   as products (mix_by_products below), in 16-bit lanes: neither can carry
//   into the next, as 255 * 256 + 128 < 65536;
//   as one rounding multiply of the difference, where the lanes have one:
//   since b * 256 is a whole multiple of 256, the mix is
//   b + ((a - b) * share_a + 128) / 256, rounded down, and with d = a - b
//   (-255 to 255) and s = share_a * 128 that is
//   b + (d * s + 16384) / 32768, rounded down: the multiply that keeps the
//   rounded high half of a 16-bit product. A whole share, 256, is held as
//   s = 32767, which rounds every d to itself as 32768 would.
// A lane type holds L::WIDTH pixels and offers:
//   load(p), store(p, v)        pixels
//   store_screen(p, v)          pixels into the screen, at an address that is
//                               a multiple of L::SCREEN_ALIGNMENT bytes
//   Mix, mix(a, b, m)           a mix as the lane type holds it; a and b mixed
//   mix_of(w)                   w / 256 of b, for every pixel
//   column_mix(plan, x)         each column from x on with the next, by the
//                               plan's shares
//   fill_run(out, pixel, n)     n copies of the pixel from out[0]; may write
//                               up to four more, into the row's slack
//   shift_right(v, n), keep(v, mask), either(v, w)
//                               each pixel's bits moved down, masked, or-ed
//   narrow_16(v)                pixels below 65536 as 16-bit ones
//   store_screen_16(p, n)       those into the screen, aligned as above
//
// A screen format (Xrgb8888, Packed16 below) stores a row's pixels: one()
// for a single pixel, put() for a lane's worth.
#pragma once

#include <cstdint>

#include "platform/frame_geometry.h"
#include "platform/scale/scaler_lanes.h"
#include "platform/scale/scalers.h"

// Internal to each file that includes it: every file compiles it for its
// own instruction set, and no copy may stand in for another.
namespace scaler_steps {
namespace {

// The mix as products, over a lane type C of channels that offers:
//   widen(v), narrow(c)         pixels as 16-bit channels, and back
//   add(c, d), scale(c, s)      channels added; multiplied by shares
//   half(), down_8(c)           128 in every channel; channels / 256
// with a lane type's Mix holding each pixel's two shares.
template <typename C>
struct ProductMix {
    typename C::Shares of_a;
    typename C::Shares of_b;
};

template <typename C>
inline typename C::Pixels mix_by_products(typename C::Pixels a, typename C::Pixels b, const ProductMix<C>& m) {
    return C::narrow(
        C::down_8(C::add(C::add(C::scale(C::widen(a), m.of_a), C::scale(C::widen(b), m.of_b)), C::half())));
}

// One pixel at a time, the pixels before and after the lanes.
struct OnePixel {
    using Pixels = std::uint32_t;
    using Shares = std::uint32_t;
    // Two channels to a word: blue and red, then green and the zero byte.
    struct Channels {
        std::uint32_t blue_red;
        std::uint32_t green_zero;
    };
    static Channels widen(Pixels pixel) { return {pixel & 0xFF00FFu, (pixel >> 8) & 0xFF00FFu}; }
    static Pixels narrow(Channels c) { return c.blue_red | c.green_zero << 8; }
    static Channels add(Channels a, Channels b) { return {a.blue_red + b.blue_red, a.green_zero + b.green_zero}; }
    static Channels scale(Channels c, Shares share) { return {c.blue_red * share, c.green_zero * share}; }
    static Channels half() { return {0x800080u, 0x800080u}; }
    static Channels down_8(Channels c) { return {(c.blue_red >> 8) & 0xFF00FFu, (c.green_zero >> 8) & 0xFF00FFu}; }
    static Pixels shift_right(Pixels pixel, int bits) { return pixel >> bits; }
    static Pixels keep(Pixels pixel, std::uint32_t mask) { return pixel & mask; }
    static Pixels either(Pixels a, Pixels b) { return a | b; }
};

struct Xrgb8888 {
    using Out = std::uint32_t;
    static Out one(std::uint32_t pixel) { return pixel; }
    template <typename L>
    static void put(Out* at, typename L::Pixels pixels) {
        L::store_screen(at, pixels);
    }
};

// The high bits of red and green moved down into place, those of blue
// always to the bottom five: 0x00RRGGBB to 16 bits.
template <int RED_SHIFT, std::uint32_t RED_MASK, int GREEN_SHIFT, std::uint32_t GREEN_MASK>
struct Packed16 {
    using Out = std::uint16_t;
    template <typename L>
    static typename L::Pixels pack(typename L::Pixels p) {
        return L::either(L::either(L::keep(L::shift_right(p, RED_SHIFT), RED_MASK),
                                   L::keep(L::shift_right(p, GREEN_SHIFT), GREEN_MASK)),
                         L::keep(L::shift_right(p, 3), 0x1Fu));
    }
    static Out one(std::uint32_t pixel) { return static_cast<Out>(pack<OnePixel>(pixel)); }
    template <typename L>
    static void put(Out* at, typename L::Pixels pixels) {
        L::store_screen_16(at, L::narrow_16(pack<L>(pixels)));
    }
};
using Rgb565 = Packed16<8, 0xF800u, 5, 0x07E0u>;
using Xrgb1555 = Packed16<9, 0x7C00u, 6, 0x03E0u>;

// A 24-bit frame pixel, bytes blue, green, red, as a 32-bit one.
inline std::uint32_t widened_24(const unsigned char* pixel) {
    return static_cast<std::uint32_t>(pixel[0]) | static_cast<std::uint32_t>(pixel[1]) << 8 |
           static_cast<std::uint32_t>(pixel[2]) << 16;
}

inline std::uint32_t mix_pixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    return mix_by_products<OnePixel>(a, b, {256 - w, w});
}

template <typename L>
void mix_columns(const ScalePlan& plan, const std::uint32_t* source, std::uint32_t* mixed) {
    const std::uint16_t* next_shares = plan.share_of_next.data();
    int x = 0;
    for (; x + L::WIDTH + 1 <= SCREEN_WIDTH; x += L::WIDTH) {
        L::store(mixed + x, L::mix(L::load(source + x), L::load(source + x + 1), L::column_mix(plan, x)));
    }
    for (; x < SCREEN_WIDTH; ++x) {
        const std::uint32_t next = source[x + 1 < SCREEN_WIDTH ? x + 1 : x];
        mixed[x] = mix_pixel(source[x], next, next_shares[4 * x]);
    }
}

// The spans run left to right, each starting where the one before ends, so
// whatever a run writes past its own end is written over by the next; so is
// the mixed pixel after a run that has none.
template <typename L>
void widen_spans(const ScalePlan& plan, const std::uint32_t* source, const std::uint32_t* mixed, std::uint32_t* out) {
    const ScaleSpan* columns = plan.columns;
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const ScaleSpan& span = columns[x];
        L::fill_run(out + span.start, source[x], span.pure);
        if (mixed != nullptr) {
            out[span.start + span.pure] = mixed[x];
        }
    }
}

template <typename L, typename Out>
inline int pixels_to_alignment(const Out* out, int count) {
    int i = 0;
    while (i < count && reinterpret_cast<std::uintptr_t>(out + i) % L::SCREEN_ALIGNMENT != 0) {
        ++i;
    }
    return i;
}

template <typename L, typename F>
void copy_row(const std::uint32_t* row, void* screen, int count) {
    typename F::Out* out = static_cast<typename F::Out*>(screen);
    int i = 0;
    for (const int aligned = pixels_to_alignment<L>(out, count); i < aligned; ++i) {
        out[i] = F::one(row[i]);
    }
    for (; i + 2 * L::WIDTH <= count; i += 2 * L::WIDTH) {
        const typename L::Pixels a = L::load(row + i);
        const typename L::Pixels b = L::load(row + i + L::WIDTH);
        F::template put<L>(out + i, a);
        F::template put<L>(out + i + L::WIDTH, b);
    }
    for (; i < count; ++i) {
        out[i] = F::one(row[i]);
    }
}

template <typename L, typename F>
void mix_rows(const std::uint32_t* a, const std::uint32_t* b, int w, void* screen, int count) {
    typename F::Out* out = static_cast<typename F::Out*>(screen);
    const std::uint32_t weight = static_cast<std::uint32_t>(w);
    const typename L::Mix by_weight = L::mix_of(w);
    int i = 0;
    for (const int aligned = pixels_to_alignment<L>(out, count); i < aligned; ++i) {
        out[i] = F::one(mix_pixel(a[i], b[i], weight));
    }
    for (; i + L::WIDTH <= count; i += L::WIDTH) {
        F::template put<L>(out + i, L::mix(L::load(a + i), L::load(b + i), by_weight));
    }
    for (; i < count; ++i) {
        out[i] = F::one(mix_pixel(a[i], b[i], weight));
    }
}

// The screen's stores of a lane type, for every screen format.
template <typename L>
void fill_screen_steps(ScalerLanes* lanes) {
    lanes->copy_row[SCREEN_XRGB8888] = copy_row<L, Xrgb8888>;
    lanes->copy_row[SCREEN_RGB565] = copy_row<L, Rgb565>;
    lanes->copy_row[SCREEN_XRGB1555] = copy_row<L, Xrgb1555>;
    lanes->mix_rows[SCREEN_XRGB8888] = mix_rows<L, Xrgb8888>;
    lanes->mix_rows[SCREEN_RGB565] = mix_rows<L, Rgb565>;
    lanes->mix_rows[SCREEN_XRGB1555] = mix_rows<L, Xrgb1555>;
}

}  // namespace
}  // namespace scaler_steps

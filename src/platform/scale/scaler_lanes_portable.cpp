// The scalers' steps one pixel at a time, on any machine.
#include "platform/scale/scaler_lanes.h"
#include "platform/scale/scaler_steps.h"

namespace {

// Builds the table of scaler steps, beginning with versions that handle one pixel at a time. The
// lane type supplies loads, stores and mixes to the templates of scaler_steps.h, and their
// instances become the table's function pointers. Wider levels are filled in over the portable
// ones, so an entry that a level leaves alone keeps what was there before.
struct ScalarLanes : scaler_steps::OnePixel {
    static constexpr int WIDTH = 1;
    // Every address is a multiple of 1, so pixels_to_alignment returns 0 and no pixels are stored
    // ahead of the main loop.
    static constexpr int SCREEN_ALIGNMENT = 1;

    static Pixels load(const std::uint32_t* at) { return *at; }
    static void store(std::uint32_t* at, Pixels pixels) { *at = pixels; }
    static void store_screen(std::uint32_t* at, Pixels pixels) { *at = pixels; }
    using Mix = scaler_steps::ProductMix<scaler_steps::OnePixel>;
    static Pixels mix(Pixels a, Pixels b, const Mix& m) { return scaler_steps::mix_by_products<OnePixel>(a, b, m); }
    static Mix mix_of(int w) { return {static_cast<Shares>(256 - w), static_cast<Shares>(w)}; }
    // A column's share is the same for all four of its bytes.
    static Mix column_mix(const ScalePlan& plan, int x) {
        return {plan.share_of_this[4 * static_cast<std::size_t>(x)],
                plan.share_of_next[4 * static_cast<std::size_t>(x)]};
    }
    // Writes exactly count pixels, and none for an empty run, so it needs no slack.
    static void fill_run(std::uint32_t* out, std::uint32_t pixel, int count) {
        for (int i = 0; i < count; ++i) {
            out[i] = pixel;
        }
    }
    static std::uint16_t narrow_16(Pixels pixels) { return static_cast<std::uint16_t>(pixels); }
    static void store_screen_16(std::uint16_t* at, std::uint16_t pixel) { *at = pixel; }
};

void widen_24_portable(const unsigned char* row, std::uint32_t* wide) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        wide[x] = scaler_steps::widened_24(row + 3 * x);
    }
}

}  // namespace

void fill_scaler_lanes_portable(ScalerLanes* lanes) {
    lanes->widen_24 = widen_24_portable;
    lanes->mix_columns = scaler_steps::mix_columns<ScalarLanes>;
    lanes->widen_spans = scaler_steps::widen_spans<ScalarLanes>;
    lanes->pair_columns = nullptr;
    // Null sends widen_row to mix_columns and widen_spans; it tests this entry before it calls
    // pair_columns, so the two are null together.
    lanes->widen_groups = nullptr;
    for (auto& onto : lanes->widen_groups_onto) {
        onto = nullptr;
    }
    scaler_steps::fill_screen_steps<ScalarLanes>(lanes);
    lanes->finish = nullptr;
}

ScalerLanes scaler_lanes_at(LaneLevel level) {
    ScalerLanes table;
    fill_scaler_lanes_portable(&table);
#if defined(ASHFLY_LANES_SSE2)
    // Levels are filled from narrow to wide, so the widest one allowed has the last word.
    if (level >= LANES_SSE2) {
        fill_scaler_lanes_sse2(&table);
    }
#endif
#if defined(ASHFLY_LANES_AVX2)
    if (level >= LANES_AVX2) {
        fill_scaler_lanes_avx2(&table);
    }
#endif
    (void)level;
    return table;
}

const ScalerLanes& scaler_lanes() {
    return lanes_table<ScalerLanes, scaler_lanes_at>();
}

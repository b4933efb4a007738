// Every scaler works in two directions the same way: a frame row becomes a
// screen row once, in a small buffer, and that row is copied to each screen
// row that repeats it; only sharp's edge rows are mixed from two of them. So
// the screen's memory is written once per pixel, by copies of rows already
// in the cache, and the per-pixel work is done 384 times a row, not 1080.
// Where the lanes widen in groups, a row's first screen row and the edge row
// above it are stored as each group is made, while it is in a register.
#include "platform/scale/scalers.h"

#include <cstring>

#include "platform/scale/scaler_lanes.h"

namespace {

// A screen row's buffer is wider than the row: the four-pixel stores of a
// run, and the last eight-pixel group, may reach past its last pixel.
constexpr int ROW_SLACK = 8;

// How often rows are compared again after two that differ (scale_frame).
constexpr int SAME_ROWS_LOOK_AGAIN = 16;

// The alignment, in bytes, that the lanes' widest screen stores need.
constexpr std::uintptr_t SCREEN_ROW_ALIGNMENT = 32;

void widen_row(const ScalerLanes& lanes, ScalePlan* plan, const std::uint32_t* source, std::uint32_t* out) {
    if (lanes.widen_groups != nullptr && plan->groups_fit) {
        const std::uint32_t* row = source;
        if (plan->scaler == SCALER_SHARP) {
            lanes.pair_columns(*plan, source, plan->paired.data());
            row = plan->paired.data();
        }
        lanes.widen_groups(*plan, row, out);
        return;
    }
    const std::uint32_t* mixed = nullptr;
    if (plan->scaler == SCALER_SHARP) {
        lanes.mix_columns(*plan, source, plan->mixed.data());
        mixed = plan->mixed.data();
    }
    lanes.widen_spans(*plan, source, mixed, out);
}

// The frame row into its screen row buffer and, as the groups are made, into
// the screen rows that take them (ScalerLanes::widen_groups_onto).
void widen_row_onto(const ScalerLanes& lanes, ScalePlan* plan, const std::uint32_t* source, std::uint32_t* out,
                    ScreenPixelFormat format, const std::uint32_t* above, int w, void* edge, void* pure) {
    const std::uint32_t* row = source;
    if (plan->scaler == SCALER_SHARP) {
        lanes.pair_columns(*plan, source, plan->paired.data());
        row = plan->paired.data();
    }
    lanes.widen_groups_onto[format](*plan, row, out, above, w, edge, pure);
}

const std::uint32_t* source_row_pixels(const ScalerLanes& lanes, ScalePlan* plan, const unsigned char* source,
                                       int bytes_per_pixel, int pitch, int y) {
    const unsigned char* row = source + static_cast<std::ptrdiff_t>(y) * pitch;
    if (bytes_per_pixel == 4) {
        return reinterpret_cast<const std::uint32_t*>(row);
    }
    std::uint32_t* wide = plan->source_row.data();
    lanes.widen_24(row, wide);
    return wide;
}

// Screen pixel x of row y.
unsigned char* screen_at(void* screen, int pitch, int bytes_per_pixel, int x, int y) {
    return static_cast<unsigned char*>(screen) + static_cast<std::ptrdiff_t>(y) * pitch +
           static_cast<std::ptrdiff_t>(x) * bytes_per_pixel;
}

// Black is 0 in every screen format.
void paint_bars_black(const ScalePlan& plan, void* screen, int pitch, int bytes_per_pixel) {
    std::size_t whole_row = static_cast<std::size_t>(plan.screen_width) * bytes_per_pixel;
    for (int y = 0; y < plan.screen_height; ++y) {
        if (y < plan.top || y >= plan.top + plan.height) {
            std::memset(screen_at(screen, pitch, bytes_per_pixel, 0, y), 0, whole_row);
            continue;
        }
        std::memset(screen_at(screen, pitch, bytes_per_pixel, 0, y), 0,
                    static_cast<std::size_t>(plan.left) * bytes_per_pixel);
        int right = plan.left + plan.width;
        std::memset(screen_at(screen, pitch, bytes_per_pixel, right, y), 0,
                    static_cast<std::size_t>(plan.screen_width - right) * bytes_per_pixel);
    }
}

// The largest whole factor at which the frame fits the screen; 0 on a screen
// under 512 x 384.
int whole_factor_that_fits(int screen_width, int screen_height) {
    const int across = screen_width / SCREEN_WIDTH;
    const int down = screen_height / SCREEN_HEIGHT;
    return down < across ? down : across;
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

// Each screen column's entry of the row eight-pixel lanes widen: its frame
// column, or for sharp 2 x its column, + 1 on an edge (its mix with the
// next).
void make_groups(ScalePlan* plan) {
    const bool paired = plan->scaler == SCALER_SHARP;
    const int length = paired ? 2 * SCREEN_WIDTH : SCREEN_WIDTH;
    std::vector<std::int32_t> entry(static_cast<std::size_t>(plan->width), length - 1);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const ScaleSpan& span = plan->columns[x];
        for (int i = span.start; i < span.start + span.pure; ++i) {
            entry[static_cast<std::size_t>(i)] = paired ? 2 * x : x;
        }
        if (span.blend != 0 && paired) {
            entry[static_cast<std::size_t>(span.start + span.pure)] = 2 * x + 1;
        }
    }
    int groups = (plan->width + 7) / 8;
    plan->group_base.assign(static_cast<std::size_t>(groups), 0);
    plan->group_pick.assign(static_cast<std::size_t>(groups) * 8, 0);
    plan->groups_fit = true;
    for (int g = 0; g < groups; ++g) {
        int first = entry[static_cast<std::size_t>(8 * g)];
        int base = first < length - 8 ? first : length - 8;
        plan->group_base[static_cast<std::size_t>(g)] = base;
        for (int i = 0; i < 8; ++i) {
            // Past the row's end the last column is picked, into the buffer's slack.
            std::size_t x = static_cast<std::size_t>(8 * g + i < plan->width ? 8 * g + i : plan->width - 1);
            int pick = entry[x] - base;
            if (pick < 0 || pick > 7) {
                plan->groups_fit = false;
            }
            plan->group_pick[static_cast<std::size_t>(8 * g + i)] = pick;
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
    const int fits = whole_factor_that_fits(width, height);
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
    const int factor = whole_factor_that_fits(screen_width, screen_height);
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
    plan->rounding_shares.assign(4 * SCREEN_WIDTH, 0);
    for (std::size_t eight = 0; eight < SCREEN_WIDTH; eight += 8) {
        static const std::size_t ORDER[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (std::size_t i = 0; i < 8; ++i) {
            for (std::size_t byte = 0; byte < 4; ++byte) {
                // A whole share, 256, is held as 32767: (d * 32767 + 16384) / 32768
                // rounds down to d for every d from -255 to 255.
                const int share = plan->share_of_this[4 * (eight + ORDER[i])] * 128;
                plan->rounding_shares[4 * (eight + i) + byte] =
                    static_cast<std::int16_t>(share < 32767 ? share : 32767);
            }
        }
    }
    make_groups(plan);
    plan->source_row.assign(SCREEN_WIDTH, 0);
    plan->mixed.assign(SCREEN_WIDTH, 0);
    plan->paired.assign(2 * SCREEN_WIDTH, 0);
    for (std::vector<std::uint32_t>& row : plan->screen_rows) {
        row.assign(static_cast<std::size_t>(plan->width + ROW_SLACK), 0);
    }
    return false;
}

int screen_format_bytes(ScreenPixelFormat format) {
    return format == SCREEN_XRGB8888 ? 4 : 2;
}

void scale_frame(ScalePlan* plan, const unsigned char* source, int source_bytes_per_pixel, int source_pitch,
                 void* screen, int screen_pitch, bool paint_bars, ScreenPixelFormat format) {
    const ScalerLanes& lanes = scaler_lanes();
    const int bytes = screen_format_bytes(format);
    const auto copy_row = lanes.copy_row[format];
    const auto mix_rows = lanes.mix_rows[format];
    if (paint_bars) {
        paint_bars_black(*plan, screen, screen_pitch, bytes);
    }
    std::uint32_t* rows[2] = {plan->screen_rows[0].data(), plan->screen_rows[1].data()};
    const std::size_t row_bytes = static_cast<std::size_t>(SCREEN_WIDTH) * source_bytes_per_pixel;
    auto screen_row = [&](int screen_y) { return screen_at(screen, screen_pitch, bytes, plan->left, screen_y); };
    // Where the lanes widen by groups and every row of the area starts on
    // the screen's alignment, a frame row's first screen row and the edge
    // row above it are stored as its groups are made, not copied or mixed
    // from the buffers after.
    const bool onto = lanes.widen_groups_onto[format] != nullptr && plan->groups_fit &&
                      screen_pitch % SCREEN_ROW_ALIGNMENT == 0 &&
                      reinterpret_cast<std::uintptr_t>(screen_row(plan->top)) % SCREEN_ROW_ALIGNMENT == 0;
    auto first_pure_row = [&](int y) {
        return plan->rows[y].pure > 0 ? screen_row(plan->top + plan->rows[y].start) : nullptr;
    };
    int current = 0;
    // The pure rows of the current frame row already stored.
    int stored = 0;
    bool same_above = true;
    const std::uint32_t* first = source_row_pixels(lanes, plan, source, source_bytes_per_pixel, source_pitch, 0);
    if (onto) {
        void* pure = first_pure_row(0);
        widen_row_onto(lanes, plan, first, rows[0], format, nullptr, 0, nullptr, pure);
        stored = pure != nullptr ? 1 : 0;
    } else {
        widen_row(lanes, plan, first, rows[0]);
    }
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const ScaleSpan& span = plan->rows[y];
        for (int i = stored; i < span.pure; ++i) {
            copy_row(rows[current], screen_row(plan->top + span.start + i), plan->width);
        }
        stored = 0;
        if (y + 1 == SCREEN_HEIGHT) {
            break;
        }
        void* edge = span.blend != 0 ? screen_row(plan->top + span.start + span.pure) : nullptr;
        // A row the same as the one above it (black below black, at the
        // least) widens to the same screen row, and the two mix to it: it is
        // taken as it is. Such rows come in runs (the black above and below
        // the particles, a black frame), and comparing rows of scattered
        // particles costs a good part of mixing them, so rows are compared
        // while they keep being the same, and then again every
        // SAME_ROWS_LOOK_AGAIN rows.
        const unsigned char* above = source + static_cast<std::ptrdiff_t>(y) * source_pitch;
        const bool look = same_above || y % SAME_ROWS_LOOK_AGAIN == 0;
        same_above = look && std::memcmp(above, above + source_pitch, row_bytes) == 0;
        if (same_above) {
            if (edge != nullptr) {
                copy_row(rows[current], edge, plan->width);
            }
            continue;
        }
        int next = 1 - current;
        const std::uint32_t* below =
            source_row_pixels(lanes, plan, source, source_bytes_per_pixel, source_pitch, y + 1);
        if (onto) {
            void* pure = first_pure_row(y + 1);
            widen_row_onto(lanes, plan, below, rows[next], format, rows[current], span.blend, edge, pure);
            stored = pure != nullptr ? 1 : 0;
        } else {
            widen_row(lanes, plan, below, rows[next]);
            if (edge != nullptr) {
                mix_rows(rows[current], rows[next], span.blend, edge, plan->width);
            }
        }
        current = next;
    }
    if (lanes.finish != nullptr) {
        lanes.finish();
    }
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

// Each entry of the scalers' lane tables, at every level this build and
// processor offer, against the portable entry on the same input, as
// ffmpeg's checkasm holds its forms to the C ones: rows long enough for
// every loop's later steps and its tail, every start against the screen's
// alignment, and rows in which black and lit groups of eight alternate, so
// that a group left unmixed, or one written past its place, shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lanes/lane_level.h"
#include "platform/scale/scaler_lanes.h"
#include "platform/scale/scalers.h"

namespace {

constexpr int W = SCREEN_WIDTH;
constexpr std::uint32_t GUARD = 0x00A5C3E1;
constexpr std::uint16_t GUARD_16 = 0xA5C3;

const LaneLevel WIDER_LEVELS[] = {LANES_SSE2, LANES_SSSE3, LANES_AVX2};

// Sharp at scales with every kind of edge (and one below two, where groups
// of eight reach over more columns), nearest and integer.
struct PlanCase {
    Scaler scaler;
    int width;
    int height;
};
const PlanCase PLANS[] = {{SCALER_SHARP, 1920, 1080}, {SCALER_SHARP, 1280, 1024},   {SCALER_SHARP, 3840, 2160},
                          {SCALER_SHARP, 1024, 600},  {SCALER_NEAREST, 1920, 1080}, {SCALER_INTEGER, 2560, 1440}};

// A pixel whose channels differ from each other and from its neighbours'.
std::uint32_t lit(int i, int salt) {
    return (static_cast<std::uint32_t>(i * 2654435761u + static_cast<unsigned>(salt) * 40503u) & 0x00FFFFFFu) |
           0x00010101u;
}

// count pixels: lit and black groups of eight by turns from `phase`, and,
// with lone, single lit pixels at the ends and starts of black groups.
std::vector<std::uint32_t> row_of_groups(int count, int phase, int salt, bool lone) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(count) + 16, 0);
    for (int i = 0; i < count; ++i) {
        const bool lit_group = ((i + phase) / 8) % 2 == 0;
        const bool edge = lone && ((i + phase) % 8 == 7 || (i + phase) % 8 == 0) && ((i + phase) / 8) % 4 == 1;
        if (lit_group || edge) {
            row[static_cast<std::size_t>(i)] = lit(i, salt);
        }
    }
    return row;
}

// A row the same as `row` in every other group of eight, from `phase`.
std::vector<std::uint32_t> half_the_same(const std::vector<std::uint32_t>& row, int phase, int salt) {
    std::vector<std::uint32_t> other = row;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (((static_cast<int>(i) + phase) / 8) % 2 == 1) {
            other[i] = lit(static_cast<int>(i), salt);
        }
    }
    return other;
}

struct Tables {
    ScalerLanes portable;
    ScalerLanes wider;
};

// The levels this machine offers above portable, with both tables.
template <typename Check>
void for_each_wider_level(Check check) {
    const ScalerLanes portable = scaler_lanes_at(LANES_PORTABLE);
    for (LaneLevel level : WIDER_LEVELS) {
        if (level > lane_level_offered()) {
            continue;
        }
        SCOPED_TRACE(lane_level_name(level));
        check(Tables{portable, scaler_lanes_at(level)});
    }
}

void finish(const ScalerLanes& lanes) {
    if (lanes.finish != nullptr) {
        lanes.finish();
    }
}

}  // namespace

TEST(ScalerLanes, ColumnsMixAsThePortableOnesDo) {
    for_each_wider_level([](const Tables& tables) {
        for (const PlanCase& c : PLANS) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, c.scaler, c.width, c.height));
            for (int phase = 0; phase < 8; ++phase) {
                for (bool lone : {false, true}) {
                    const std::vector<std::uint32_t> source = row_of_groups(W, phase, 3, lone);
                    std::vector<std::uint32_t> expected(W, GUARD);
                    std::vector<std::uint32_t> got(W, GUARD);
                    tables.portable.mix_columns(plan, source.data(), expected.data());
                    tables.wider.mix_columns(plan, source.data(), got.data());
                    EXPECT_EQ(got, expected) << "phase " << phase << (lone ? ", lone pixels" : "");
                }
            }
        }
    });
}

TEST(ScalerLanes, RowsWidenAsThePortableOnesDo) {
    for_each_wider_level([](const Tables& tables) {
        for (const PlanCase& c : PLANS) {
            SCOPED_TRACE(testing::Message() << "scaler " << c.scaler << ", " << c.width << " x " << c.height);
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, c.scaler, c.width, c.height));
            for (int phase = 0; phase < 8; ++phase) {
                const std::vector<std::uint32_t> source = row_of_groups(W, phase, 5, true);
                std::vector<std::uint32_t> mixed(W);
                tables.portable.mix_columns(plan, source.data(), mixed.data());
                const std::uint32_t* edges = c.scaler == SCALER_SHARP ? mixed.data() : nullptr;
                const std::size_t length = static_cast<std::size_t>(plan.width) + 8;
                std::vector<std::uint32_t> expected(length, GUARD);
                tables.portable.widen_spans(plan, source.data(), edges, expected.data());
                expected.resize(static_cast<std::size_t>(plan.width));
                std::vector<std::uint32_t> got(length, GUARD);
                tables.wider.widen_spans(plan, source.data(), edges, got.data());
                got.resize(static_cast<std::size_t>(plan.width));
                EXPECT_EQ(got, expected) << "spans, phase " << phase;
                if (tables.wider.widen_groups != nullptr && plan.groups_fit) {
                    // Sharp's groups come from each column beside its mix.
                    std::vector<std::uint32_t> paired(2 * W, GUARD);
                    const std::uint32_t* row = source.data();
                    if (c.scaler == SCALER_SHARP) {
                        tables.wider.pair_columns(plan, source.data(), paired.data());
                        for (int x = 0; x < W; ++x) {
                            ASSERT_EQ(paired[static_cast<std::size_t>(2 * x)], source[static_cast<std::size_t>(x)]);
                            ASSERT_EQ(paired[static_cast<std::size_t>(2 * x + 1)], mixed[static_cast<std::size_t>(x)])
                                << "column " << x;
                        }
                        row = paired.data();
                    }
                    std::vector<std::uint32_t> grouped(length, GUARD);
                    tables.wider.widen_groups(plan, row, grouped.data());
                    grouped.resize(static_cast<std::size_t>(plan.width));
                    EXPECT_EQ(grouped, expected) << "groups, phase " << phase;
                }
            }
        }
    });
}

// Widening onto the screen: the row buffer as widen_groups makes it, the
// frame row's first screen row as copy_row stores it and the edge row above
// as mix_rows mixes it with the row above, each into an aligned screen row
// with a guard past plan.width; a null row is left alone.
TEST(ScalerLanes, RowsWidenedOntoTheScreenAreTheOnesCopiedAndMixedAfter) {
    for_each_wider_level([](const Tables& tables) {
        for (const PlanCase& c : PLANS) {
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, c.scaler, c.width, c.height));
            for (int format = SCREEN_XRGB8888; format < SCREEN_FORMATS; ++format) {
                if (tables.wider.widen_groups_onto[format] == nullptr || !plan.groups_fit) {
                    continue;
                }
                SCOPED_TRACE(testing::Message()
                             << "scaler " << c.scaler << ", " << c.width << " x " << c.height << ", format " << format);
                const int bytes = screen_format_bytes(static_cast<ScreenPixelFormat>(format));
                const std::size_t length = static_cast<std::size_t>(plan.width) + 8;
                const std::size_t screen_bytes = (length + 8) * static_cast<std::size_t>(bytes);
                for (int phase : {0, 3}) {
                    const std::vector<std::uint32_t> source = row_of_groups(W, phase, 13, true);
                    std::vector<std::uint32_t> mixed(W);
                    tables.portable.mix_columns(plan, source.data(), mixed.data());
                    std::vector<std::uint32_t> widened(length, GUARD);
                    tables.portable.widen_spans(plan, source.data(), c.scaler == SCALER_SHARP ? mixed.data() : nullptr,
                                                widened.data());
                    std::vector<std::uint32_t> above(length, 0);
                    tables.portable.widen_spans(plan, row_of_groups(W, phase + 5, 17, false).data(), nullptr,
                                                above.data());
                    std::vector<std::uint32_t> paired(2 * W, GUARD);
                    const std::uint32_t* row = source.data();
                    if (c.scaler == SCALER_SHARP) {
                        tables.wider.pair_columns(plan, source.data(), paired.data());
                        row = paired.data();
                    }
                    for (int w : {1, 77, 255}) {
                        for (bool with_edge : {false, true}) {
                            for (bool with_pure : {false, true}) {
                                SCOPED_TRACE(testing::Message()
                                             << "phase " << phase << ", weight " << w << (with_edge ? ", edge" : "")
                                             << (with_pure ? ", pure" : ""));
                                // Two screen rows on a 32-byte boundary, a guard all through.
                                std::vector<std::uint32_t> memory(2 * screen_bytes / 4 + 16, GUARD);
                                const std::uintptr_t aligned =
                                    (reinterpret_cast<std::uintptr_t>(memory.data()) + 31) / 32 * 32;
                                unsigned char* edge = reinterpret_cast<unsigned char*>(aligned);
                                unsigned char* pure = edge + screen_bytes;
                                std::vector<unsigned char> expected_edge(edge, edge + screen_bytes);
                                std::vector<unsigned char> expected_pure(pure, pure + screen_bytes);
                                if (with_edge) {
                                    tables.portable.mix_rows[format](above.data(), widened.data(), w,
                                                                     expected_edge.data(), plan.width);
                                }
                                if (with_pure) {
                                    tables.portable.copy_row[format](widened.data(), expected_pure.data(), plan.width);
                                }
                                std::vector<std::uint32_t> out(length, GUARD);
                                tables.wider.widen_groups_onto[format](plan, row, out.data(), above.data(), w,
                                                                       with_edge ? edge : nullptr,
                                                                       with_pure ? pure : nullptr);
                                finish(tables.wider);
                                out.resize(static_cast<std::size_t>(plan.width));
                                EXPECT_EQ(out,
                                          std::vector<std::uint32_t>(widened.begin(), widened.begin() + plan.width));
                                EXPECT_EQ(std::vector<unsigned char>(edge, edge + screen_bytes), expected_edge);
                                EXPECT_EQ(std::vector<unsigned char>(pure, pure + screen_bytes), expected_pure);
                            }
                        }
                    }
                }
            }
        }
    });
}

TEST(ScalerLanes, TwentyFourBitRowsWidenAsThePortableOnesDo) {
    for_each_wider_level([](const Tables& tables) {
        std::vector<unsigned char> row(3 * W);
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<unsigned char>((i / 24) % 2 == 0 ? i * 37 + 1 : 0);
        }
        std::vector<std::uint32_t> expected(W, GUARD);
        std::vector<std::uint32_t> got(W, GUARD);
        tables.portable.widen_24(row.data(), expected.data());
        tables.wider.widen_24(row.data(), got.data());
        EXPECT_EQ(got, expected);
    });
}

// Every count from none to four lanes and a tail, and whole screen rows, at
// every start against a 32-byte alignment, in every screen format; nothing
// is written before the start or past the count.
TEST(ScalerLanes, RowsAreCopiedAndMixedIntoTheScreenAsThePortableOnesDo) {
    std::vector<int> counts;
    for (int count = 0; count <= 4 * 8 + 7; ++count) {
        counts.push_back(count);
    }
    for (int count : {1437, 1438, 1439, 1440, 3413}) {
        counts.push_back(count);
    }
    for_each_wider_level([&counts](const Tables& tables) {
        for (int format = SCREEN_XRGB8888; format < SCREEN_FORMATS; ++format) {
            const int bytes = screen_format_bytes(static_cast<ScreenPixelFormat>(format));
            for (int count : counts) {
                for (int start = 0; start < 8; ++start) {
                    const int phase = (count + start) % 8;
                    const std::vector<std::uint32_t> above = row_of_groups(count, phase, 7, true);
                    const std::vector<std::uint32_t> below = half_the_same(above, phase + 3, 11);
                    for (int w : {0, 1, 77, 128, 255}) {
                        SCOPED_TRACE(testing::Message() << "format " << format << ", count " << count << ", start "
                                                        << start << ", weight " << w);
                        // A screen in its own format with a guard all round, its
                        // row start pixels on from a 32-byte aligned place.
                        const std::size_t slots = static_cast<std::size_t>(count) + 16;
                        auto run = [&](const ScalerLanes& lanes) {
                            std::vector<std::uint32_t> memory(slots + 16);
                            const std::uintptr_t aligned =
                                (reinterpret_cast<std::uintptr_t>(memory.data()) + 31) / 32 * 32;
                            unsigned char* screen = reinterpret_cast<unsigned char*>(aligned);
                            for (std::size_t i = 0; i < slots; ++i) {
                                if (bytes == 4) {
                                    reinterpret_cast<std::uint32_t*>(screen)[i] = GUARD;
                                } else {
                                    reinterpret_cast<std::uint16_t*>(screen)[i] = GUARD_16;
                                }
                            }
                            void* out = screen + start * bytes;
                            if (w == 0) {
                                lanes.copy_row[format](above.data(), out, count);
                            } else {
                                lanes.mix_rows[format](above.data(), below.data(), w, out, count);
                            }
                            finish(lanes);
                            return std::vector<unsigned char>(screen, screen + slots * static_cast<std::size_t>(bytes));
                        };
                        const std::vector<unsigned char> expected = run(tables.portable);
                        EXPECT_EQ(run(tables.wider), expected);
                        // The guard before the start and past the count stays.
                        const std::size_t first = static_cast<std::size_t>(start * bytes);
                        const std::size_t last = first + static_cast<std::size_t>(count * bytes);
                        int guard_touched = 0;
                        for (std::size_t i = 0; i < expected.size(); i += static_cast<std::size_t>(bytes)) {
                            if (i >= first && i < last) {
                                continue;
                            }
                            std::uint32_t held = 0;
                            for (int b = 0; b < bytes; ++b) {
                                held |= static_cast<std::uint32_t>(expected[i + static_cast<std::size_t>(b)])
                                        << (8 * b);
                            }
                            guard_touched += held != (bytes == 4 ? GUARD : GUARD_16);
                        }
                        EXPECT_EQ(guard_touched, 0);
                    }
                }
            }
        }
    });
}

// The software scalers over plain buffers: how a lit frame pixel looks on
// common monitors, where an edge lands, the bars, and the area the pointer
// is mapped through.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lanes/lane_level.h"
#include "platform/scale/scalers.h"

namespace {

constexpr int W = SCREEN_WIDTH;
constexpr int H = SCREEN_HEIGHT;
constexpr std::uint32_t WHITE = 0x00FFFFFF;
constexpr std::uint32_t GARBAGE = 0x00A5C3E1;

struct Monitor {
    int width;
    int height;
};

// Wide, square-ish, exact and odd scales, the last two below two; 1349 x
// 1000's area, 1333 pixels wide, is no whole number of groups of eight and
// starts on a 32-byte boundary.
const Monitor MONITORS[] = {{1920, 1080}, {1280, 1024}, {1366, 768},  {2560, 1440}, {3840, 2160}, {1600, 900},
                            {1920, 1200}, {2048, 1536}, {1349, 1000}, {1024, 600},  {800, 600}};
// Those whose scales have the most kinds of edge, for the scans of many frames.
const Monitor ODD_SCALES[] = {{1920, 1080}, {1280, 1024}, {2560, 1440}, {1600, 900}, {1349, 1000}, {1024, 600}};

struct Frame {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(W * H, 0);
    void set(int x, int y, std::uint32_t pixel) { pixels[static_cast<std::size_t>(y * W + x)] = pixel; }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(pixels.data()); }
};

// A frame in which neighbours differ, and the same as a 24-bit frame.
Frame frame_of_neighbours_that_differ() {
    Frame frame;
    for (int i = 0; i < W * H; ++i) {
        frame.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i) * 2654435761u & 0x00FFFFFFu;
    }
    return frame;
}

// Rows in blocks of eight, so that every path of the scalers meets black,
// lit and repeated rows and groups of pixels, with edges at every place in
// a group of eight: lit groups of eight between black ones (their phase
// moving from block to block), the same row again, once more but for one
// pixel near its end, two black rows, lone pixels at the ends and starts of
// groups, and those moved by a pixel, twice. Every channel differs from the
// others and from pixel to pixel.
Frame frame_of_groups_and_repeats() {
    Frame frame;
    auto colour = [](int x, int y) {
        return static_cast<std::uint32_t>(((x * 7 + y * 3) & 0xFF) | 1) |
               static_cast<std::uint32_t>(((x * 13 + y * 5 + 90) & 0xFF) | 1) << 8 |
               static_cast<std::uint32_t>(((255 - x - y) & 0xFF) | 1) << 16;
    };
    for (int block = 0; block < H / 8; ++block) {
        const int top = 8 * block;
        const int phase = block % 8;
        for (int x = 0; x < W; ++x) {
            if (((x + phase) / 8 + block) % 2 == 0) {
                for (int row = top; row < top + 3; ++row) {
                    frame.set(x, row, colour(x, top));
                }
            }
            const int group = x / 8;
            const bool lone = (group % 3 == 0 && x % 8 == 7) || (group % 3 == 1 && x % 8 == 0);
            if (lone) {
                frame.set(x, top + 5, colour(x, top + 5));
            }
            if (lone && x + 1 < W) {
                frame.set(x + 1, top + 6, colour(x, top + 6));
                frame.set(x + 1, top + 7, colour(x, top + 6));
            }
        }
        frame.set(W - 3, top + 2, colour(W - 3, top + 2) ^ 0x00010101u);
    }
    return frame;
}

std::vector<unsigned char> packed_24(const Frame& frame) {
    std::vector<unsigned char> packed(W * H * 3);
    for (int i = 0; i < W * H; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            packed[static_cast<std::size_t>(i * 3 + channel)] =
                static_cast<unsigned char>(frame.pixels[static_cast<std::size_t>(i)] >> (8 * channel));
        }
    }
    return packed;
}

// A screen whose rows are longer than its width, so a pitch mistake shows.
// Aligned, its rows are whole multiples of 32 bytes long from a 32-byte
// boundary, as the screens' own memory is, so that the lanes may store
// straight into them as they widen.
struct Screen {
    int width;
    int height;
    int stride;              // in pixels
    std::size_t offset = 0;  // of pixel (0, 0) in pixels
    std::vector<std::uint32_t> pixels;
    Screen(int w, int h, bool aligned = false)
        : width(w),
          height(h),
          stride(aligned ? (w + 7) / 8 * 8 : w + 13),
          pixels(static_cast<std::size_t>(stride * h) + (aligned ? 8 : 0), GARBAGE) {
        while (aligned && reinterpret_cast<std::uintptr_t>(pixels.data() + offset) % 32 != 0) {
            ++offset;
        }
    }
    std::uint32_t at(int x, int y) const { return pixels[offset + static_cast<std::size_t>(y * stride + x)]; }
    std::uint32_t* first() { return pixels.data() + offset; }
    int pitch() const { return stride * 4; }
};

// What a screen pixel is by the plan's spans, worked out pixel by pixel: the
// frame pixel under it, or, on an edge, the mix of the two it lies between,
// across and then down.
struct Place {
    int pixel;  // frame column or row
    int blend;  // 0, or the next one's share in 1/256
};

std::vector<Place> places(const ScaleSpan* spans, int count, int length) {
    std::vector<Place> found(static_cast<std::size_t>(length), Place{-1, 0});
    for (int p = 0; p < count; ++p) {
        for (int i = spans[p].start; i < spans[p].start + spans[p].pure; ++i) {
            found[static_cast<std::size_t>(i)] = {p, 0};
        }
        if (spans[p].blend != 0) {
            found[static_cast<std::size_t>(spans[p].start + spans[p].pure)] = {p, spans[p].blend};
        }
    }
    return found;
}

std::uint32_t plain_mix(std::uint32_t a, std::uint32_t b, int w) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel = ((a >> shift & 0xFF) * static_cast<std::uint32_t>(256 - w) +
                                       (b >> shift & 0xFF) * static_cast<std::uint32_t>(w) + 128) >>
                                      8;
        mixed |= channel << shift;
    }
    return mixed;
}

Screen plainly_scaled(const ScalePlan& plan, const Frame& frame) {
    Screen screen(plan.screen_width, plan.screen_height);
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0u);
    const std::vector<Place> across = places(plan.columns, W, plan.width);
    const std::vector<Place> down = places(plan.rows, H, plan.height);
    auto frame_at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y * W + x)]; };
    auto along = [&](int y, const Place& column) {
        const std::uint32_t here = frame_at(column.pixel, y);
        return column.blend == 0 ? here : plain_mix(here, frame_at(column.pixel + 1, y), column.blend);
    };
    for (int sy = 0; sy < plan.height; ++sy) {
        const Place& row = down[static_cast<std::size_t>(sy)];
        for (int sx = 0; sx < plan.width; ++sx) {
            const Place& column = across[static_cast<std::size_t>(sx)];
            const std::uint32_t upper = along(row.pixel, column);
            screen.pixels[static_cast<std::size_t>((plan.top + sy) * screen.stride + plan.left + sx)] =
                row.blend == 0 ? upper : plain_mix(upper, along(row.pixel + 1, column), row.blend);
        }
    }
    return screen;
}

Screen scaled(Scaler scaler, const Monitor& monitor, const Frame& frame, bool paint_bars = true) {
    static ScalePlan plan;
    Screen screen(monitor.width, monitor.height);
    EXPECT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
    scale_frame(&plan, frame.bytes(), 4, W * 4, screen.pixels.data(), screen.pitch(), paint_bars);
    return screen;
}

int whole_factor(const Monitor& monitor) {
    return std::min(monitor.width / W, monitor.height / H);
}

// What a lit pixel leaves on screen: the sum of one channel and the size of
// the box around everything lit.
struct Footprint {
    long long sum = 0;
    int columns = 0;
    int rows = 0;
};

Footprint footprint(const Screen& screen) {
    Footprint found;
    int left = screen.width;
    int right = -1;
    int top = screen.height;
    int bottom = -1;
    int unequal_channels = 0;
    for (int y = 0; y < screen.height; ++y) {
        const std::uint32_t* row = screen.pixels.data() + static_cast<std::ptrdiff_t>(y) * screen.stride;
        for (int x = 0; x < screen.width; ++x) {
            std::uint32_t pixel = row[x];
            if (pixel == 0) {
                continue;
            }
            unequal_channels += pixel != (pixel & 0xFF) * 0x010101u;
            found.sum += pixel & 0xFF;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(unequal_channels, 0);
    found.columns = right - left + 1;
    found.rows = bottom - top + 1;
    return found;
}

// The lit pixel moved over a 3 x 3 block of frame positions, in the middle
// and near a corner.
std::vector<Footprint> lit_pixel_footprints(Scaler scaler, const Monitor& monitor) {
    std::vector<Footprint> found;
    ScalePlan plan;
    EXPECT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
    Screen screen(monitor.width, monitor.height);
    Frame frame;
    const int corners[][2] = {{255, 191}, {500, 7}};
    for (const auto& corner : corners) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                frame.set(corner[0] + dx, corner[1] + dy, WHITE);
                scale_frame(&plan, frame.bytes(), 4, W * 4, screen.pixels.data(), screen.pitch(), true);
                found.push_back(footprint(screen));
                frame.set(corner[0] + dx, corner[1] + dy, 0);
            }
        }
    }
    return found;
}

}  // namespace

TEST(Scalers, SharpShowsEveryFramePixelWithTheSameWeightAndNoWiderThanTheFactorAndTwo) {
    for (const Monitor& monitor : ODD_SCALES) {
        SCOPED_TRACE(testing::Message() << monitor.width << " x " << monitor.height);
        int left, top, width, height;
        scale_area_4_3(monitor.width, monitor.height, &left, &top, &width, &height);
        double expected = 255.0 * width / W * height / H;
        for (const Footprint& lit : lit_pixel_footprints(SCALER_SHARP, monitor)) {
            EXPECT_NEAR(static_cast<double>(lit.sum), expected, 0.02 * expected);
            EXPECT_LE(lit.columns, whole_factor(monitor) + 2);
            EXPECT_LE(lit.rows, whole_factor(monitor) + 2);
        }
    }
}

// The same positions through nearest: blocks of 2 x 3 and 3 x 3 screen
// pixels (2 x 2 where both short runs meet), the shimmer sharp removes.
TEST(Scalers, NearestMakesBlocksOfTwoAndThreeAt1080Lines) {
    std::vector<Footprint> lit = lit_pixel_footprints(SCALER_NEAREST, {1920, 1080});
    auto [fewest, most] = std::minmax_element(lit.begin(), lit.end(),
                                              [](const Footprint& a, const Footprint& b) { return a.sum < b.sum; });
    EXPECT_LE(fewest->sum, 6 * 255);
    EXPECT_EQ(most->sum, 9 * 255);
}

TEST(Scalers, IntegerMakesEveryFramePixelAWholeBlock) {
    for (const Monitor& monitor : ODD_SCALES) {
        SCOPED_TRACE(testing::Message() << monitor.width << " x " << monitor.height);
        int factor = whole_factor(monitor);
        for (const Footprint& lit : lit_pixel_footprints(SCALER_INTEGER, monitor)) {
            EXPECT_EQ(lit.sum, 255LL * factor * factor);
            EXPECT_EQ(lit.columns, factor);
            EXPECT_EQ(lit.rows, factor);
        }
    }
}

// Nearest, screen pixel by screen pixel, over a frame in which no two
// pixels are alike.
TEST(Scalers, NearestTakesTheFramePixelUnderEachScreenPixelsCentre) {
    Frame frame;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            frame.set(x, y, static_cast<std::uint32_t>(y << 12 | x));
        }
    }
    for (const Monitor& monitor : MONITORS) {
        SCOPED_TRACE(testing::Message() << monitor.width << " x " << monitor.height);
        int left, top, width, height;
        scale_area_4_3(monitor.width, monitor.height, &left, &top, &width, &height);
        Screen screen = scaled(SCALER_NEAREST, monitor, frame);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t expected = frame.pixels[static_cast<std::size_t>(((2 * y + 1) * H / (2 * height)) * W +
                                                                               (2 * x + 1) * W / (2 * width))];
                wrong += screen.at(left + x, top + y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Where the scale is whole, sharp has no edge to blend: all three agree.
TEST(Scalers, AtAWholeScaleAllThreeAreTheSame) {
    Frame frame;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            frame.set(x, y, static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) * 0x010101u);
        }
    }
    for (Monitor monitor : {Monitor{2048, 1536}, Monitor{1366, 768}}) {
        SCOPED_TRACE(testing::Message() << monitor.width << " x " << monitor.height);
        Screen nearest = scaled(SCALER_NEAREST, monitor, frame);
        EXPECT_EQ(scaled(SCALER_SHARP, monitor, frame).pixels, nearest.pixels);
        EXPECT_EQ(scaled(SCALER_INTEGER, monitor, frame).pixels, nearest.pixels);
    }
}

// Left half white, right half black: on every row the edge sits at the
// middle of the area within half a screen pixel, at most two pixels grey.
TEST(Scalers, TheEdgeBetweenTwoHalvesIsAtTheMiddleOfTheAreaAndNarrow) {
    Frame frame;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W / 2; ++x) {
            frame.set(x, y, WHITE);
        }
    }
    for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
        for (const Monitor& monitor : MONITORS) {
            SCOPED_TRACE(testing::Message() << "scaler " << scaler << ", " << monitor.width << " x " << monitor.height);
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
            Screen screen = scaled(scaler, monitor, frame);
            double middle = plan.left + plan.width / 2.0;
            for (int y = plan.top; y < plan.top + plan.height; ++y) {
                const std::uint32_t* row = screen.pixels.data() + static_cast<std::ptrdiff_t>(y) * screen.stride;
                long long sum = 0;
                int grey = 0;
                int wrong = 0;
                for (int x = 0; x < monitor.width; ++x) {
                    std::uint32_t value = row[x] & 0xFF;
                    sum += value;
                    grey += value != 0 && value != 255;
                    if (x < middle - 1.5) {
                        wrong += value != (x < plan.left ? 0u : 255u);
                    }
                    if (x > middle + 1.5) {
                        wrong += value != 0u;
                    }
                }
                ASSERT_EQ(wrong, 0) << "on row " << y << ": pixels away from the edge neither white nor black";
                ASSERT_LE(grey, 2) << "on row " << y;
                ASSERT_NEAR(plan.left + static_cast<double>(sum) / 255.0, middle, 0.5) << "on row " << y;
            }
        }
    }
}

// A white frame fills exactly its area; the bars are black when painted and
// left as they were when not.
TEST(Scalers, TheFrameFillsItsAreaAndTheBarsAreBlackOrLeftAlone) {
    Frame frame;
    std::fill(frame.pixels.begin(), frame.pixels.end(), WHITE);
    for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
        for (const Monitor& monitor : MONITORS) {
            for (bool paint_bars : {true, false}) {
                SCOPED_TRACE(testing::Message() << "scaler " << scaler << ", " << monitor.width << " x "
                                                << monitor.height << (paint_bars ? ", painted" : ""));
                ScalePlan plan;
                ASSERT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
                Screen screen = scaled(scaler, monitor, frame, paint_bars);
                int wrong = 0;
                for (int y = 0; y < screen.height; ++y) {
                    for (int x = 0; x < screen.width; ++x) {
                        bool inside =
                            x >= plan.left && x < plan.left + plan.width && y >= plan.top && y < plan.top + plan.height;
                        wrong += screen.at(x, y) != (inside ? WHITE : paint_bars ? 0u : GARBAGE);
                    }
                    // Nothing is written past a row's width, into the rest of its pitch.
                    for (int x = screen.width; x < screen.stride; ++x) {
                        wrong += screen.pixels[static_cast<std::size_t>(y * screen.stride + x)] != GARBAGE;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// Every lane level, from 32- and 24-bit frames, against the pixels worked
// out one by one from the plan, over the frame of black, lit and repeated
// groups and rows: a mix left out, a row taken from the wrong buffer or a
// stale pixel shows.
TEST(Scalers, EveryScreenPixelIsTheMixOfTheFramePixelsUnderIt) {
    const Frame frame = frame_of_groups_and_repeats();
    const std::vector<unsigned char> packed = packed_24(frame);
    for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
        for (const Monitor& monitor : MONITORS) {
            SCOPED_TRACE(testing::Message() << "scaler " << scaler << ", " << monitor.width << " x " << monitor.height);
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
            const Screen expected = plainly_scaled(plan, frame);
            for (LaneLevel level : {LANES_PORTABLE, LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
                if (choose_lane_level(level)) {
                    continue;
                }
                SCOPED_TRACE(lane_level_name(level));
                for (int bytes_per_pixel : {4, 3}) {
                    for (bool aligned : {false, true}) {
                        Screen screen(monitor.width, monitor.height, aligned);
                        scale_frame(&plan, bytes_per_pixel == 4 ? frame.bytes() : packed.data(), bytes_per_pixel,
                                    W * bytes_per_pixel, screen.first(), screen.pitch(), true);
                        int wrong = 0;
                        for (int y = 0; y < monitor.height; ++y) {
                            for (int x = 0; x < monitor.width; ++x) {
                                wrong += screen.at(x, y) != expected.at(x, y);
                            }
                        }
                        EXPECT_EQ(wrong, 0)
                            << "from " << 8 * bytes_per_pixel << "-bit frames" << (aligned ? ", rows aligned" : "");
                    }
                }
            }
            choose_lane_level(lane_level_offered());
        }
    }
}

// Every lane level that this build and processor offer against the portable
// one, over a frame in which neighbours differ and over one of black, lit
// and repeated groups and rows, from 32-bit and 24-bit frames.
TEST(Scalers, EveryLaneLevelMakesThePortablePixels) {
    for (const Frame& frame : {frame_of_neighbours_that_differ(), frame_of_groups_and_repeats()}) {
        const std::vector<unsigned char> packed = packed_24(frame);
        for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
            for (const Monitor& monitor : MONITORS) {
                SCOPED_TRACE(testing::Message()
                             << "scaler " << scaler << ", " << monitor.width << " x " << monitor.height);
                ScalePlan plan;
                ASSERT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
                ASSERT_FALSE(choose_lane_level(LANES_PORTABLE));
                Screen plain(monitor.width, monitor.height);
                scale_frame(&plan, frame.bytes(), 4, W * 4, plain.pixels.data(), plain.pitch(), true);
                for (LaneLevel level : {LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
                    if (choose_lane_level(level)) {
                        continue;
                    }
                    SCOPED_TRACE(lane_level_name(level));
                    Screen fast(monitor.width, monitor.height);
                    scale_frame(&plan, frame.bytes(), 4, W * 4, fast.pixels.data(), fast.pitch(), true);
                    EXPECT_TRUE(fast.pixels == plain.pixels);
                    Screen fast_24(monitor.width, monitor.height);
                    scale_frame(&plan, packed.data(), 3, W * 3, fast_24.pixels.data(), fast_24.pitch(), true);
                    EXPECT_TRUE(fast_24.pixels == plain.pixels);
                }
                choose_lane_level(lane_level_offered());
            }
        }
    }
}

// A 16- or 15-bit screen shows what a 32-bit one does, each channel cut to
// its high bits, at every lane level, from 32- and 24-bit frames; the bars
// are black and the rows' slack past the width is left alone.
TEST(Scalers, SixteenAndFifteenBitScreensTakeTheHighBitsOfTheThirtyTwoBitPixels) {
    const struct {
        ScreenPixelFormat format;
        std::uint16_t (*cut)(std::uint32_t pixel);
    } formats[] = {
        {SCREEN_RGB565,
         [](std::uint32_t p) {
             return static_cast<std::uint16_t>(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
         }},
        {SCREEN_XRGB1555,
         [](std::uint32_t p) {
             return static_cast<std::uint16_t>(((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
         }},
    };
    constexpr std::uint16_t GARBAGE_16 = 0xA5C3;
    const Frame frame = frame_of_neighbours_that_differ();
    const std::vector<unsigned char> packed = packed_24(frame);
    for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
        for (const Monitor& monitor : ODD_SCALES) {
            SCOPED_TRACE(testing::Message() << "scaler " << scaler << ", " << monitor.width << " x " << monitor.height);
            ASSERT_FALSE(choose_lane_level(LANES_PORTABLE));
            const Screen wide = scaled(scaler, monitor, frame);
            ScalePlan plan;
            ASSERT_FALSE(scale_plan_make(&plan, scaler, monitor.width, monitor.height));
            for (LaneLevel level : {LANES_PORTABLE, LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
                if (choose_lane_level(level)) {
                    continue;
                }
                SCOPED_TRACE(lane_level_name(level));
                for (const auto& entry : formats) {
                    SCOPED_TRACE(testing::Message() << "format " << entry.format);
                    for (int bytes_per_pixel : {4, 3}) {
                        // Rows of an odd number of pixels, so that no row starts
                        // aligned, and rows of whole 32-byte lines from a 32-byte
                        // boundary, with slack after each.
                        for (bool aligned : {false, true}) {
                            const int stride = aligned ? (monitor.width + 15) / 16 * 16 + 16 : monitor.width + 13;
                            std::vector<std::uint16_t> memory(static_cast<std::size_t>(stride * monitor.height) + 16,
                                                              GARBAGE_16);
                            std::size_t offset = 0;
                            while (aligned && reinterpret_cast<std::uintptr_t>(memory.data() + offset) % 32 != 0) {
                                ++offset;
                            }
                            std::uint16_t* screen = memory.data() + offset;
                            scale_frame(&plan, bytes_per_pixel == 4 ? frame.bytes() : packed.data(), bytes_per_pixel,
                                        W * bytes_per_pixel, screen, stride * 2, true, entry.format);
                            int wrong = 0;
                            int slack_touched = 0;
                            for (int y = 0; y < monitor.height; ++y) {
                                for (int x = 0; x < stride; ++x) {
                                    const std::uint16_t got = screen[static_cast<std::size_t>(y * stride + x)];
                                    if (x >= monitor.width) {
                                        slack_touched += got != GARBAGE_16;
                                    } else {
                                        wrong += got != entry.cut(wide.at(x, y));
                                    }
                                }
                            }
                            EXPECT_EQ(wrong, 0)
                                << "from " << 8 * bytes_per_pixel << "-bit frames" << (aligned ? ", rows aligned" : "");
                            EXPECT_EQ(slack_touched, 0);
                        }
                    }
                }
            }
            choose_lane_level(lane_level_offered());
        }
    }
}

TEST(Scalers, TwentyFourBitFramesScaleAsThirtyTwoBitOnes) {
    const Frame frame = frame_of_neighbours_that_differ();
    const std::vector<unsigned char> packed = packed_24(frame);
    for (Scaler scaler : {SCALER_SHARP, SCALER_INTEGER, SCALER_NEAREST}) {
        SCOPED_TRACE(testing::Message() << "scaler " << scaler);
        ScalePlan plan;
        ASSERT_FALSE(scale_plan_make(&plan, scaler, 1920, 1080));
        Screen screen(1920, 1080);
        scale_frame(&plan, packed.data(), 3, W * 3, screen.pixels.data(), screen.pitch(), true);
        EXPECT_TRUE(screen.pixels == scaled(scaler, {1920, 1080}, frame).pixels);
    }
}

// The pointer is mapped to frame coordinates by SDL's logical size, as it
// was before these scalers: nearest and sharp draw into exactly that area.
// SDL's dummy video driver gives the renderer a window without a display.
TEST(Scalers, TheAreaIsTheOneSdlMapsThePointerThrough) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    for (const Monitor& monitor : MONITORS) {
        SCOPED_TRACE(testing::Message() << monitor.width << " x " << monitor.height);
        SDL_Window* window = SDL_CreateWindow("scalers", 0, 0, monitor.width, monitor.height, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_RenderSetLogicalSize(renderer, W, H), 0);
        int left, top, width, height;
        scale_area_4_3(monitor.width, monitor.height, &left, &top, &width, &height);
        int x = 0;
        int y = 0;
        SDL_RenderLogicalToWindow(renderer, 0, 0, &x, &y);
        EXPECT_EQ(x, left);
        EXPECT_EQ(y, top);
        SDL_RenderLogicalToWindow(renderer, W, H, &x, &y);
        EXPECT_EQ(x, left + width);
        EXPECT_EQ(y, top + height);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The GPU's two steps: the factor whose linear filtering leaves the frame
// pixels' weights the most even, the largest that fits or the next.
TEST(Scalers, SharpOnTheGpuTakesTheWholeFactorThatKeepsPixelsEven) {
    const struct {
        int width;  // of the 4:3 area
        int height;
        int factor;
    } cases[] = {
        {1440, 1080, 3},  // 1920 x 1080: 2 would leave 9 % between pixels, 3 leaves 2.7 %
        {1920, 1440, 4},  // 2560 x 1440
        {1200, 900, 2},   // 1600 x 900: here the larger one is worse
        {1280, 960, 2},   // 1280 x 1024: both even, the smaller
        {1024, 768, 2},   // whole already
        {400, 300, 1},    // below the frame's size
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sharp_whole_factor(c.width, c.height), c.factor) << c.width << " x " << c.height;
    }
}

TEST(Scalers, TheLayerSettingNamesTheThree) {
    Scaler scaler = SCALER_NEAREST;
    EXPECT_TRUE(scaler_named("sharp", &scaler));
    EXPECT_EQ(scaler, SCALER_SHARP);
    EXPECT_TRUE(scaler_named("integer", &scaler));
    EXPECT_EQ(scaler, SCALER_INTEGER);
    EXPECT_TRUE(scaler_named("nearest", &scaler));
    EXPECT_EQ(scaler, SCALER_NEAREST);
    EXPECT_FALSE(scaler_named("sdl", &scaler));
    EXPECT_FALSE(scaler_named(nullptr, &scaler));
}

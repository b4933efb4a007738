/*
 * Checks blur_32 and blur_24, which replace each pixel between the top and bottom rows by the
 * average of its four neighbours, working in place. Going from left to right and downwards, a
 * pixel reads its upper and left neighbours already blurred and its right and lower ones still
 * old, so light runs further down and to the right. Tests paint one picture into both buffers with
 * set, run pass, and read through at, which also compares the formats. The noise test instead
 * fills the buffers directly and compares two lane levels with a plain reference.
 */
#include "raster/blur.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "lanes/lane_level.h"

namespace {

// Both formats side by side, fed the same picture; every check reads both.
struct Blur : ::testing::Test {
    std::unique_ptr<BackBuffer32> back32{new BackBuffer32};
    std::unique_ptr<BackBuffer24> back24{new BackBuffer24};

    void SetUp() override {
        std::memset(back32.get(), 0, sizeof(BackBuffer32));
        std::memset(back24.get(), 0, sizeof(BackBuffer24));
    }
    void set(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        const int index = y * SCREEN_WIDTH + x;
        back32->pixels[index] = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
        // Three bytes for each pixel, blue first, with no padding between rows.
        back24->bytes[3 * index] = blue;
        back24->bytes[3 * index + 1] = green;
        back24->bytes[3 * index + 2] = red;
    }
    void pass(int count = 1) {
        for (int i = 0; i < count; ++i) {
            blur_32(back32.get());
            blur_24(back24.get());
        }
    }
    // The pixel as red << 16 | green << 8 | blue, checked to agree in both formats.
    std::uint32_t at(int x, int y) {
        const int index = y * SCREEN_WIDTH + x;
        const std::uint8_t* bytes = back24->bytes + 3 * index;
        const std::uint32_t from24 = static_cast<std::uint32_t>(bytes[2] << 16 | bytes[1] << 8 | bytes[0]);
        // EXPECT and not ASSERT, because a fatal check can only stand in a function that returns
        // void.
        EXPECT_EQ(back32->pixels[index], from24) << x << ", " << y;
        return back32->pixels[index];
    }
    // The largest value of any single channel, not of a whole pixel. Reading through at compares
    // the two formats at every pixel on the way.
    std::uint32_t brightest() {
        std::uint32_t most = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                const std::uint32_t pixel = at(x, y);
                for (int shift = 0; shift <= 16; shift += 8) {
                    most = std::max(most, (pixel >> shift) & 0xFF);
                }
            }
        }
        return most;
    }
};

// The pass as plainly as it can be written: per pixel, per channel, in place.
void reference_blur_32(BackBuffer32* back) {
    std::uint32_t* p = back->pixels;
    // With w = i + 512 the loop covers rows 1 to 382; rows 0 and 383 are read but not written. The
    // neighbour w - 1 of column 0 is column 511 of the row above, and w + 1 of column 511 is
    // column 0 of the row below.
    for (int i = 0; i < 512 * 382; ++i) {
        const int w = i + 512;
        std::uint32_t result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // The largest sum is 4 * 255 = 1020, whose quarter still fits the channel. The top
            // byte is not read, so it comes out as 0.
            const std::uint32_t sum = ((p[w - 512] >> shift) & 0xFF) + ((p[w + 512] >> shift) & 0xFF) +
                                      ((p[w - 1] >> shift) & 0xFF) + ((p[w + 1] >> shift) & 0xFF);
            result |= (sum / 4) << shift;
        }
        p[w] = result;
    }
}

}  // namespace

TEST_F(Blur, SinglePixelSpreadsDownAndRightInPlace) {
    set(100, 100, 255, 0, 0);
    pass();
    // Columns and rows 99 to 102. Pixel (100, 99) sees the 255 below it: 255 / 4 = 63, and (99,
    // 100) gets the same from its right. Then (100, 100) reads the new 63 above and 63 to the
    // left: 126 / 4 = 31. Pixel (101, 100) follows with (31 + 15) / 4 = 11.
    const std::uint32_t expected[4][4] = {
        {0, 63, 15, 3},
        {63, 31, 11, 3},
        {15, 11, 5, 2},
        {3, 3, 2, 1},
    };
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const bool in_table = x >= 99 && x <= 102 && y >= 99 && y <= 102;
            const std::uint32_t red = in_table ? expected[y - 99][x - 99] : 0;
            ASSERT_EQ(at(x, y), red << 16) << x << ", " << y;
        }
    }
}

TEST_F(Blur, SinglePixelIsBlackAfterTenPasses) {
    set(100, 100, 0, 0, 255);
    // Pins the exact pass: a trace must remain after nine and nothing after ten, as dividing drops
    // the remainder each time.
    pass(9);
    EXPECT_GT(brightest(), 0u);
    pass();
    EXPECT_EQ(brightest(), 0u);
}

TEST_F(Blur, LitSquareFadesOut) {
    for (int y = 150; y <= 159; ++y) {
        for (int x = 200; x <= 209; ++x) {
            set(x, y, 0, 255, 0);
        }
    }
    const struct {
        int passes;
        std::uint32_t brightest;
    } stages[] = {{1, 254}, {20, 127}, {50, 39}, {86, 1}, {87, 0}};
    int done = 0;
    for (const auto& stage : stages) {
        // The stages count passes from the start, so only the difference is run: 1, 19, 30, 36 and
        // 1.
        pass(stage.passes - done);
        done = stage.passes;
        EXPECT_EQ(brightest(), stage.brightest) << "after " << stage.passes << " passes";
    }
}

TEST_F(Blur, LightCrossesFromTheRightEdgeToTheLeft) {
    set(511, 50, 255, 0, 0);
    pass();
    // Pixel (511, 49) takes 63 from the light below it. It comes directly before (0, 50) in
    // memory, which therefore gets 63 / 4 = 15, and (1, 50) gets 15 / 4 = 3. Pixel (0, 51) reads
    // 31 from (511, 50) and 15 from above: 46 / 4 = 11.
    const struct {
        int x, y;
        std::uint32_t red;
    } cases[] = {{511, 49, 63}, {510, 50, 63}, {511, 50, 31}, {0, 50, 15}, {1, 50, 3}, {0, 51, 11}, {511, 51, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(at(c.x, c.y), c.red << 16) << c.x << ", " << c.y;
    }
}

TEST_F(Blur, LightInRowZeroStaysAndLightsTheRowsBelow) {
    set(100, 0, 0, 255, 0);
    for (int i = 0; i < 5; ++i) {
        pass();
        EXPECT_EQ(at(100, 0), 255u << 8);
    }
    // Five passes have lit the rows below, so both buffers must be black again before a single
    // pass is measured.
    SetUp();
    set(100, 0, 0, 255, 0);
    pass();
    // 255 / 4 = 63 below the light; its right and lower neighbours then read that new 63 and get
    // 15.
    EXPECT_EQ(at(100, 1), 63u << 8);
    EXPECT_EQ(at(101, 1), 15u << 8);
    EXPECT_EQ(at(100, 2), 15u << 8);
}

TEST_F(Blur, UniformColourStays) {
    // The outer rows are painted too, or darkness would creep in from them. Four equal values
    // divide without remainder, and 4 * 0xFE = 1016 needs more than eight bits on the way.
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            set(x, y, 0x12, 0x34, 0xFE);
        }
    }
    pass(3);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            ASSERT_EQ(at(x, y), 0x1234FEu) << x << ", " << y;
        }
    }
}

// A noisy picture with noisy top bytes: the outer rows stay bit for bit, every
// written pixel loses its top byte, and both formats, each in both its forms,
// match the plain pass.
TEST_F(Blur, MatchesThePlainPassOnNoise) {
    // The fixed seed gives the same picture on each run.
    std::mt19937 noise(7);
    for (std::uint32_t& pixel : back32->pixels) {
        pixel = static_cast<std::uint32_t>(noise());
    }
    for (int index = 0; index < SCREEN_PIXELS; ++index) {
        const std::uint32_t pixel = back32->pixels[index];
        back24->bytes[3 * index] = pixel & 0xFF;
        back24->bytes[3 * index + 1] = (pixel >> 8) & 0xFF;
        back24->bytes[3 * index + 2] = (pixel >> 16) & 0xFF;
    }
    // All copies are taken after the noise is in place, so every form starts from the same
    // picture.
    std::unique_ptr<BackBuffer32> expected{new BackBuffer32(*back32)};
    std::unique_ptr<BackBuffer32> words{new BackBuffer32(*back32)};
    std::unique_ptr<BackBuffer24> before24{new BackBuffer24(*back24)};
    std::unique_ptr<BackBuffer24> words24{new BackBuffer24(*back24)};
    for (int round = 0; round < 3; ++round) {
        reference_blur_32(expected.get());
        // The blur functions take no level, so it has to be chosen anew before each pair of calls.
        // The offered level comes second and is the one left in force after the test.
        ASSERT_FALSE(choose_lane_level(LANES_PORTABLE));
        blur_32(words.get());
        blur_24(words24.get());
        ASSERT_FALSE(choose_lane_level(lane_level_offered()));
        blur_32(back32.get());
        blur_24(back24.get());
    }
    ASSERT_EQ(std::memcmp(words->pixels, expected->pixels, sizeof(BackBuffer32)), 0);
    ASSERT_EQ(std::memcmp(words24->bytes, back24->bytes, sizeof(BackBuffer24)), 0);
    for (int index = 0; index < SCREEN_PIXELS; ++index) {
        const int y = index / SCREEN_WIDTH;
        const std::uint32_t pixel = back32->pixels[index];
        ASSERT_EQ(pixel, expected->pixels[index]) << index;
        // Rows 0 and 383 are left out because their noisy top bytes must survive.
        if (y >= 1 && y <= 382) {
            ASSERT_EQ(pixel >> 24, 0u) << index;
        }
        const std::uint8_t* bytes = back24->bytes + 3 * index;
        ASSERT_EQ(bytes[0], pixel & 0xFF) << index;
        ASSERT_EQ(bytes[1], (pixel >> 8) & 0xFF) << index;
        ASSERT_EQ(bytes[2], (pixel >> 16) & 0xFF) << index;
    }
    // A row takes 512 * 3 = 1536 bytes, so these are rows 0 and 383. The 32-bit outer rows are
    // covered by the comparison with expected, which does not write them.
    EXPECT_EQ(std::memcmp(back24->bytes, before24->bytes, 1536), 0);
    EXPECT_EQ(std::memcmp(back24->bytes + 383 * 1536, before24->bytes + 383 * 1536, 1536), 0);
}

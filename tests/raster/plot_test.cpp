/*
 * Checks the steps between a computed position and a stored pixel: rounding to an integer, reading
 * the depth buffer, and the depth-tested plots in both pixel formats. A plot goes through only
 * inside the interior, columns 1 to 510 and rows 1 to 382, and only if its depth is below the
 * stored one; it then writes colour and depth together. The fixture starts each test with every
 * depth at DEPTH_FAR and both pictures black, so any write can be seen.
 */
#include "raster/plot.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

struct Buffers : ::testing::Test {
    std::unique_ptr<DepthBuffer> depth{new DepthBuffer};
    std::unique_ptr<BackBuffer32> back32{new BackBuffer32};
    std::unique_ptr<BackBuffer24> back24{new BackBuffer24};

    void SetUp() override {
        reset_depth(depth.get());
        std::memset(back32.get(), 0, sizeof(BackBuffer32));
        std::memset(back24.get(), 0, sizeof(BackBuffer24));
    }
    std::int32_t stored_depth(int x, int y) const { return depth->depth[y * SCREEN_WIDTH + x]; }
};

}  // namespace

TEST(RoundToInt, TiesGoToTheEvenInteger) {
    // Besides the ties, the values next to them matter: adding 0.5 to 0.49999997f in single
    // precision already gives 1, so rounding by adding and cutting off would fail there. 8388607.5
    // is the largest float with a fraction, and 2147483520 the largest below 2^31.
    const struct {
        float value;
        std::int32_t expected;
    } cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        {0.49999997f, 0},
        {0.50000006f, 1},
        {-0.50000006f, -1},
        {2.4999998f, 2},
        {256.5f, 256},
        {257.5f, 258},
        {255.5f, 256},
        {192.5f, 192},
        {-0.0f, 0},
        {0.0f, 0},
        {1e-30f, 0},
        {-299.7f, -300},
        {4194303.5f, 4194304},
        {8388607.5f, 8388608},
        {-8388607.5f, -8388608},
        {8388609.0f, 8388609},
        {16777216.0f, 16777216},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_int(c.value), c.expected) << c.value;
    }
}

TEST(RoundToInt, AgreesWithNearbyintAcrossTheRange) {
    // Every 97th float bit pattern between -2^31 and 2^31, both signs.
    for (std::uint32_t bits = 0; bits < 0x4F000000u; bits += 97) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // nearbyint follows the current rounding mode, by default to nearest with ties to even.
        const auto expected = static_cast<std::int32_t>(std::nearbyint(value));
        ASSERT_EQ(round_to_int(value), expected) << value;
        ASSERT_EQ(round_to_int(-value), -expected) << -value;
    }
}

TEST(RoundToInt, OutOfRangeAndNanGiveTheUndrawableMinimum) {
    // The first two are the nearest floats outside the range on either side: 2^31 itself, and
    // -2^31 - 256.
    const float cases[] = {2147483648.0f,
                           -2147483904.0f,
                           1e20f,
                           -1e20f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float value : cases) {
        EXPECT_EQ(round_to_int(value), std::numeric_limits<std::int32_t>::min()) << value;
    }
}

TEST_F(Buffers, DepthAtGivesZeroOutsideTheInterior) {
    // With 1234 in the border entries too, a 0 can only come from the bounds check and not from
    // the buffer.
    for (std::int32_t& entry : depth->depth) {
        entry = 1234;
    }
    const struct {
        std::int32_t x, y, expected;
    } cases[] = {
        {0, 100, 0},   {511, 100, 0},    {100, 0, 0},      {100, 383, 0}, {-1, 100, 0},
        {512, 100, 0}, {100, -5, 0},     {100, 384, 0},    {0, 0, 0},     {INT32_MIN, INT32_MIN, 0},
        {1, 1, 1234},  {510, 382, 1234}, {256, 192, 1234},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(depth_at(depth.get(), c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
}

TEST_F(Buffers, PlotsOnTheBorderWriteNothingForAnyDepth) {
    // The point (-3, 7) would give index 7 * 512 - 3 = 3581, which is the interior pixel (509, 6).
    // The coordinates must be tested, not the index.
    const std::int32_t border[][2] = {{0, 100}, {511, 100}, {100, 0}, {100, 383}, {0, 0}, {511, 383}, {-3, 7}};
    for (const auto& at : border) {
        // depth_at gives 0 on the border, which stops depths from 0 up. The negative ones lie
        // below 0 and would pass that comparison, so the border has to be refused for them as
        // well.
        for (std::int32_t z : {-1000, -1, 0, 1, 63999}) {
            plot_32(back32.get(), depth.get(), at[0], at[1], z, 0x11, 0x22, 0x33);
            plot_24(back24.get(), depth.get(), at[0], at[1], z, 0x11, 0x22, 0x33);
        }
    }
    for (std::uint32_t pixel : back32->pixels) {
        ASSERT_EQ(pixel, 0u);
    }
    for (std::uint8_t byte : back24->bytes) {
        ASSERT_EQ(byte, 0u);
    }
    for (std::int32_t entry : depth->depth) {
        ASSERT_EQ(entry, DEPTH_FAR);
    }
}

TEST_F(Buffers, DepthTestIsStrictAndKeepsTheFirstOfEqualDepths) {
    // A depth equal to DEPTH_FAR is not below the initial entry, so nothing that far away is
    // drawn, even on an empty buffer.
    plot_32(back32.get(), depth.get(), 10, 20, DEPTH_FAR, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(back32->pixels[20 * 512 + 10], 0u);
    EXPECT_EQ(stored_depth(10, 20), DEPTH_FAR);

    plot_32(back32.get(), depth.get(), 10, 20, 63999, 0x11, 0x22, 0x33);
    EXPECT_EQ(back32->pixels[20 * 512 + 10], 0x00112233u);
    EXPECT_EQ(stored_depth(10, 20), 63999);

    plot_32(back32.get(), depth.get(), 10, 20, 63999, 0x44, 0x55, 0x66);
    EXPECT_EQ(back32->pixels[20 * 512 + 10], 0x00112233u);

    plot_32(back32.get(), depth.get(), 10, 20, 63998, 0x44, 0x55, 0x66);
    EXPECT_EQ(back32->pixels[20 * 512 + 10], 0x00445566u);
    EXPECT_EQ(stored_depth(10, 20), 63998);

    // Negative depths are nearer still and are drawn inside the interior.
    plot_32(back32.get(), depth.get(), 10, 20, -5, 0x01, 0x02, 0x03);
    EXPECT_EQ(back32->pixels[20 * 512 + 10], 0x00010203u);
    EXPECT_EQ(stored_depth(10, 20), -5);
}

TEST_F(Buffers, PixelBytesAreBlueGreenRed) {
    // The two plots share one depth buffer and so use different pixels; at the same one the second
    // would fail on the equal depth of 300.
    plot_32(back32.get(), depth.get(), 510, 382, 300, 0x11, 0x22, 0x33);
    plot_24(back24.get(), depth.get(), 1, 1, 300, 0x11, 0x22, 0x33);
    // Reads the 32-bit word byte by byte as it lies in memory, lowest byte first on a
    // little-endian machine.
    const auto* bytes32 = reinterpret_cast<const std::uint8_t*>(back32->pixels) + 4 * (382 * 512 + 510);
    EXPECT_EQ(bytes32[0], 0x33);
    EXPECT_EQ(bytes32[1], 0x22);
    EXPECT_EQ(bytes32[2], 0x11);
    EXPECT_EQ(bytes32[3], 0x00);
    // Row 1 begins at byte 512 * 3 = 1536 and column 1 three bytes later.
    const std::uint8_t* bytes24 = back24->bytes + 1536 + 3;
    EXPECT_EQ(bytes24[0], 0x33);
    EXPECT_EQ(bytes24[1], 0x22);
    EXPECT_EQ(bytes24[2], 0x11);
    // The bytes on either side belong to pixels (0, 1) and (2, 1); a write of more than three
    // bytes would show there.
    EXPECT_EQ(bytes24[-1], 0x00);
    EXPECT_EQ(bytes24[3], 0x00);
    EXPECT_EQ(stored_depth(1, 1), 300);
    EXPECT_EQ(stored_depth(510, 382), 300);
}

/*
 * Checks how a list of particles becomes pixels: drift and rotated are added, the sum is rounded
 * to integers, X and Y are scaled by 250 / Z around the centre (256, 192), and the result goes
 * through the depth test. Tests build a list with make, draw it in both formats and look for the
 * lit pixel, which must be the same in both. The last test moves a single particle through many
 * random positions and compares each with a separate evaluation that rounds at every step.
 */
#include "raster/render.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "particles/particle_system.h"
#include "raster/plot.h"

namespace {

struct Placed {
    Vec3 drift;
    Vec3 rotated;
    Rgb colour;
};

struct Render : ::testing::Test {
    std::unique_ptr<DepthBuffer> depth{new DepthBuffer};
    std::unique_ptr<BackBuffer32> back32{new BackBuffer32};
    std::unique_ptr<BackBuffer24> back24{new BackBuffer24};
    // Null until the first make, which hands that null to free_system before it creates anything.
    ParticleSystem* system = nullptr;

    void SetUp() override {
        reset_depth(depth.get());
        std::memset(back32.get(), 0, sizeof(BackBuffer32));
        std::memset(back24.get(), 0, sizeof(BackBuffer24));
    }
    void TearDown() override { free_system(system); }

    void make(const std::vector<Placed>& placed) {
        // Frees the list of the previous case, so a test may call make as often as it likes.
        free_system(system);
        system = create_system(static_cast<std::int32_t>(placed.size()));
        ASSERT_NE(system, nullptr);
        // The system leads to its first particle through next. With nothing placed the loop below
        // does not run and the pointer is not followed.
        Particle* particle = system->next;
        for (const Placed& p : placed) {
            particle->drift = p.drift;
            particle->rotated = p.rotated;
            particle->colour = p.colour;
            // Unlike the colours the tests place, so drawing from the wrong field would show.
            particle->base_colour = {0x99, 0x99, 0x99};
            particle = particle->next;
        }
    }
    // Draws in both formats through two fresh depth buffers.
    void draw() {
        reset_depth(depth.get());
        render_system_24(system, back24.get(), depth.get());
        // Without this second reset the 32-bit drawing would meet its own depths from the 24-bit
        // one, fail the strict test and leave its buffer black. The depths that tests read
        // afterwards are those of the 32-bit drawing.
        reset_depth(depth.get());
        render_system_32(system, back32.get(), depth.get());
    }
    // The one lit pixel of both back buffers, which must agree; -1, -1 if none.
    void lit_pixel(int& x, int& y) {
        x = y = -1;
        int count = 0;
        for (int index = 0; index < SCREEN_PIXELS; ++index) {
            const std::uint8_t* bytes24 = back24->bytes + 3 * index;
            const std::uint32_t from24 = static_cast<std::uint32_t>(bytes24[2] << 16 | bytes24[1] << 8 | bytes24[0]);
            ASSERT_EQ(back32->pixels[index], from24) << index;
            if (back32->pixels[index] != 0) {
                x = index % SCREEN_WIDTH;
                y = index / SCREEN_WIDTH;
                ++count;
            }
        }
        ASSERT_LE(count, 1);
    }
};

constexpr Rgb ORANGE = {0xF0, 0x80, 0x10};

}  // namespace

TEST_F(Render, ProjectsThroughThePinhole) {
    // For {50, -25, 300}, x is 50 * 250 / 300 + 256 = 297.67, so 298, and y is 192 - 20.83 =
    // 171.17, so 171. Ties go to even: {1, 1, 500} gives 256.5 and 192.5, drawn at 256 and 192,
    // while {3, 3, 500} gives 257.5 and 193.5, drawn at 258 and 194. {256, 192, 250} lands on 512,
    // 384 and {-256, -192, 250} on 0, 0, both outside the interior.
    const struct {
        Vec3 world;
        int x, y;  // -1, -1: not drawn
    } cases[] = {
        {{0, 0, 1}, 256, 192},       {{0, 0, 5000}, 256, 192},  {{50, -25, 300}, 298, 171}, {{1, 1, 500}, 256, 192},
        {{3, 3, 500}, 258, 194},     {{-1, -1, 500}, 256, 192}, {{256, 192, 250}, -1, -1},  {{-256, -192, 250}, -1, -1},
        {{254, 190, 250}, 510, 382}, {{-255, -191, 250}, 1, 1}, {{10, 10, 0}, -1, -1},      {{10, 10, -200}, -1, -1},
        {{0, 0, 64000}, -1, -1},     {{0, 0, 63999}, 256, 192},
    };
    for (const auto& c : cases) {
        // Blackens both pictures again, since lit_pixel allows one lit pixel at most.
        SetUp();
        make({{c.world, {0, 0, 0}, ORANGE}});
        draw();
        int x, y;
        lit_pixel(x, y);
        EXPECT_EQ(x, c.x) << c.world.x << ", " << c.world.y << ", " << c.world.z;
        EXPECT_EQ(y, c.y) << c.world.x << ", " << c.world.y << ", " << c.world.z;
        if (c.x >= 0) {
            EXPECT_EQ(back32->pixels[c.y * SCREEN_WIDTH + c.x], 0x00F08010u);
            EXPECT_EQ(depth->depth[c.y * SCREEN_WIDTH + c.x], static_cast<std::int32_t>(c.world.z));
        }
    }
}

TEST_F(Render, WorldPositionIsASinglePrecisionSumRoundedToEven) {
    // In the fourth case X is 0.25 + 0.75 = 1 and Z is 2, so the column is 1 * 250 / 2 + 256 =
    // 381. The last case adds up to (50, -25, 300), and leaving out either part would move it.
    const struct {
        Vec3 drift, rotated;
        int x, y;
    } cases[] = {
        // Z of 0.5 rounds to 0: not drawn. 1.5 rounds to 2.
        {{0, 0, 0.25f}, {0, 0, 0.25f}, -1, -1},
        {{0, 0, 1.0f}, {0, 0, 0.5f}, 256, 192},
        // 0.5 + 2^-30 is 0.5 in single precision, and X rounds to 0: with Z = 2
        // a 1 would land on column 381.
        {{0.5f, 0, 1.5f}, {std::ldexp(1.0f, -30), 0, 0}, 256, 192},
        {{0.25f, 0, 1.0f}, {0.75f, 0, 1.0f}, 381, 192},
        // drift and rotated each play their part.
        {{40.0f, 0, 100.0f}, {10.0f, -25.0f, 200.0f}, 298, 171},
    };
    for (const auto& c : cases) {
        SetUp();
        make({{c.drift, c.rotated, ORANGE}});
        draw();
        int x, y;
        lit_pixel(x, y);
        EXPECT_EQ(x, c.x) << c.drift.x << " " << c.drift.z;
        EXPECT_EQ(y, c.y) << c.drift.x << " " << c.drift.z;
    }
    make({{{0, 0, 1.0f}, {0, 0, 0.5f}, ORANGE}});
    draw();
    // The buffer keeps the rounded Z, 2 for 1.5, and not the sum itself.
    EXPECT_EQ(depth->depth[192 * SCREEN_WIDTH + 256], 2);
}

TEST_F(Render, EarlierParticleWinsATieAndNearerOneWins) {
    const Rgb first = {0x01, 0x02, 0x03};
    const Rgb second = {0xA0, 0xB0, 0xC0};
    make({{{0, 0, 300}, {0, 0, 0}, first}, {{0, 0, 300}, {0, 0, 0}, second}});
    draw();
    EXPECT_EQ(back32->pixels[192 * SCREEN_WIDTH + 256], 0x00010203u);
    // 299.4 rounds to 299 and is nearer than 300. Depths are compared after rounding, so 299.6
    // would become 300 and lose the tie to the first particle.
    make({{{0, 0, 300}, {0, 0, 0}, first}, {{0, 0, 299.4f}, {0, 0, 0}, second}});
    draw();
    EXPECT_EQ(back32->pixels[192 * SCREEN_WIDTH + 256], 0x00A0B0C0u);
    EXPECT_EQ(back24->bytes[3 * (192 * SCREEN_WIDTH + 256)], 0xC0);
    EXPECT_EQ(depth->depth[192 * SCREEN_WIDTH + 256], 299);
}

TEST_F(Render, PositionsOutOfRangeOrNotANumberAreNotDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Above 2^31, so rounding turns it into the smallest integer whatever its sign. As X or Y that
    // still projects far outside the picture, about -8.9 million even at Z = 60000; as Z it is not
    // positive.
    const float huge = 3e9f;
    const Vec3 cases[] = {{nan, 0, 300},  {0, nan, 300},     {0, 0, nan},  {huge, 0, 300}, {-huge, 0, 300},
                          {0, huge, 300}, {0, -huge, 60000}, {0, 0, huge}, {0, 0, -huge}};
    for (const Vec3& world : cases) {
        SetUp();
        make({{world, {0, 0, 0}, ORANGE}});
        draw();
        int x, y;
        lit_pixel(x, y);
        EXPECT_EQ(x, -1) << world.x << ", " << world.y << ", " << world.z;
    }
}

TEST_F(Render, AnEmptySystemChangesNeitherBuffer) {
    // The system itself exists, with no particles in it.
    make({});
    draw();
    for (std::uint32_t pixel : back32->pixels) {
        ASSERT_EQ(pixel, 0u);
    }
    for (std::int32_t entry : depth->depth) {
        ASSERT_EQ(entry, DEPTH_FAR);
    }
}

TEST_F(Render, DrawsTheFadedColourNotTheBaseColour) {
    make({{{0, 0, 300}, {0, 0, 0}, {0x12, 0x34, 0x56}}});
    draw();
    EXPECT_EQ(back32->pixels[192 * SCREEN_WIDTH + 256], 0x00123456u);
}

// The compiled projection against a step-by-step evaluation in which every
// rounding to 32 bits is forced through a volatile: a value kept in double
// precision or a fused multiply-add by the optimiser shows up as a mismatch.
namespace {

float stored(double value) {
    volatile float result = static_cast<float>(value);
    return result;
}

// The cast needs a value that fits 32 bits. In the test below X and Y stay within about 400, so
// even at Z = 1 the projected value is near 100000.
std::int32_t stored_round(float value) {
    volatile float whole = std::nearbyint(value);
    return static_cast<std::int32_t>(whole);
}

}  // namespace

TEST_F(Render, CompiledProjectionMatchesStepByStepEvaluation) {
    std::mt19937 noise(11);
    std::uniform_real_distribution<float> spread(-300.0f, 300.0f);
    std::uniform_real_distribution<float> depth_spread(0.0f, 700.0f);
    // One particle serves all trials; only its position is rewritten.
    make({{{0, 0, 0}, {0, 0, 0}, ORANGE}});
    Particle* particle = system->next;
    int mismatches = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // The values in braces are drawn from left to right, so the order of the random numbers is
        // fixed.
        particle->drift = {spread(noise), spread(noise), depth_spread(noise)};
        // A third of the spread is about -100 to 100, so Z runs from about -100 to 800 and some
        // trials fall at or behind the viewer.
        particle->rotated = {spread(noise) / 3, spread(noise) / 3, spread(noise) / 3};
        // The sum is formed in double precision and rounded to 32 bits once, which gives the same
        // value as a single-precision addition.
        const std::int32_t X = stored_round(stored(static_cast<double>(particle->drift.x) + particle->rotated.x));
        const std::int32_t Y = stored_round(stored(static_cast<double>(particle->drift.y) + particle->rotated.y));
        const std::int32_t Z = stored_round(stored(static_cast<double>(particle->drift.z) + particle->rotated.z));
        int expected_index = -1;
        if (Z > 0) {
            volatile double zf = static_cast<float>(Z);
            volatile double scaled_y = static_cast<double>(Y) * 250.0;
            volatile double quotient_y = scaled_y / zf;
            // Product, quotient and the added centre stay in double precision; the only rounding
            // to 32 bits comes after the centre is added, followed by the one to an integer.
            const std::int32_t sy = stored_round(stored(quotient_y + 192.0));
            volatile double scaled_x = static_cast<double>(X) * 250.0;
            volatile double quotient_x = scaled_x / zf;
            const std::int32_t sx = stored_round(stored(quotient_x + 256.0));
            if (sx >= 1 && sx <= 510 && sy >= 1 && sy <= 382 && Z < DEPTH_FAR) {
                expected_index = sy * SCREEN_WIDTH + sx;
            }
        }
        render_system_32(system, back32.get(), depth.get());
        if (expected_index >= 0) {
            // A wrong colour and a wrong depth in the same trial count as one mismatch.
            mismatches += back32->pixels[expected_index] != 0x00F08010u || depth->depth[expected_index] != Z;
            // Puts back only the pixel and depth just drawn, which saves clearing both buffers for
            // each of the 20000 trials. A particle drawn elsewhere is not wiped here and is left
            // for the scan at the end.
            back32->pixels[expected_index] = 0;
            depth->depth[expected_index] = DEPTH_FAR;
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (std::uint32_t pixel : back32->pixels) {
        ASSERT_EQ(pixel, 0u) << "a particle landed where the step-by-step evaluation did not put it";
    }
}

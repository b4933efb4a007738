/*
 * Checks a pass of the animation in its two halves: step_frame, which turns, ages and draws the
 * systems, and finish_frame, after which the buffers must be ready for the next pass. The first
 * tests call step_frame alone on small seeded systems in process-wide state, so seeding and
 * release have to pair up, and plots pile up in the back buffer from pass to pass. One test drives
 * the rotation angles by themselves to the value where they stop growing. The last starts a whole
 * run, reads the plot marks between the halves and the buffers after them, and reports through
 * counters in shared_run.
 */
#include "app/frame_sequence.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "app/saver_run.h"
#include "app/saver_state.h"
#include "particles/motion.h"
#include "saver_test_support.h"
#include "seeded_saver_state.h"

namespace {

constexpr int COUNT = 64;

// The run's state with two small seeded systems and both back buffers, so a
// test can choose the pixel format; everything goes back as it was after.
struct FrameSequence : ::testing::Test {
    // Copied when the fixture is constructed, before SetUp changes Settings, so a test may call
    // TearDown and SetUp again and still end with the original settings.
    SettingsRecord saved_settings = Settings;

    void SetUp() override {
        seed_saver_state(COUNT, {{0xFF, 0x00, 0x01}, 0}, {{0x01, 0x00, 0xFF}, 0});
        Settings.pixel_format = PIXEL_32;
        Settings.system_count = 2;
    }
    void TearDown() override { release_saver_state(saved_settings); }
    // Lives far longer than a test's passes keep particles from running out and respawning, so the
    // life left tells how often a system was aged.
    static void give_long_lives() {
        for (ParticleSystem* system : {system1, system2}) {
            for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
                particle->life = 10000;
            }
        }
    }
    static int lit_pixels_32() {
        int lit = 0;
        for (std::uint32_t pixel : back_buffer_32->pixels) {
            lit += pixel != 0;
        }
        return lit;
    }
    static int lit_bytes_24() {
        int lit = 0;
        for (std::uint8_t byte : back_buffer_24->bytes) {
            lit += byte != 0;
        }
        return lit;
    }
};

// Adds the step one at a time, as the run does, instead of multiplying: each float addition
// rounds, and the tests compare the angles for exact equality.
float advanced(int times) {
    float angle = 0.0f;
    for (int i = 0; i < times; ++i) {
        angle = angle + ROTATION_STEP;
    }
    return angle;
}

}  // namespace

TEST_F(FrameSequence, FirstPassTurnsSystem1AtZeroAndSystem2OneStepOn) {
    // The expectation is built from positions copied before the pass, so nothing step_frame writes
    // can leak into it. Both lists hold COUNT particles, so walking them side by side is in
    // bounds.
    ParticleSystem* expected2 = create_system(COUNT);
    for (Particle *from = system2->next, *to = expected2->next; from != nullptr; from = from->next, to = to->next) {
        to->local = from->local;
    }
    rotate_system(expected2, {0.0099999998f, 0.0099999998f, 0.0099999998f});
    step_frame();
    for (const Particle* particle = system1->next; particle != nullptr; particle = particle->next) {
        ASSERT_EQ(particle->rotated.x, particle->local.x);
        ASSERT_EQ(particle->rotated.y, particle->local.y);
        ASSERT_EQ(particle->rotated.z, particle->local.z);
    }
    for (const Particle *particle = system2->next, *expected = expected2->next; particle != nullptr;
         particle = particle->next, expected = expected->next) {
        ASSERT_EQ(particle->rotated.x, expected->rotated.x);
        ASSERT_EQ(particle->rotated.y, expected->rotated.y);
        ASSERT_EQ(particle->rotated.z, expected->rotated.z);
    }
    EXPECT_NE(system2->next->rotated.x, system2->next->local.x);
    free_system(expected2);
}

// Bit 1 gives a frame of system 1 alone, bit 2 a frame of system 1 and then system 2, and the
// angles advance once per system drawn. With 3, five passes make 15 advances, age system 1 ten
// times (10000 to 9990) and system 2 five times. 255 acts like 3, and 4 like 0, because higher
// bits do not count.
TEST_F(FrameSequence, SystemCountBitsChooseTheFrames) {
    constexpr int PASSES = 5;
    const struct {
        std::uint8_t system_count;
        int advances, system1_ages, system2_ages;
    } cases[] = {
        {1, PASSES, PASSES, 0},
        {2, 2 * PASSES, PASSES, PASSES},
        {3, 3 * PASSES, 2 * PASSES, PASSES},
        {255, 3 * PASSES, 2 * PASSES, PASSES},
        {0, 0, 0, 0},
        {4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case needs fresh systems, zero angles and black buffers, since the expected values
        // count from the start.
        TearDown();
        SetUp();
        give_long_lives();
        Settings.system_count = c.system_count;
        const Vec3 drift2 = system2->next->drift;
        for (int pass = 0; pass < PASSES; ++pass) {
            step_frame();
        }
        const float angle = advanced(c.advances);
        EXPECT_EQ(rotation_angles.x_angle, angle) << int(c.system_count);
        EXPECT_EQ(rotation_angles.y_angle, angle) << int(c.system_count);
        EXPECT_EQ(rotation_angles.z_angle, angle) << int(c.system_count);
        EXPECT_EQ(system1->next->life, 10000 - c.system1_ages) << int(c.system_count);
        EXPECT_EQ(system2->next->life, 10000 - c.system2_ages) << int(c.system_count);
        // A system that is never drawn must keep its seeded state: no rotated position worked out
        // and no drift added.
        if (c.system2_ages == 0) {
            EXPECT_EQ(system2->next->rotated.x, 0.0f);
            EXPECT_EQ(system2->next->drift.x, drift2.x);
        }
        if (c.advances == 0) {
            EXPECT_EQ(lit_pixels_32(), 0) << int(c.system_count);
        } else {
            EXPECT_GT(lit_pixels_32(), 0) << int(c.system_count);
        }
    }
}

TEST_F(FrameSequence, DrawsIntoTheBackBufferOfThePixelFormat) {
    // With the other buffer gone, a plot in the wrong format would write through a null pointer
    // instead of passing unnoticed.
    std::free(back_buffer_24);
    back_buffer_24 = nullptr;
    Settings.pixel_format = PIXEL_32;
    step_frame();
    const int lit = lit_pixels_32();
    EXPECT_GT(lit, 0);

    TearDown();
    SetUp();
    std::free(back_buffer_32);
    back_buffer_32 = nullptr;
    Settings.pixel_format = PIXEL_24;
    step_frame();
    EXPECT_GT(lit_bytes_24(), 0);
    // The same seed lights the same pixels, and a 24-bit pixel has three bytes, so three times the
    // 32-bit count is the upper bound.
    EXPECT_LE(lit_bytes_24(), 3 * lit);
}

// A point at the origin stays there at any angle, so every particle lands on the screen centre at
// depth 300. System 1 is drawn first, and an equal depth must not replace it: the pixel stays
// 0x00FF0001, not system 2's 0x000100FF.
TEST_F(FrameSequence, System1KeepsAPixelItTiesWithSystem2) {
    for (ParticleSystem* system : {system1, system2}) {
        for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
            particle->local = {0.0f, 0.0f, 0.0f};
            particle->drift = {0.0f, 0.0f, 300.0f};
        }
    }
    step_frame();
    EXPECT_EQ(back_buffer_32->pixels[192 * SCREEN_WIDTH + 256], 0x00FF0001u);
    EXPECT_EQ(lit_pixels_32(), 1);
    EXPECT_EQ(depth_buffer->depth[192 * SCREEN_WIDTH + 256], 300);
}

// From 131072 up floats lie 1/64 apart, so a step of about 0.01 rounds to a full 0.015625. At
// 262144 the spacing is 1/32, and the step is less than half of it, so the sum rounds back and the
// angle stays put. The cap on advances ends the loop if that value is never reached.
TEST(AdvanceRotation, StopsChangingAt262144) {
    const RotationAngles saved = rotation_angles;
    rotation_angles = {0.0f, 0.0f, 0.0f};
    int advances = 0;
    while (rotation_angles.x_angle < 262144.0f && advances < 30000000) {
        advance_rotation();
        ++advances;
    }
    EXPECT_EQ(advances, 22918663);
    EXPECT_EQ(rotation_angles.x_angle, 262144.0f);
    EXPECT_EQ(rotation_angles.z_angle, 262144.0f);
    advance_rotation();
    EXPECT_EQ(rotation_angles.x_angle, 262144.0f);
    EXPECT_EQ(rotation_angles.y_angle, 262144.0f);
    rotation_angles = saved;
}

namespace {

// The saver's own full-size run over the capturing screen, stepped by
// halves, so that the buffers can be looked at between them.
class FrameFinish : public SaverModeTest {};

// Looks only at buffers whose format bit is set, because the other pointer may be null, as in a
// 24-bit run.
bool back_buffer_black() {
    if (Settings.pixel_format & PIXEL_32) {
        for (std::uint32_t pixel : back_buffer_32->pixels) {
            if (pixel != 0) {
                return false;
            }
        }
    }
    if (Settings.pixel_format & PIXEL_24) {
        for (std::uint8_t byte : back_buffer_24->bytes) {
            if (byte != 0) {
                return false;
            }
        }
    }
    return true;
}

bool depths_far() {
    for (std::uint16_t key : packed_scene.depth->key) {
        if (key != depth_key(DEPTH_FAR)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// After every frame shown the depths are far again, and with trail None the
// back buffer is black again: put back group by group where the walks marked
// their plots, filled whole where the marks do not hold everything drawn
// (the first frame, a Box frame before). Marks: frames after which a buffer
// was left lit or near, and None frames taken back by the plot marks.
TEST_F(FrameFinish, EveryFrameShownLeavesTheBuffersBlackAndFar) {
    struct Case {
        const char* name;
        std::uint8_t trails[3];  // the trail mode of each third of the run
        std::uint8_t system_count;
        bool refuse_32;
    };
    const Case cases[] = {
        {"None", {TRAIL_NONE, TRAIL_NONE, TRAIL_NONE}, 2, false},
        {"None, 24 bits", {TRAIL_NONE, TRAIL_NONE, TRAIL_NONE}, 2, true},
        {"None, system 1 twice", {TRAIL_NONE, TRAIL_NONE, TRAIL_NONE}, 3, false},
        {"Box, then None, then both", {TRAIL_BOX, TRAIL_NONE, TRAIL_NONE | TRAIL_BOX}, 2, false},
        {"both, then Box, then None", {TRAIL_NONE | TRAIL_BOX, TRAIL_BOX, TRAIL_NONE}, 2, true},
    };
    constexpr int PASSES = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaverRunResult& run = run_in_child([&c] {
            capture_set_32_bits(c.refuse_32 ? CAPTURE_32_BITS_REFUSED : CAPTURE_32_BITS_OFFERED);
            Settings.system_count = c.system_count;
            // An unpacked scene counts as a failure too, since the depths and marks read below
            // belong to packed_scene.
            if (start_saver(nullptr) || !scene_is_packed(&packed_scene)) {
                return 1;
            }
            for (int pass = 0; pass < PASSES; ++pass) {
                // Integer division picks the third: passes 0 to 19 give 0, 20 to 39 give 1 and 40
                // to 59 give 2.
                Settings.trail_mode = c.trails[pass * 3 / PASSES];
                step_frame();
                bool any_marked = false;
                for (GroupMark mark : packed_scene.plotted.marked) {
                    any_marked = any_marked || mark != GroupMark::CLEAR;
                }
                // Taken before finish_frame, while the marks still describe the frame just drawn.
                const bool by_marks = packed_scene.plotted.every_pixel && any_marked;
                finish_frame();
                shared_run->marks[0] += !depths_far();
                // A Box frame without the None bit keeps its pixels for the next pass, so black is
                // not asked of it.
                if (Settings.trail_mode & TRAIL_NONE) {
                    shared_run->marks[1] += !back_buffer_black();
                    shared_run->marks[2] += by_marks;
                }
            }
            return end_saver();
        });
        EXPECT_EQ(0, run.exit_code);
        EXPECT_EQ(0, run.marks[0]) << "frames after which a depth stayed near";
        EXPECT_EQ(0, run.marks[1]) << "None frames after which a pixel stayed lit";
        // Guards the test itself: if every frame were filled whole, the checks above would pass
        // without trying the marks.
        EXPECT_GT(run.marks[2], 0) << "no None frame was taken back by the plot marks";
    }
}

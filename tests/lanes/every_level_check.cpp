// Every lane level that this build and processor offer against the portable
// one, on the saver's own full-size run: two systems of 8000 particles,
// started as the saver starts them, a thousand passes in every trail mode,
// system count and depth. Each level must show the same frames, every one,
// and leave every byte of every particle record, the angles and the random
// source as the portable level leaves them. It covers what a small system
// cannot: the walks' runs after the first, and the blurs of trails built up
// over many frames.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "../app/saver_test_support.h"
#include "app/frame_sequence.h"
#include "app/saver_run.h"
#include "lanes/lane_level.h"

namespace {

constexpr int PASSES = 1000;
// Trail mode 3 shows two frames a pass.
constexpr int MOST_FRAMES = 2 * PASSES;

// What a child reports of its run.
struct LevelRun {
    bool finished;
    int frames;
    std::uint64_t frame[MOST_FRAMES];
    std::uint64_t state;  // the records, the angles and the next random number
};

// A quick fingerprint, four words at a time so that the chains overlap: any
// one change shows.
struct Fingerprint {
    std::uint64_t lanes[4] = {1469598103934665603u, 7u, 11u, 13u};

    void add(const void* bytes, std::size_t size) {
        const unsigned char* at = static_cast<const unsigned char*>(bytes);
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32) {
            for (int lane = 0; lane < 4; ++lane) {
                std::uint64_t word;
                std::memcpy(&word, at + i + 8 * lane, sizeof word);
                lanes[lane] = ((lanes[lane] ^ word) * 1099511628211u) ^ (lanes[lane] >> 29);
            }
        }
        for (; i < size; ++i) {
            lanes[0] = (lanes[0] ^ at[i]) * 1099511628211u;
        }
    }
    template <typename T>
    void add(const T& value) {
        add(&value, sizeof value);
    }
    std::uint64_t value() const { return lanes[0] ^ 3 * lanes[1] ^ 5 * lanes[2] ^ 7 * lanes[3]; }
};

void fingerprint_frame(const unsigned char* frame, std::size_t size, int, void* user) {
    LevelRun* run = static_cast<LevelRun*>(user);
    Fingerprint print;
    print.add(frame, size);
    if (run->frames < MOST_FRAMES) {
        run->frame[run->frames] = print.value();
    }
    ++run->frames;
}

// Field by field, so that no padding between them counts.
void add_records(Fingerprint& print, const ParticleSystem* system) {
    for (const Particle* p = system->next; p != nullptr; p = p->next) {
        print.add(p->life);
        print.add(p->life_base);
        print.add(p->life_range);
        print.add(p->colour);
        print.add(p->base_colour);
        print.add(p->local);
        print.add(p->rotated);
        print.add(p->drift);
        print.add(p->velocity);
        print.add(p->radius);
        print.add(p->radius_step);
        print.add(p->angle_step);
        const float bounds[6] = {p->x_max, p->x_min, p->y_max, p->y_min, p->z_max, p->z_min};
        print.add(bounds);
    }
}

using Case = std::tuple<int, int, int>;  // trail mode, system count, bits per pixel

class EveryLevel : public SaverModeTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        SaverModeTest::SetUp();
        void* shared = mmap(nullptr, sizeof(LevelRun), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(MAP_FAILED, shared);
        level_run = static_cast<LevelRun*>(shared);
    }
    void TearDown() override {
        munmap(level_run, sizeof(LevelRun));
        SaverModeTest::TearDown();
    }

    // The saver's start-up, PASSES passes and the state unpacked, at one
    // level, in a fresh child.
    LevelRun run_at(LaneLevel level) {
        std::memset(level_run, 0, sizeof(LevelRun));
        const auto [trail_mode, system_count, bits_per_pixel] = GetParam();
        LevelRun* out = level_run;
        run_in_child([=] {
            capture_set_frame_sink(fingerprint_frame, out);
            capture_set_32_bits(bits_per_pixel == 32 ? CAPTURE_32_BITS_OFFERED : CAPTURE_32_BITS_REFUSED);
            Settings.trail_mode = static_cast<std::uint8_t>(trail_mode);
            Settings.system_count = static_cast<std::uint8_t>(system_count);
            if (choose_lane_level(level) || start_saver(nullptr)) {
                return 1;
            }
            for (int pass = 0; pass < PASSES; ++pass) {
                run_pass();
            }
            unpack_systems();
            Fingerprint print;
            add_records(print, system1);
            add_records(print, system2);
            print.add(system1_angles);
            print.add(system2_angles);
            print.add(rotation_angles);
            print.add(next_random());
            out->state = print.value();
            out->finished = true;
            return end_saver();
        });
        return *level_run;
    }

    LevelRun* level_run = nullptr;
};

TEST_P(EveryLevel, ShowsThePortableFramesAndLeavesThePortableState) {
    const LevelRun portable = run_at(LANES_PORTABLE);
    ASSERT_TRUE(portable.finished);
    const int trail_mode = std::get<0>(GetParam());
    ASSERT_EQ(portable.frames, trail_mode == 3 ? 2 * PASSES : PASSES);
    for (LaneLevel level : {LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
        if (level > lane_level_offered()) {
            continue;
        }
        SCOPED_TRACE(lane_level_name(level));
        const LevelRun lanes = run_at(level);
        ASSERT_TRUE(lanes.finished);
        ASSERT_EQ(portable.frames, lanes.frames);
        for (int frame = 0; frame < portable.frames; ++frame) {
            ASSERT_EQ(portable.frame[frame], lanes.frame[frame]) << "frame " << frame;
        }
        EXPECT_EQ(portable.state, lanes.state);
    }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const auto [trail_mode, system_count, bits_per_pixel] = info.param;
    return "trail_" + std::to_string(trail_mode) + "_count_" + std::to_string(system_count) + "_" +
           std::to_string(bits_per_pixel) + "_bits";
}

INSTANTIATE_TEST_SUITE_P(Runs, EveryLevel,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(1, 2, 3),
                                            ::testing::Values(32, 24)),
                         case_name);

}  // namespace

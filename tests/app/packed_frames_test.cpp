// The frame loop's packed walks against the record walks: from the same
// seeded systems, step_frame over packed systems must draw the same frames,
// draw the same random numbers and leave every field of every record as the
// record walks leave them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_sequence.h"
#include "app/saver_state.h"
#include "lanes/lane_level.h"
#include "packed/packed_system.h"
#include "particles/particle_system.h"
#include "particles/random.h"
#include "raster/plot.h"
#include "seeded_saver_state.h"
#include "settings/settings.h"

namespace {

// Not a whole number of blocks, so the padding lanes of the last block run
// along; lives short enough that many respawns fall within the run.
constexpr int COUNT = 61;
constexpr int PASSES = 150;

struct RunResult {
    std::vector<std::uint64_t> frames;  // fingerprints of both back buffers after every fifth pass
    std::vector<Particle> records;      // system 1's, then system 2's, next cleared
    SpawnAngles angles1;
    SpawnAngles angles2;
    RotationAngles turn;
    std::int32_t next_draw;
};

// A quick fingerprint of a buffer, word by word: any one change shows.
std::uint64_t fingerprint(const void* bytes, std::size_t size) {
    std::uint64_t hash = 1469598103934665603u;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, static_cast<const unsigned char*>(bytes) + i, sizeof word);
        hash = (hash ^ word) * 1099511628211u;
        hash ^= hash >> 29;
    }
    return hash;
}

std::vector<Particle> records_of(const ParticleSystem* system) {
    std::vector<Particle> records;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        Particle copy = *particle;
        copy.next = nullptr;
        records.push_back(copy);
    }
    return records;
}

// The saver's state seeded as the start-up seeds it (with small systems),
// then PASSES passes of step_frame, the depth buffer reset after each and the
// back buffers never cleared, so that every plot of the run stays visible.
RunResult run(bool packed, std::uint8_t pixel_format, std::uint8_t system_count) {
    const SettingsRecord saved = Settings;
    seed_saver_state(COUNT, {{0xFF, 0x80, 0x01}, 9}, {{0x02, 0x40, 0xFE}, 13});
    Settings.pixel_format = pixel_format;
    Settings.system_count = system_count;

    RunResult result;
    if (packed) {
        EXPECT_FALSE(pack_systems());
    }
    for (int pass = 0; pass < PASSES; ++pass) {
        step_frame();
        // The back buffers are never cleared here, so a plot that went
        // wrong stays to be seen at the next look.
        if (pass % 5 == 4) {
            result.frames.push_back(fingerprint(back_buffer_32, sizeof(BackBuffer32)) ^
                                    3 * fingerprint(back_buffer_24, sizeof(BackBuffer24)));
        }
        reset_frame_depth();
    }
    unpack_systems();
    result.records = records_of(system1);
    const std::vector<Particle> second = records_of(system2);
    result.records.insert(result.records.end(), second.begin(), second.end());
    result.angles1 = system1_angles;
    result.angles2 = system2_angles;
    result.turn = rotation_angles;
    result.next_draw = next_random();

    release_saver_state(saved);
    return result;
}

template <typename T>
bool same_bytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// From the same seeded systems, the packed walks and the record walks in
// every pixel format and system count.
void expect_packed_steps_like_records() {
    // 0 draws nowhere and 3 draws into both buffers (the records take those
    // passes); 1 and 2 are the formats of a run.
    const std::uint8_t formats[] = {PIXEL_32, PIXEL_24, 0, PIXEL_32 | PIXEL_24};
    const std::uint8_t counts[] = {1, 2, 3};
    for (std::uint8_t pixel_format : formats) {
        for (std::uint8_t system_count : counts) {
            SCOPED_TRACE("pixel_format " + std::to_string(pixel_format) + ", system_count " +
                         std::to_string(system_count));
            const RunResult records = run(false, pixel_format, system_count);
            const RunResult packed = run(true, pixel_format, system_count);
            for (std::size_t look = 0; look < records.frames.size(); ++look) {
                ASSERT_EQ(records.frames[look], packed.frames[look]) << "pass " << 5 * (look + 1);
            }
            ASSERT_EQ(records.records.size(), packed.records.size());
            for (std::size_t i = 0; i < records.records.size(); ++i) {
                ASSERT_TRUE(same_bytes(records.records[i], packed.records[i])) << "record " << i;
            }
            EXPECT_TRUE(same_bytes(records.angles1, packed.angles1));
            EXPECT_TRUE(same_bytes(records.angles2, packed.angles2));
            EXPECT_TRUE(same_bytes(records.turn, packed.turn));
            EXPECT_EQ(records.next_draw, packed.next_draw);
        }
    }
}

}  // namespace

// Every lane path that this build and processor offer, each against the
// record walks.
TEST(PackedFrames, StepLikeTheRecordWalksInEveryFormatAndCountOnEveryPath) {
    for (LaneLevel level : {LANES_PORTABLE, LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
        if (choose_lane_level(level)) {
            continue;
        }
        SCOPED_TRACE(std::string("lanes ") + lane_level_name(level));
        expect_packed_steps_like_records();
    }
    choose_lane_level(lane_level_offered());
}

TEST(PackedFrames, SystemsThatDoNotShareTheirSetupStayOnTheirRecords) {
    ParticleSystem* system = create_system(3);
    SpawnAngles angles = {0.0f, 0.0f, 0.0f};
    seed_system(system, SYSTEM1_SETUP, angles);
    PackedSystem packed;
    EXPECT_FALSE(pack_system(system, &packed));
    EXPECT_EQ(3, packed.count);
    release_packed_system(&packed);
    system->next->next->radius_step.y = 0.25f;
    EXPECT_TRUE(pack_system(system, &packed));
    EXPECT_EQ(nullptr, packed.blocks);
    free_system(system);

    ParticleSystem* empty = create_system(0);
    EXPECT_FALSE(pack_system(empty, &packed));
    EXPECT_EQ(0, packed.count);
    unpack_system(&packed, empty);
    release_packed_system(&packed);
    free_system(empty);
}

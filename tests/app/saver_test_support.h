// What the saver-mode tests share: a private settings directory and a way to
// run the saver (or the whole entry) in a child process, as a fresh process
// would, over the capturing screen. The child keeps every frame it is shown
// and what it can report about the run in memory shared with the test.
//
// A child per run because a run leaves its process changed for good, as on
// Windows: the saver window's class stays registered, the random source and
// the angles have moved on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "../support/child_stderr.h"
#include "../support/sha256.h"
#include "app/saver_state.h"
#include "particles/random.h"
#include "platform/null_screen/null_screen.h"
#include "settings/settings.h"

constexpr int MAX_KEPT_FRAMES = 8;
constexpr std::size_t MAX_FRAME_BYTES = 786432;

struct SaverRunResult {
    bool finished;  // the child got to the end
    int exit_code;
    CaptureCounts counts;
    // After the run: no system or buffer left behind.
    bool everything_released;
    SettingsRecord settings_after;
    int frames;  // presents seen, also those past MAX_KEPT_FRAMES
    int bits_per_pixel[MAX_KEPT_FRAMES];
    std::size_t frame_size[MAX_KEPT_FRAMES];
    unsigned char frame[MAX_KEPT_FRAMES][MAX_FRAME_BYTES];
    // For a test's own observations made during the run.
    int marks[4];
    char printed[4096];  // what the child wrote on stderr
    // The SHA-256 (hex) of the present numbered digest_of (from 0), if seen.
    int digest_of;
    char digest[65];

    std::vector<unsigned char> frame_bytes(int i) const { return {frame[i], frame[i] + frame_size[i]}; }
    int printed_lines() const {
        int lines = 0;
        for (const char* c = printed; *c; ++c) {
            lines += *c == '\n';
        }
        return lines;
    }
};

// The run's process-wide state as the process had it before any test ran
// (all of it is constant-initialised, so these copies see it untouched).
// Each child starts from it, so its frames do not depend on the tests that
// ran before it in the same binary.
inline const SettingsRecord SETTINGS_AT_START = Settings;
inline const SpawnAngles SYSTEM1_ANGLES_AT_START = system1_angles;
inline const SpawnAngles SYSTEM2_ANGLES_AT_START = system2_angles;
inline const RotationAngles ROTATION_ANGLES_AT_START = rotation_angles;

inline void restore_process_start() {
    restart_random();
    Settings = SETTINGS_AT_START;
    system1_angles = SYSTEM1_ANGLES_AT_START;
    system2_angles = SYSTEM2_ANGLES_AT_START;
    rotation_angles = ROTATION_ANGLES_AT_START;
}

// The current run's shared record, for code in the child that cannot reach
// the fixture (window procedures, plain function pointers).
inline SaverRunResult* shared_run = nullptr;

class SaverModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ashfly-saver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        saved_xdg = xdg ? xdg : "";
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        unsetenv("ASHFLY_REFUSE_32BPP");
        void* shared = mmap(nullptr, sizeof(SaverRunResult), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(MAP_FAILED, shared);
        result = static_cast<SaverRunResult*>(shared);
        shared_run = result;
    }

    void TearDown() override {
        munmap(result, sizeof(SaverRunResult));
        shared_run = nullptr;
        unlink(settings_path().c_str());
        rmdir(directory.c_str());
        setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
        unsetenv("ASHFLY_REFUSE_32BPP");
    }

    std::string settings_path() const { return directory + "/ashfly.ini"; }

    void write_settings_file(const std::vector<unsigned char>& bytes) {
        std::FILE* file = std::fopen(settings_path().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // body runs in the child with the capturing screen freshly reset and the
    // frame sink set; it sets up the screen and runs the mode, returning its
    // exit code. during_present runs inside each present, by frame number.
    const SaverRunResult& run_in_child(const std::function<int()>& body,
                                       const std::function<void(int frame)>& during_present = {}) {
        std::memset(result, 0, sizeof(SaverRunResult));
        result->digest_of = present_to_digest;
        active_present_hook = &during_present;
        std::string printed = stderr_of_child([&] {
            restore_process_start();
            capture_reset();
            capture_set_frame_sink(keep_frame, result);
            result->exit_code = body();
            result->counts = capture_counts();
            result->everything_released = system1 == nullptr && system2 == nullptr && depth_buffer == nullptr &&
                                          back_buffer_32 == nullptr && back_buffer_24 == nullptr;
            result->settings_after = Settings;
            result->finished = true;
        });
        EXPECT_TRUE(result->finished);
        std::snprintf(result->printed, sizeof result->printed, "%s", printed.c_str());
        return *result;
    }

    static void keep_frame(const unsigned char* frame, std::size_t size, int bits_per_pixel, void* user) {
        SaverRunResult* run = static_cast<SaverRunResult*>(user);
        int index = run->frames++;
        if (index < MAX_KEPT_FRAMES && size <= MAX_FRAME_BYTES) {
            std::memcpy(run->frame[index], frame, size);
            run->frame_size[index] = size;
            run->bits_per_pixel[index] = bits_per_pixel;
        }
        if (index == run->digest_of) {
            std::snprintf(run->digest, sizeof run->digest, "%s", sha256_hex(frame, size).c_str());
        }
        if (*active_present_hook) {
            (*active_present_hook)(index);
        }
    }

    std::string directory;
    std::string saved_xdg;
    int present_to_digest = -1;  // which present run_in_child digests
    SaverRunResult* result = nullptr;
    static inline const std::function<void(int)>* active_present_hook = nullptr;
};

inline void expect_everything_released(const SaverRunResult& run) {
    EXPECT_EQ(run.counts.created, run.counts.direct_draw_released);
    EXPECT_EQ(run.counts.surfaces_created, run.counts.surfaces_released);
    EXPECT_TRUE(run.everything_released);
}

// The saver run over the capturing screen: what ends it, how each trail mode
// shows frames, the 24-bit fallback, and the failures that end it with 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/saver_run.h"
#include "saver_test_support.h"
#include "display/display.h"
#include "display/saver_input.h"
#include "particles/particle.h"
#include "raster/blur.h"

namespace {

constexpr std::size_t FRAME_32_BYTES = 786432;
constexpr std::size_t FRAME_24_BYTES = 589824;

bool is_black(const SaverRunResult& run, int i) {
    return std::all_of(run.frame[i], run.frame[i] + run.frame_size[i], [](unsigned char byte) { return byte == 0; });
}

CaptureFailure failure_to_make = CAPTURE_FAIL_NOTHING;

int run_passes(int passes) {
    capture_end_after_polls(passes);
    return run_saver(nullptr);
}

class SaverRun : public SaverModeTest {};

TEST_F(SaverRun, ExitCodeIsTheWParamOfTheLastMessageTaken) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int exit_code;
    };
    const Case cases[] = {
        {"space bar", WM_KEYDOWN, VK_SPACE, MAKELPARAM(1, 0x39), 32},
        {"left click", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(256, 192), 1},
        {"right click with shift", WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(10, 10), 6},
        {"move out", WM_MOUSEMOVE, 0, MAKELPARAM(300, 300), 0},
        {"move out, left held", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(256, 100), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves inside the still zone during the first two frames end nothing.
        const SaverRunResult& run =
            run_in_child([] { return run_saver(nullptr); },
                         [&](int frame) {
                             if (frame < 2) {
                                 PostMessageA(saver_window, WM_MOUSEMOVE, 0, MAKELPARAM(255 + frame, 193 - frame));
                             } else {
                                 PostMessageA(saver_window, c.message, c.wParam, c.lParam);
                             }
                         });
        EXPECT_EQ(c.exit_code, run.exit_code);
        EXPECT_EQ(3, run.frames);
        EXPECT_EQ(3, run.counts.polls);
        expect_everything_released(run);
    }
}

TEST_F(SaverRun, QuitMessageEndsWithItsValue) {
    struct Case {
        const char* name;
        void (*act)();
        int exit_code;
    };
    const Case cases[] = {
        {"quit message", [] { PostQuitMessage(7); }, 7},
        {"window destroyed", [] { DestroyWindow(saver_window); }, 0},
        {"alt+f4", [] { PostMessageA(saver_window, WM_SYSKEYDOWN, VK_F4, KF_ALTDOWN << 16); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaverRunResult& run = run_in_child(
            [] {
                int exit_code = run_saver(nullptr);
                shared_run->marks[0] = static_cast<int>(saver_message.message);
                return exit_code;
            },
            [&](int frame) {
                if (frame == 0) {
                    c.act();
                }
            });
        EXPECT_EQ(c.exit_code, run.exit_code);
        EXPECT_EQ(static_cast<int>(WM_QUIT), run.marks[0]);
        expect_everything_released(run);
    }
}

// With both trail bits each pass shows its frame and then black; input that
// comes with the first present still lets the second happen, and no further
// pass begins.
TEST_F(SaverRun, InputDuringAPassLetsThePassFinish) {
    write_settings_file({3, 2, 255, 255, 255, 255, 255, 0});
    const SaverRunResult& run = run_in_child([] { return run_saver(nullptr); },
                                             [](int frame) {
                                                 if (frame == 0) {
                                                     PostMessageA(saver_window, WM_KEYDOWN, VK_SPACE, 0);
                                                 }
                                             });
    EXPECT_EQ(32, run.exit_code);
    EXPECT_EQ(2, run.frames);
    EXPECT_EQ(1, run.counts.polls);
}

TEST_F(SaverRun, TrailModeDecidesWaitsAndPresentsPerPass) {
    struct Case {
        std::uint8_t trail_mode;
        int per_pass;
        int waits_per_pass;
    };
    // Neither bit shows nothing, but the pass is still paced by one wait.
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {0, 0, 1}, {4, 0, 1}, {252, 0, 1}, {255, 2, 2}};
    const int passes = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.trail_mode));
        write_settings_file({c.trail_mode, 2, 255, 255, 255, 255, 255, 0});
        const SaverRunResult& run = run_in_child([] { return run_passes(passes); });
        EXPECT_EQ(0, run.exit_code);
        EXPECT_EQ(passes, run.counts.polls);
        EXPECT_EQ(passes * c.waits_per_pass, run.counts.waits);
        EXPECT_EQ(passes * c.per_pass, run.counts.presents);
        ASSERT_EQ(passes * c.per_pass, run.frames);
        for (int i = 0; i < run.frames; ++i) {
            EXPECT_EQ(FRAME_32_BYTES, run.frame_size[i]);
            EXPECT_EQ(32, run.bits_per_pixel[i]);
            // Both bits: the pass's particles, then the cleared buffer,
            // blurred and still black.
            bool black_expected = c.per_pass == 2 && i % 2 == 1;
            EXPECT_EQ(black_expected, is_black(run, i)) << "frame " << i;
        }
        expect_everything_released(run);
    }
}

// The particles of a pass are the same whatever the trail, so each Box frame
// can be built from the None frames: the first is the first None frame
// blurred; the next is the pass's particles drawn over the previous Box
// frame, never cleared, and blurred again.
TEST_F(SaverRun, BoxBlursInPlaceWhatNoneShowsAlone) {
    std::vector<unsigned char> none[2];
    std::vector<unsigned char> box[2];
    for (std::uint8_t trail : {std::uint8_t{1}, std::uint8_t{2}}) {
        write_settings_file({trail, 2, 255, 255, 255, 255, 255, 0});
        const SaverRunResult& run = run_in_child([] { return run_passes(2); });
        ASSERT_EQ(2, run.frames);
        for (int i = 0; i < 2; ++i) {
            (trail == 1 ? none : box)[i] = run.frame_bytes(i);
        }
    }
    std::unique_ptr<BackBuffer32> expected(new BackBuffer32());
    std::memcpy(expected->pixels, none[0].data(), sizeof(BackBuffer32));
    blur_32(expected.get());
    EXPECT_TRUE(std::memcmp(expected->pixels, box[0].data(), sizeof(BackBuffer32)) == 0);

    std::vector<std::uint32_t> drawn(SCREEN_PIXELS);
    std::memcpy(drawn.data(), none[1].data(), sizeof(BackBuffer32));
    for (int i = 0; i < SCREEN_PIXELS; ++i) {
        if (drawn[i] != 0) {
            expected->pixels[i] = drawn[i];
        }
    }
    blur_32(expected.get());
    EXPECT_TRUE(std::memcmp(expected->pixels, box[1].data(), sizeof(BackBuffer32)) == 0);
    EXPECT_FALSE(none[0] == box[0]);
}

TEST_F(SaverRun, ColoursComeFromTheSettingsFile) {
    struct Case {
        std::uint8_t system_count;
        std::set<std::uint32_t> colours;
    };
    // In memory blue, green, red, 0: as words red << 16 | green << 8 | blue.
    const Case cases[] = {
        {1, {0u, 0x00112233u}},
        {2, {0u, 0x00112233u, 0x00445566u}},
    };
    for (const Case& c : cases) {
        write_settings_file({1, c.system_count, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
        const SaverRunResult& run = run_in_child([] { return run_passes(1); });
        ASSERT_EQ(1, run.frames);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < run.frame_size[0]; i += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, &run.frame[0][i], 4);
            colours.insert(pixel);
        }
        EXPECT_EQ(c.colours, colours) << "systems " << static_cast<int>(c.system_count);
        EXPECT_EQ(0x11, run.settings_after.colour1.red);
    }
}

TEST_F(SaverRun, SameSettingsSameFrames) {
    std::vector<std::vector<unsigned char>> runs[2];
    for (auto& frames : runs) {
        const SaverRunResult& run = run_in_child([] { return run_passes(3); });
        ASSERT_EQ(3, run.frames);
        for (int i = 0; i < 3; ++i) {
            frames.push_back(run.frame_bytes(i));
        }
    }
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_FALSE(runs[0][0] == runs[0][1]) << "the animation did not move";
}

TEST_F(SaverRun, RefusedThirtyTwoBitsFallsBackToTwentyFour) {
    setenv("ASHFLY_REFUSE_32BPP", "1", 1);
    const SaverRunResult& run = run_in_child([] { return run_passes(2); },
                                             [](int) {
                                                 if (back_buffer_24 == nullptr || back_buffer_32 != nullptr) {
                                                     shared_run->marks[1] = 1;
                                                 }
                                             });
    EXPECT_EQ(0, run.exit_code);
    EXPECT_EQ(0, run.marks[1]) << "a 32-bit back buffer existed, or no 24-bit one";
    EXPECT_EQ(PIXEL_24, run.settings_after.pixel_format);
    ASSERT_EQ(2, run.frames);
    for (int i = 0; i < run.frames; ++i) {
        EXPECT_EQ(FRAME_24_BYTES, run.frame_size[i]);
        EXPECT_EQ(24, run.bits_per_pixel[i]);
        EXPECT_FALSE(is_black(run, i));
    }
    expect_everything_released(run);
}

TEST_F(SaverRun, DisplayThatCannotStartEndsWithOneAndReleasesAll) {
    const CaptureFailure failures[] = {CAPTURE_FAIL_CREATE, CAPTURE_FAIL_COOPERATIVE_LEVEL, CAPTURE_FAIL_EVERY_MODE,
                                       CAPTURE_FAIL_CREATE_SURFACE, CAPTURE_FAIL_LOCK};
    for (CaptureFailure failure : failures) {
        SCOPED_TRACE(static_cast<int>(failure));
        failure_to_make = failure;
        const SaverRunResult& run = run_in_child([] {
            capture_fail(failure_to_make);
            return run_saver(nullptr);
        });
        EXPECT_EQ(1, run.exit_code);
        EXPECT_EQ(1, run.printed_lines()) << "the backend says what failed, once: " << run.printed;
        EXPECT_EQ(0, run.counts.polls);
        EXPECT_EQ(0, run.counts.waits);
        EXPECT_EQ(0, run.frames);
        expect_everything_released(run);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define ASHFLY_HEAP_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASHFLY_HEAP_LIMIT_WORKS 0
#endif
#endif
#ifndef ASHFLY_HEAP_LIMIT_WORKS
#define ASHFLY_HEAP_LIMIT_WORKS 1
#endif

std::size_t heap_for_run = 0;

std::size_t address_space_now() {
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The run gets a heap of heap_for_run bytes and not one byte more: every
// allocation comes from the heap, the heap is grown to that size once and
// kept, and then the address space may not grow at all.
int run_with_limited_heap() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 0);
    // Through a volatile pointer, so that the pair is not optimised away.
    void* volatile balloon = std::malloc(heap_for_run);
    std::free(balloon);
    std::size_t limit = address_space_now();
    rlimit address_space = {limit, limit};
    setrlimit(RLIMIT_AS, &address_space);
    capture_end_after_polls(1);
    return run_saver(nullptr);
}

// Out of memory before the first pass: the run says so once, releases what
// it had and ends with 1. Without its systems it never takes the screen.
TEST_F(SaverRun, OutOfMemoryEndsWithOne) {
    if (!ASHFLY_HEAP_LIMIT_WORKS) {
        GTEST_SKIP() << "the address-space limit does not mix with the address sanitizer";
    }
    const std::size_t chunk = (sizeof(Particle) + 8 + 15) / 16 * 16;
    const std::size_t systems = 2 * (PARTICLES_PER_SYSTEM + 1) * chunk;
    const std::size_t screen = 786432;
    struct Case {
        const char* name;
        std::size_t heap;
        const char* line;
        int displays;
        int exit_code;
        int passes;
    };
    const Case cases[] = {
        {"systems", 256 * 1024, "ashfly: out of memory for the particle systems\n", 0, 1, 0},
        {"buffers", systems + screen + 400 * 1024, "ashfly: out of memory for the frame buffers\n", 1, 1, 0},
        {"enough", systems + 3 * screen + 512 * 1024, "", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heap_for_run = c.heap;
        const SaverRunResult& run = run_in_child(run_with_limited_heap);
        EXPECT_EQ(c.exit_code, run.exit_code);
        EXPECT_STREQ(c.line, run.printed);
        EXPECT_EQ(c.displays, run.counts.created);
        EXPECT_EQ(c.passes, run.counts.polls);
        EXPECT_EQ(c.passes, run.frames);
        expect_everything_released(run);
    }
}

}  // namespace

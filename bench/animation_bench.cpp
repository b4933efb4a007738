// The frame loop's steps, each alone, and whole passes over the capturing
// screen, all on the state that the saver's own start_saver builds, beside a
// floor: the plain memset and memcpy of the bytes that one pass cannot avoid
// writing and copying. Each pass reports its time as a multiple of its floor
// ("floor_ratio").
//
// Three implementations of the same pass, measured in the same run:
//   BM_pass/...          the saver's own run_pass (the packed walks, in the
//                        best lanes offered);
//   BM_record_pass/...   the record walks (rotate_system, render_system_32
//                        and _24, and the update with a respawn that takes
//                        every sine anew, record_walks.cpp) and the blurs in
//                        64-bit words, on the same state;
//   BM_plain_pass/...    the plain pass (plain_pass.cpp), the pass written
//                        the obvious way.
// Each is timed hot (pass after pass), paced (".../paced": each pass after
// a sleep of one refresh, as the saver's pass follows its wait for the
// refresh, by when the machine has put its caches and clocks to other uses)
// and flushed (".../flushed": every cache written over before each pass).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/frame_sequence.h"
#include "app/saver_run.h"
#include "app/saver_state.h"
#include "display/display.h"
#include "display/saver_input.h"
#include "lanes/lane_level.h"
#include "packed/packed_walk.h"
#include "particles/motion.h"
#include "plain_pass.h"
#include "record_walks.h"
#include "platform/null_screen/null_screen.h"
#include "raster/blur.h"
#include "raster/blur_lanes.h"
#include "raster/plot.h"
#include "raster/render.h"
#include "settings/settings.h"

namespace {

// Every benchmark runs on the saver's own state, made by start_saver over the
// capturing screen with both systems and Box trails, and run on for a while so
// that lives, positions and spawn angles are spread as in a running saver and
// the back buffer holds trails. True when it could not start.
bool start_scene(bool refuse_32) {
    capture_reset();
    capture_set_32_bits(refuse_32 ? CAPTURE_32_BITS_REFUSED : CAPTURE_32_BITS_OFFERED);
    Settings.trail_mode = TRAIL_BOX;
    Settings.system_count = 2;
    if (start_saver(nullptr)) {
        return true;
    }
    for (int pass = 0; pass < 300; ++pass) {
        run_pass();
    }
    return false;
}

// Both systems turned, drawn and updated by the packed walks, as in the
// two-system frame.
void BM_packed_walks_32(benchmark::State& state, LaneLevel level) {
    if (choose_lane_level(level)) {
        state.SkipWithError("these lanes are not offered here");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        reset_packed_depth(packed_scene.depth);
        state.ResumeTiming();
        const RotationAngles turn1 = rotation_angles;
        advance_rotation();
        const RotationAngles turn2 = rotation_angles;
        advance_rotation();
        pass_packed_system_32(&packed_scene.system1, turn1, system1_angles, back_buffer_32, packed_scene.depth,
                              nullptr);
        pass_packed_system_32(&packed_scene.system2, turn2, system2_angles, back_buffer_32, packed_scene.depth,
                              nullptr);
        benchmark::ClobberMemory();
    }
    choose_lane_level(lane_level_offered());
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}

// The three record walks alone.
void BM_record_rotate_system(benchmark::State& state) {
    for (auto _ : state) {
        rotate_system(system1, rotation_angles);
        rotate_system(system2, rotation_angles);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}

void BM_record_render_system_32(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        reset_depth(depth_buffer);
        state.ResumeTiming();
        render_system_32(system1, back_buffer_32, depth_buffer);
        render_system_32(system2, back_buffer_32, depth_buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}

void BM_record_update_system(benchmark::State& state) {
    for (auto _ : state) {
        record_walks::update_system(system1, system1_angles);
        record_walks::update_system(system2, system2_angles);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}

void BM_blur_32(benchmark::State& state) {
    for (auto _ : state) {
        blur_32(back_buffer_32);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer32));
}

// The blurs in 64-bit words, the portable forms.
void BM_blur_32_words(benchmark::State& state) {
    for (auto _ : state) {
        blur_32_words(back_buffer_32);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer32));
}

void BM_blur_24_words(benchmark::State& state) {
    for (auto _ : state) {
        blur_24_words(back_buffer_24);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer24));
}

void BM_blur_24(benchmark::State& state) {
    for (auto _ : state) {
        blur_24(back_buffer_24);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer24));
}

void BM_clear_32(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(back_buffer_32, 0, sizeof(BackBuffer32));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer32));
}

void BM_reset_depth(benchmark::State& state) {
    for (auto _ : state) {
        reset_depth(depth_buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(DepthBuffer));
}

// What a pass cannot do without: bytes it must write with no reading, and
// bytes it must copy to the screen.
struct Floor {
    std::size_t written;
    std::size_t copied;
};

// None: the clear of the back buffer and the reset of the depth buffer are
// written, the back buffer is copied. Box: the blur's 382 rows and the depth
// reset are written, the back buffer is copied.
constexpr Floor FLOOR_NONE_32 = {sizeof(BackBuffer32) + sizeof(DepthBuffer), sizeof(BackBuffer32)};
constexpr Floor FLOOR_BOX_32 = {4 * SCREEN_WIDTH * (SCREEN_HEIGHT - 2) + sizeof(DepthBuffer), sizeof(BackBuffer32)};
constexpr Floor FLOOR_BOX_24 = {3 * SCREEN_WIDTH * (SCREEN_HEIGHT - 2) + sizeof(DepthBuffer), sizeof(BackBuffer24)};

struct FloorBuffers {
    std::vector<unsigned char> target = std::vector<unsigned char>(2 * sizeof(DepthBuffer));
    std::vector<unsigned char> source = std::vector<unsigned char>(sizeof(BackBuffer32), 1);
    std::vector<unsigned char> screen = std::vector<unsigned char>(sizeof(BackBuffer32));
};

void run_floor(FloorBuffers& buffers, const Floor& floor) {
    std::memset(buffers.target.data(), 0, floor.written);
    std::memcpy(buffers.screen.data(), buffers.source.data(), floor.copied);
    benchmark::ClobberMemory();
}

double floor_seconds(const Floor& floor) {
    FloorBuffers buffers;
    for (int warm = 0; warm < 50; ++warm) {
        run_floor(buffers, floor);
    }
    constexpr int ROUNDS = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        run_floor(buffers, floor);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ROUNDS;
}

void BM_floor(benchmark::State& state, Floor floor) {
    FloorBuffers buffers;
    for (auto _ : state) {
        run_floor(buffers, floor);
    }
    state.SetBytesProcessed(state.iterations() * (floor.written + 2 * floor.copied));
}

// The record walks' pass over the saver's records and buffers: the frame
// sequence on the records, then finish_frame's steps with the blurs in
// words, then the poll.
void record_step_frame() {
    if (Settings.system_count & 1) {
        rotate_system(system1, rotation_angles);
        advance_rotation();
        if (Settings.pixel_format & PIXEL_32) {
            render_system_32(system1, back_buffer_32, depth_buffer);
        }
        if (Settings.pixel_format & PIXEL_24) {
            render_system_24(system1, back_buffer_24, depth_buffer);
        }
        record_walks::update_system(system1, system1_angles);
    }
    if (Settings.system_count & 2) {
        rotate_system(system1, rotation_angles);
        advance_rotation();
        rotate_system(system2, rotation_angles);
        advance_rotation();
        if (Settings.pixel_format & PIXEL_32) {
            render_system_32(system1, back_buffer_32, depth_buffer);
            render_system_32(system2, back_buffer_32, depth_buffer);
        }
        if (Settings.pixel_format & PIXEL_24) {
            render_system_24(system1, back_buffer_24, depth_buffer);
            render_system_24(system2, back_buffer_24, depth_buffer);
        }
        record_walks::update_system(system1, system1_angles);
        record_walks::update_system(system2, system2_angles);
    }
}

void record_finish_frame() {
    if (Settings.trail_mode & TRAIL_NONE) {
        wait_vertical_blank();
        if (Settings.pixel_format & PIXEL_32) {
            present_32(back_buffer_32);
            std::memset(back_buffer_32, 0, sizeof(BackBuffer32));
        }
        if (Settings.pixel_format & PIXEL_24) {
            present_24(back_buffer_24);
            std::memset(back_buffer_24, 0, sizeof(BackBuffer24));
        }
        reset_depth(depth_buffer);
    }
    if (Settings.trail_mode & TRAIL_BOX) {
        if (Settings.pixel_format & PIXEL_32) {
            blur_32_words(back_buffer_32);
            wait_vertical_blank();
            present_32(back_buffer_32);
        }
        if (Settings.pixel_format & PIXEL_24) {
            blur_24_words(back_buffer_24);
            wait_vertical_blank();
            present_24(back_buffer_24);
        }
        reset_depth(depth_buffer);
    }
}

void record_run_pass() {
    record_step_frame();
    record_finish_frame();
    poll_message(&saver_message, saver_window, 0, 0, PM_REMOVE, &QuitRequest);
}

// Writes over more memory than every cache holds, so that the pass after it
// finds its state in main memory only.
void flush_caches() {
    static std::vector<unsigned char> sweep(128u << 20);
    static unsigned char round = 0;
    std::memset(sweep.data(), ++round, sweep.size());
    benchmark::ClobberMemory();
}

enum PassKind { PASS_HOT, PASS_PACED, PASS_FLUSHED };

const char* const PASS_KIND_SUFFIX[] = {"", "/paced", "/flushed"};
// The wait before a paced pass: one refresh of a 60 Hz screen, the most
// common rate.
constexpr std::chrono::microseconds ONE_REFRESH(1000000 / 60);

// Whole passes of one implementation, timed as a whole after 300 passes into
// the steady state of the trail mode; before each, nothing (hot), a sleep of
// one refresh at 60 Hz (paced) or a flush of every cache (flushed), neither
// timed. pass_us is the mean, median_us the middle pass.
template <typename Pass>
void time_passes(benchmark::State& state, Floor floor, PassKind kind, Pass pass) {
    const double floor_time = floor_seconds(floor);
    for (int warm = 0; warm < 300; ++warm) {
        pass();
    }
    std::vector<double> times;
    for (auto _ : state) {
        if (kind == PASS_FLUSHED) {
            flush_caches();
        }
        if (kind == PASS_PACED) {
            std::this_thread::sleep_for(ONE_REFRESH);
        }
        const auto start = std::chrono::steady_clock::now();
        pass();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    double pass_time = 0.0;
    for (double seconds : times) {
        pass_time += seconds;
    }
    pass_time /= static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    state.counters["pass_us"] = pass_time * 1e6;
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["floor_us"] = floor_time * 1e6;
    state.counters["floor_ratio"] = pass_time / floor_time;
}

// One whole saver pass over the capturing screen, run_pass: step_frame, then
// finish_frame with its present into the screen's frame memory, then the
// poll.
void BM_pass(benchmark::State& state, std::uint8_t trail_mode, Floor floor, PassKind kind) {
    Settings.trail_mode = trail_mode;
    time_passes(state, floor, kind, run_pass);
}

void BM_record_pass(benchmark::State& state, std::uint8_t trail_mode, Floor floor, PassKind kind) {
    Settings.trail_mode = trail_mode;
    // The records wait while the systems are packed; the record walks take
    // them over, and give them back packed for the benchmarks that follow.
    unpack_systems();
    time_passes(state, floor, kind, record_run_pass);
    pack_systems();
}

// The plain pass on a state of its own, its present a copy into
// frame memory of its own.
void BM_plain_pass(benchmark::State& state, std::uint8_t trail_mode, Floor floor, PassKind kind) {
    PlainRun run;
    const std::uint8_t format = Settings.pixel_format & PIXEL_24 ? PIXEL_24 : PIXEL_32;
    if (plain_start(&run, format, trail_mode, 2, Settings.colour1, Settings.colour2)) {
        state.SkipWithError("out of memory");
        return;
    }
    time_passes(state, floor, kind, [&run] { plain_pass(&run); });
    plain_end(&run);
}

// A pass benchmark of each implementation for a trail mode, hot, paced and
// flushed.
void register_passes(const char* name, std::uint8_t trail_mode, Floor floor) {
    const struct {
        const char* prefix;
        void (*function)(benchmark::State&, std::uint8_t, Floor, PassKind);
    } passes[] = {{"BM_pass/", BM_pass}, {"BM_record_pass/", BM_record_pass}, {"BM_plain_pass/", BM_plain_pass}};
    const int iterations[] = {2000, 150, 300};
    for (PassKind kind : {PASS_HOT, PASS_PACED, PASS_FLUSHED}) {
        for (const auto& pass : passes) {
            const std::string full = std::string(pass.prefix) + name + PASS_KIND_SUFFIX[kind];
            benchmark::RegisterBenchmark(full.c_str(), pass.function, trail_mode, floor, kind)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(iterations[kind]);
        }
    }
}

// The steps alone, the floors and the passes of a 32-bit run.
void register_32() {
    benchmark::RegisterBenchmark("BM_packed_walks_32/portable", BM_packed_walks_32, LANES_PORTABLE);
    benchmark::RegisterBenchmark("BM_packed_walks_32/sse2", BM_packed_walks_32, LANES_SSE2);
    benchmark::RegisterBenchmark("BM_packed_walks_32/avx2", BM_packed_walks_32, LANES_AVX2);
    benchmark::RegisterBenchmark("BM_record_rotate_system", BM_record_rotate_system);
    benchmark::RegisterBenchmark("BM_record_render_system_32", BM_record_render_system_32);
    benchmark::RegisterBenchmark("BM_record_update_system", BM_record_update_system);
    benchmark::RegisterBenchmark("BM_blur_32", BM_blur_32);
    benchmark::RegisterBenchmark("BM_blur_32_words", BM_blur_32_words);
    benchmark::RegisterBenchmark("BM_clear_32", BM_clear_32);
    benchmark::RegisterBenchmark("BM_reset_depth", BM_reset_depth);
    benchmark::RegisterBenchmark("BM_floor/none_32", BM_floor, FLOOR_NONE_32);
    benchmark::RegisterBenchmark("BM_floor/box_32", BM_floor, FLOOR_BOX_32);
    benchmark::RegisterBenchmark("BM_floor/box_24", BM_floor, FLOOR_BOX_24);
    register_passes("none_32", TRAIL_NONE, FLOOR_NONE_32);
    register_passes("box_32", TRAIL_BOX, FLOOR_BOX_32);
}

// What only a 24-bit run has: its back buffer.
void register_24() {
    benchmark::RegisterBenchmark("BM_blur_24", BM_blur_24);
    benchmark::RegisterBenchmark("BM_blur_24_words", BM_blur_24_words);
    register_passes("box_24", TRAIL_BOX, FLOOR_BOX_24);
}

// One pixel format's benchmarks in a child process of their own: a saver run
// starts once per process, as on Windows (the saver's window class registers
// once).
void run_in_child(void (*register_them)(), bool refuse_32) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (start_scene(refuse_32)) {
            std::fprintf(stderr, "the saver did not start over the capturing screen\n");
            _exit(1);
        }
        register_them();
        benchmark::RunSpecifiedBenchmarks();
        end_saver();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the benchmark child ended with status %d\n", status);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    run_in_child(register_32, false);
    run_in_child(register_24, true);
    benchmark::Shutdown();
    return 0;
}

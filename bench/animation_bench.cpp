// The frame loop's steps, each alone, and whole passes over the capturing
// screen, all on the state that the saver's own start_saver builds, beside a
// floor: the plain memset and memcpy of the bytes that one pass cannot avoid
// writing and copying. Each pass reports its time as a
// multiple of its floor ("floor_ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/saver_run.h"
#include "app/saver_state.h"
#include "particles/motion.h"
#include "platform/capture/capture.h"
#include "raster/blur.h"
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

void BM_rotate_system(benchmark::State& state) {
    for (auto _ : state) {
        rotate_system(system1, rotation_angles);
        rotate_system(system2, rotation_angles);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}

void BM_render_system_32(benchmark::State& state) {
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

void BM_update_system(benchmark::State& state) {
    for (auto _ : state) {
        update_system(system1, system1_angles);
        update_system(system2, system2_angles);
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

// One whole saver pass over the capturing screen, run_pass: step_frame, then
// finish_frame with its present into the screen's frame memory, then the
// poll.
void BM_pass(benchmark::State& state, std::uint8_t trail_mode, Floor floor) {
    const double floor_time = floor_seconds(floor);
    Settings.trail_mode = trail_mode;
    // Into the steady state of this trail mode.
    for (int pass = 0; pass < 300; ++pass) {
        run_pass();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run_pass();
    }
    const double pass_time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                             static_cast<double>(state.iterations());
    state.counters["floor_us"] = floor_time * 1e6;
    state.counters["floor_ratio"] = pass_time / floor_time;
}

// The steps alone, the floors and the passes of a 32-bit run.
void register_32() {
    benchmark::RegisterBenchmark("BM_rotate_system", BM_rotate_system);
    benchmark::RegisterBenchmark("BM_render_system_32", BM_render_system_32);
    benchmark::RegisterBenchmark("BM_update_system", BM_update_system);
    benchmark::RegisterBenchmark("BM_blur_32", BM_blur_32);
    benchmark::RegisterBenchmark("BM_clear_32", BM_clear_32);
    benchmark::RegisterBenchmark("BM_reset_depth", BM_reset_depth);
    benchmark::RegisterBenchmark("BM_floor/none_32", BM_floor, FLOOR_NONE_32);
    benchmark::RegisterBenchmark("BM_floor/box_32", BM_floor, FLOOR_BOX_32);
    benchmark::RegisterBenchmark("BM_floor/box_24", BM_floor, FLOOR_BOX_24);
    benchmark::RegisterBenchmark("BM_pass/none_32", BM_pass, TRAIL_NONE, FLOOR_NONE_32)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_pass/box_32", BM_pass, TRAIL_BOX, FLOOR_BOX_32)->Unit(benchmark::kMicrosecond);
}

// What only a 24-bit run has: its back buffer.
void register_24() {
    benchmark::RegisterBenchmark("BM_blur_24", BM_blur_24);
    benchmark::RegisterBenchmark("BM_pass/box_24", BM_pass, TRAIL_BOX, FLOOR_BOX_24)->Unit(benchmark::kMicrosecond);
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

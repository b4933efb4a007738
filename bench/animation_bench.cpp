// The frame loop's steps, each alone, and whole passes over the capturing
// screen, beside a floor: the plain memset and memcpy of the bytes that one
// pass cannot avoid writing and copying. Each pass reports its time as a
// multiple of its floor ("floor_ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/frame_sequence.h"
#include "app/saver_run.h"
#include "app/saver_state.h"
#include "display/display.h"
#include "particles/motion.h"
#include "particles/particle_system.h"
#include "particles/random.h"
#include "platform/capture/capture.h"
#include "raster/blur.h"
#include "raster/plot.h"
#include "raster/render.h"
#include "settings/settings.h"

namespace {

// Two standard systems seeded as the saver does and run on for a while, so
// that lives, positions and spawn angles are spread as in a running saver.
struct Scene {
    ParticleSystem* first;
    ParticleSystem* second;
    SpawnAngles first_angles = {0.0f, 0.0f, 0.0f};
    SpawnAngles second_angles = {0.0f, 3.1415927f, 0.0f};
    RotationAngles turn = {0.0f, 0.0f, 0.0f};
    DepthBuffer* depth;
    BackBuffer32* back32;
    BackBuffer24* back24;

    Scene()
    {
        restart_random();
        first = create_system(PARTICLES_PER_SYSTEM);
        second = create_system(PARTICLES_PER_SYSTEM);
        EmitterSetup setup = SYSTEM1_SETUP;
        setup.colour = {255, 255, 255};
        seed_system(first, setup, first_angles);
        setup = SYSTEM2_SETUP;
        setup.colour = {255, 255, 0};
        seed_system(second, setup, second_angles);
        depth = static_cast<DepthBuffer*>(std::malloc(sizeof(DepthBuffer)));
        back32 = static_cast<BackBuffer32*>(std::calloc(1, sizeof(BackBuffer32)));
        back24 = static_cast<BackBuffer24*>(std::calloc(1, sizeof(BackBuffer24)));
        reset_depth(depth);
        // Box frames, so the back buffers hold trails.
        for (int frame = 0; frame < 300; ++frame) {
            step();
            blur_32(back32);
            blur_24(back24);
            reset_depth(depth);
        }
    }
    ~Scene()
    {
        free_system(first);
        free_system(second);
        std::free(depth);
        std::free(back32);
        std::free(back24);
    }
    void step()
    {
        rotate_system(first, turn);
        rotate_system(second, turn);
        turn.x_angle += 0.02f;
        turn.y_angle += 0.02f;
        turn.z_angle += 0.02f;
        render_system_32(first, back32, depth);
        render_system_32(second, back32, depth);
        render_system_24(first, back24, depth);
        render_system_24(second, back24, depth);
        update_system(first, first_angles);
        update_system(second, second_angles);
    }
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

void BM_rotate_system(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        rotate_system(s.first, s.turn);
        rotate_system(s.second, s.turn);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}
BENCHMARK(BM_rotate_system);

void BM_render_system_32(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        reset_depth(s.depth);
        state.ResumeTiming();
        render_system_32(s.first, s.back32, s.depth);
        render_system_32(s.second, s.back32, s.depth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}
BENCHMARK(BM_render_system_32);

void BM_update_system(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        update_system(s.first, s.first_angles);
        update_system(s.second, s.second_angles);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * PARTICLES_PER_SYSTEM);
}
BENCHMARK(BM_update_system);

void BM_blur_32(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        blur_32(s.back32);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer32));
}
BENCHMARK(BM_blur_32);

void BM_blur_24(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        blur_24(s.back24);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer24));
}
BENCHMARK(BM_blur_24);

void BM_clear_32(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        std::memset(s.back32, 0, sizeof(BackBuffer32));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(BackBuffer32));
}
BENCHMARK(BM_clear_32);

void BM_reset_depth(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        reset_depth(s.depth);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sizeof(DepthBuffer));
}
BENCHMARK(BM_reset_depth);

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

void run_floor(FloorBuffers& buffers, const Floor& floor)
{
    std::memset(buffers.target.data(), 0, floor.written);
    std::memcpy(buffers.screen.data(), buffers.source.data(), floor.copied);
    benchmark::ClobberMemory();
}

double floor_seconds(const Floor& floor)
{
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

void BM_floor(benchmark::State& state, Floor floor)
{
    FloorBuffers buffers;
    for (auto _ : state) {
        run_floor(buffers, floor);
    }
    state.SetBytesProcessed(state.iterations() * (floor.written + 2 * floor.copied));
}
BENCHMARK_CAPTURE(BM_floor, none_32, FLOOR_NONE_32);
BENCHMARK_CAPTURE(BM_floor, box_32, FLOOR_BOX_32);
BENCHMARK_CAPTURE(BM_floor, box_24, FLOOR_BOX_24);

// One whole saver pass over the capturing screen: step_frame, then
// finish_frame with its present into the screen's frame memory. The display
// starts once per process, as on Windows (the saver's window class registers
// once), so each pixel format's passes run in a child process of their own.
void BM_pass(benchmark::State& state, std::uint8_t trail_mode, Floor floor)
{
    static bool display_failed = init_display(nullptr);
    if (display_failed) {
        state.SkipWithError("the capturing screen did not start");
        return;
    }
    const double floor_time = floor_seconds(floor);
    Settings.trail_mode = trail_mode;
    Settings.system_count = 2;
    restart_random();
    system1_angles = {0.0f, 0.0f, 0.0f};
    system2_angles = {0.0f, 3.1415927f, 0.0f};
    rotation_angles = {0.0f, 0.0f, 0.0f};
    system1 = create_system(PARTICLES_PER_SYSTEM);
    system2 = create_system(PARTICLES_PER_SYSTEM);
    EmitterSetup setup = SYSTEM1_SETUP;
    setup.colour = Settings.colour1;
    seed_system(system1, setup, system1_angles);
    setup = SYSTEM2_SETUP;
    setup.colour = Settings.colour2;
    seed_system(system2, setup, system2_angles);
    depth_buffer = static_cast<DepthBuffer*>(std::malloc(sizeof(DepthBuffer)));
    reset_depth(depth_buffer);
    if (Settings.pixel_format & PIXEL_32) {
        back_buffer_32 = static_cast<BackBuffer32*>(std::calloc(1, sizeof(BackBuffer32)));
    }
    if (Settings.pixel_format & PIXEL_24) {
        back_buffer_24 = static_cast<BackBuffer24*>(std::calloc(1, sizeof(BackBuffer24)));
    }
    // Into the steady state: every particle has respawned a few times.
    for (int pass = 0; pass < 300; ++pass) {
        step_frame();
        finish_frame();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step_frame();
        finish_frame();
    }
    const double pass_time =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    state.counters["floor_us"] = floor_time * 1e6;
    state.counters["floor_ratio"] = pass_time / floor_time;

    free_system(system1);
    free_system(system2);
    system1 = system2 = nullptr;
    std::free(back_buffer_32);
    std::free(back_buffer_24);
    std::free(depth_buffer);
    back_buffer_32 = nullptr;
    back_buffer_24 = nullptr;
    depth_buffer = nullptr;
}

void register_passes_32()
{
    benchmark::RegisterBenchmark("BM_pass/none_32", BM_pass, TRAIL_NONE, FLOOR_NONE_32)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_pass/box_32", BM_pass, TRAIL_BOX, FLOOR_BOX_32)->Unit(benchmark::kMicrosecond);
}

void register_passes_24()
{
    benchmark::RegisterBenchmark("BM_pass/box_24", BM_pass, TRAIL_BOX, FLOOR_BOX_24)->Unit(benchmark::kMicrosecond);
}

void register_nothing_more() {}

// One run of the benchmarks in a child process: the statically registered
// steps and floors, or instead (register_them) the passes of one pixel format.
void run_in_child(void (*register_them)(), bool refuse_32)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (register_them != register_nothing_more) {
            benchmark::ClearRegisteredBenchmarks();
        }
        if (refuse_32) {
            setenv("ASHFLY_REFUSE_32BPP", "1", 1);
        } else {
            unsetenv("ASHFLY_REFUSE_32BPP");
        }
        Settings.pixel_format = PIXEL_32;
        register_them();
        benchmark::RunSpecifiedBenchmarks();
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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    run_in_child(register_nothing_more, false);
    run_in_child(register_passes_32, false);
    run_in_child(register_passes_24, true);
    benchmark::Shutdown();
    return 0;
}

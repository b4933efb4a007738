// The SDL screen's software scalers alone, 512 x 384 at 32 and 24 bits into
// a screen buffer, each beside its floor: a memset of the bytes it writes
// (the rows of its area), timed in the same run ("floor_ratio" is the
// scaler's time over the floor's). The row scaler the software path had
// before (a table lookup for every pixel of a row, then copies of that row)
// is kept here as the baseline ("before"). SDL's own stretch is measured on
// screen by bench/saver_measure.sh (ASHFLY_SDL_SCALER=sdl), as the benchmarks
// include no SDL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl/scalers.h"

namespace {

struct Monitor {
    const char* name;
    int width;
    int height;
};

const Monitor MONITORS[] = {{"1920x1080", 1920, 1080}, {"2560x1440", 2560, 1440}, {"3840x2160", 3840, 2160}};

// Lone lit particles on black, as a None frame is; the scalers' work does not
// depend on the pixels.
std::vector<unsigned char> frame_bytes(int bytes_per_pixel) {
    std::vector<unsigned char> frame(static_cast<std::size_t>(SCALE_SOURCE_WIDTH * SCALE_SOURCE_HEIGHT) *
                                     static_cast<std::size_t>(bytes_per_pixel));
    std::uint32_t seed = 1;
    for (int i = 0; i < 16000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::size_t pixel = (seed >> 8) % (SCALE_SOURCE_WIDTH * SCALE_SOURCE_HEIGHT);
        for (int channel = 0; channel < 3; ++channel) {
            frame[pixel * static_cast<std::size_t>(bytes_per_pixel) + static_cast<std::size_t>(channel)] = 0xE0;
        }
    }
    return frame;
}

struct Screen {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    explicit Screen(const Monitor& monitor)
        : width(monitor.width),
          height(monitor.height),
          pixels(static_cast<std::size_t>(monitor.width) * static_cast<std::size_t>(monitor.height), 0) {}
    int pitch() const { return width * 4; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::ptrdiff_t>(y) * width; }
};

void write_floor(Screen& screen, const ScalePlan& plan) {
    for (int y = plan.top; y < plan.top + plan.height; ++y) {
        std::memset(screen.row(y) + plan.left, 0, static_cast<std::size_t>(plan.width) * 4);
    }
    benchmark::ClobberMemory();
}

double floor_seconds(Screen& screen, const ScalePlan& plan) {
    for (int warm = 0; warm < 20; ++warm) {
        write_floor(screen, plan);
    }
    constexpr int ROUNDS = 300;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        write_floor(screen, plan);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ROUNDS;
}

// The row scaler of before, as it was, over plain buffers.
void scale_before(const std::vector<int>& source_column, const unsigned char* frame, Screen& screen,
                  const ScalePlan& plan) {
    const std::uint32_t* pixels = reinterpret_cast<const std::uint32_t*>(frame);
    const std::uint32_t* previous_row = nullptr;
    int previous_source = -1;
    for (int y = 0; y < plan.height; ++y) {
        std::uint32_t* row = screen.row(plan.top + y) + plan.left;
        int source = (2 * y + 1) * 384 / (2 * plan.height);
        if (source == previous_source) {
            std::memcpy(row, previous_row, static_cast<std::size_t>(plan.width) * 4);
            continue;
        }
        const std::uint32_t* source_row = pixels + source * 512;
        for (int x = 0; x < plan.width; ++x) {
            row[x] = source_row[source_column[static_cast<std::size_t>(x)]];
        }
        previous_row = row;
        previous_source = source;
    }
}

void report(benchmark::State& state, double floor_time, double time, const ScalePlan& plan) {
    state.counters["floor_us"] = floor_time * 1e6;
    state.counters["floor_ratio"] = time / floor_time;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * plan.width * plan.height * 4);
}

void BM_floor(benchmark::State& state, Monitor monitor) {
    Screen screen(monitor);
    static ScalePlan plan;
    scale_plan_make(&plan, SCALER_NEAREST, monitor.width, monitor.height);
    for (auto _ : state) {
        write_floor(screen, plan);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * plan.width * plan.height * 4);
}

void BM_scale(benchmark::State& state, Scaler scaler, int bytes_per_pixel, Monitor monitor) {
    Screen screen(monitor);
    static ScalePlan plan;
    if (scale_plan_make(&plan, scaler, monitor.width, monitor.height)) {
        state.SkipWithError("no plan");
        return;
    }
    const double floor_time = floor_seconds(screen, plan);
    std::vector<unsigned char> frame = frame_bytes(bytes_per_pixel);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scale_frame(&plan, frame.data(), bytes_per_pixel, SCALE_SOURCE_WIDTH * bytes_per_pixel, screen.pixels.data(),
                    screen.pitch(), false);
        benchmark::ClobberMemory();
    }
    report(state, floor_time,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               static_cast<double>(state.iterations()),
           plan);
}

void BM_before(benchmark::State& state, Monitor monitor) {
    Screen screen(monitor);
    static ScalePlan plan;
    scale_plan_make(&plan, SCALER_NEAREST, monitor.width, monitor.height);
    std::vector<int> source_column(static_cast<std::size_t>(plan.width));
    for (int x = 0; x < plan.width; ++x) {
        source_column[static_cast<std::size_t>(x)] = (2 * x + 1) * 512 / (2 * plan.width);
    }
    const double floor_time = floor_seconds(screen, plan);
    std::vector<unsigned char> frame = frame_bytes(4);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scale_before(source_column, frame.data(), screen, plan);
        benchmark::ClobberMemory();
    }
    report(state, floor_time,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               static_cast<double>(state.iterations()),
           plan);
}

int register_all() {
    for (const Monitor& monitor : MONITORS) {
        std::string size = monitor.name;
        benchmark::RegisterBenchmark(("BM_floor/" + size).c_str(), BM_floor, monitor)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_before/nearest_32/" + size).c_str(), BM_before, monitor)
            ->Unit(benchmark::kMicrosecond);
        const struct {
            const char* name;
            Scaler scaler;
        } scalers[] = {{"nearest", SCALER_NEAREST}, {"integer", SCALER_INTEGER}, {"sharp", SCALER_SHARP}};
        for (const auto& entry : scalers) {
            for (int bytes_per_pixel : {4, 3}) {
                std::string name =
                    std::string("BM_scale/") + entry.name + (bytes_per_pixel == 4 ? "_32/" : "_24/") + size;
                benchmark::RegisterBenchmark(name.c_str(), BM_scale, entry.scaler, bytes_per_pixel, monitor)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace

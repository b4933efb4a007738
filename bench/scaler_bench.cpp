// The desktop screens' software scalers alone, 512 x 384 at 32 and 24 bits into
// a screen buffer, each beside its floor: the cheaper of a memset of the
// bytes it writes (the rows of its area) and a fill of them with streaming
// stores, both timed in the same run ("floor_ratio" is the scaler's time over
// the floor's). The scalers write with streaming stores where the processor
// has AVX2; the screen stays in the cache in this hot loop, and does not in
// the running saver, which bench/saver_measure.sh measures. A per-pixel
// nearest scaler (a table lookup for every pixel of a row, then copies of
// that row) is the baseline ("per_pixel"). SDL's own stretch is measured on
// screen by bench/saver_measure.sh (ASHFLY_SCALER=sdl), as the benchmarks
// include no SDL. The 32-bit frame into 16- and 15-bit screens (RGB565,
// XRGB1555; "_on_16", "_on_15") is beside them, to be read against the
// 32-bit screen's figure: its floor stays that of the 32-bit rows. The
// frames are the saver's own (saver_frames below): the default None frame,
// and a Box frame of trails ("_box"), since the scalers pass over black.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/saver_run.h"
#include "platform/null_screen/null_screen.h"
#include "platform/scale/scalers.h"
#include "settings/settings.h"

namespace {

struct Monitor {
    const char* name;
    int width;
    int height;
};

const Monitor MONITORS[] = {{"1920x1080", 1920, 1080}, {"2560x1440", 2560, 1440}, {"3840x2160", 3840, 2160}};

// The saver's own frames, drawn by its frame loop over the capturing screen
// with both systems: the default None frame (lone particles on black, the
// common case, where most pixels and most rows' neighbours are black) and a
// Box frame (trails everywhere: almost nothing is black). Both are taken
// after 300 passes, as 32-bit frames; the 24-bit ones hold the same pixels.
struct SaverFrames {
    std::vector<unsigned char> none_32;
    std::vector<unsigned char> box_32;
};

void keep_frame(const unsigned char* frame, std::size_t size, int, void* user) {
    static_cast<std::vector<unsigned char>*>(user)->assign(frame, frame + size);
}

const SaverFrames& saver_frames() {
    static SaverFrames frames;
    if (!frames.none_32.empty()) {
        return frames;
    }
    capture_reset();
    capture_set_32_bits(CAPTURE_32_BITS_OFFERED);
    Settings.trail_mode = TRAIL_NONE;
    Settings.system_count = 2;
    std::vector<unsigned char> shown;
    capture_set_frame_sink(keep_frame, &shown);
    if (start_saver(nullptr)) {
        std::fprintf(stderr, "the saver did not start over the capturing screen\n");
        std::exit(1);
    }
    for (int pass = 0; pass < 300; ++pass) {
        run_pass();
    }
    frames.none_32 = shown;
    Settings.trail_mode = TRAIL_BOX;
    for (int pass = 0; pass < 300; ++pass) {
        run_pass();
    }
    frames.box_32 = shown;
    end_saver();
    return frames;
}

enum FrameKind { FRAME_NONE, FRAME_BOX };

// The frame of that kind at 4 or 3 bytes a pixel.
std::vector<unsigned char> frame_bytes(FrameKind kind, int bytes_per_pixel) {
    const std::vector<unsigned char>& wide = kind == FRAME_NONE ? saver_frames().none_32 : saver_frames().box_32;
    if (bytes_per_pixel == 4) {
        return wide;
    }
    std::vector<unsigned char> packed(static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT) * 3);
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT); ++pixel) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            packed[3 * pixel + channel] = wide[4 * pixel + channel];
        }
    }
    return packed;
}

// Page-aligned, as the shared memory of an X window surface and a Wayland
// buffer are: where a heap block of its size happens to start would move the
// figures by more than the scalers' differences.
struct Screen {
    int width;
    int height;
    std::size_t bytes;
    std::uint32_t* pixels;
    explicit Screen(const Monitor& monitor)
        : width(monitor.width),
          height(monitor.height),
          bytes((static_cast<std::size_t>(monitor.width) * static_cast<std::size_t>(monitor.height) * 4 + 4095) / 4096 *
                4096),
          pixels(static_cast<std::uint32_t*>(std::aligned_alloc(4096, bytes))) {
        std::memset(pixels, 0, bytes);
    }
    ~Screen() { std::free(pixels); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    int pitch(ScreenPixelFormat format = SCREEN_XRGB8888) const { return width * screen_format_bytes(format); }
    std::uint32_t* row(int y) { return pixels + static_cast<std::ptrdiff_t>(y) * width; }
};

void write_floor(Screen& screen, const ScalePlan& plan) {
    for (int y = plan.top; y < plan.top + plan.height; ++y) {
        std::memset(screen.row(y) + plan.left, 0, static_cast<std::size_t>(plan.width) * 4);
    }
    benchmark::ClobberMemory();
}

void stream_floor(Screen& screen, const ScalePlan& plan) {
    for (int y = plan.top; y < plan.top + plan.height; ++y) {
        std::uint32_t* row = screen.row(y) + plan.left;
        int x = 0;
#if defined(__SSE2__)
        for (; x < plan.width && (reinterpret_cast<std::uintptr_t>(row + x) & 15) != 0; ++x) {
            row[x] = 0;
        }
        for (; x + 4 <= plan.width; x += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + x), _mm_setzero_si128());
        }
#endif
        for (; x < plan.width; ++x) {
            row[x] = 0;
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    benchmark::ClobberMemory();
}

double seconds_each(void (*fill)(Screen&, const ScalePlan&), Screen& screen, const ScalePlan& plan) {
    for (int warm = 0; warm < 20; ++warm) {
        fill(screen, plan);
    }
    constexpr int ROUNDS = 300;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; ++round) {
        fill(screen, plan);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ROUNDS;
}

double floor_seconds(benchmark::State& state, Screen& screen, const ScalePlan& plan) {
    double memset_time = seconds_each(write_floor, screen, plan);
    double stream_time = seconds_each(stream_floor, screen, plan);
    state.counters["memset_us"] = memset_time * 1e6;
    state.counters["stream_us"] = stream_time * 1e6;
    return memset_time < stream_time ? memset_time : stream_time;
}

// Nearest scaling pixel by pixel, over plain buffers: each screen pixel of a
// row looks up its frame column, and each further screen row of the same
// frame row is a copy.
void scale_per_pixel(const std::vector<int>& source_column, const unsigned char* frame, Screen& screen,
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

void report(benchmark::State& state, double floor_time, double time, const ScalePlan& plan,
            ScreenPixelFormat format = SCREEN_XRGB8888) {
    state.counters["floor_us"] = floor_time * 1e6;
    state.counters["floor_ratio"] = time / floor_time;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * plan.width * plan.height *
                            screen_format_bytes(format));
}

void BM_floor(benchmark::State& state, Monitor monitor, void (*fill)(Screen&, const ScalePlan&)) {
    Screen screen(monitor);
    static ScalePlan plan;
    scale_plan_make(&plan, SCALER_NEAREST, monitor.width, monitor.height);
    for (auto _ : state) {
        fill(screen, plan);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * plan.width * plan.height * 4);
}

void BM_scale(benchmark::State& state, Scaler scaler, int bytes_per_pixel, Monitor monitor, ScreenPixelFormat format,
              FrameKind kind) {
    Screen screen(monitor);
    static ScalePlan plan;
    if (scale_plan_make(&plan, scaler, monitor.width, monitor.height)) {
        state.SkipWithError("no plan");
        return;
    }
    const double floor_time = floor_seconds(state, screen, plan);
    std::vector<unsigned char> frame = frame_bytes(kind, bytes_per_pixel);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scale_frame(&plan, frame.data(), bytes_per_pixel, SCREEN_WIDTH * bytes_per_pixel, screen.pixels,
                    screen.pitch(format), false, format);
        benchmark::ClobberMemory();
    }
    report(state, floor_time,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               static_cast<double>(state.iterations()),
           plan, format);
}

void BM_per_pixel(benchmark::State& state, Monitor monitor) {
    Screen screen(monitor);
    static ScalePlan plan;
    scale_plan_make(&plan, SCALER_NEAREST, monitor.width, monitor.height);
    std::vector<int> source_column(static_cast<std::size_t>(plan.width));
    for (int x = 0; x < plan.width; ++x) {
        source_column[static_cast<std::size_t>(x)] = (2 * x + 1) * 512 / (2 * plan.width);
    }
    const double floor_time = floor_seconds(state, screen, plan);
    std::vector<unsigned char> frame = frame_bytes(FRAME_NONE, 4);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scale_per_pixel(source_column, frame.data(), screen, plan);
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
        benchmark::RegisterBenchmark(("BM_floor/memset/" + size).c_str(), BM_floor, monitor, write_floor)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_floor/stream/" + size).c_str(), BM_floor, monitor, stream_floor)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_per_pixel/nearest_32/" + size).c_str(), BM_per_pixel, monitor)
            ->Unit(benchmark::kMicrosecond);
        const struct {
            const char* name;
            Scaler scaler;
        } scalers[] = {{"nearest", SCALER_NEAREST}, {"integer", SCALER_INTEGER}, {"sharp", SCALER_SHARP}};
        for (const auto& entry : scalers) {
            for (int bytes_per_pixel : {4, 3}) {
                std::string name =
                    std::string("BM_scale/") + entry.name + (bytes_per_pixel == 4 ? "_32/" : "_24/") + size;
                benchmark::RegisterBenchmark(name.c_str(), BM_scale, entry.scaler, bytes_per_pixel, monitor,
                                             SCREEN_XRGB8888, FRAME_NONE)
                    ->Unit(benchmark::kMicrosecond);
            }
            std::string box = std::string("BM_scale/") + entry.name + "_32_box/" + size;
            benchmark::RegisterBenchmark(box.c_str(), BM_scale, entry.scaler, 4, monitor, SCREEN_XRGB8888, FRAME_BOX)
                ->Unit(benchmark::kMicrosecond);
            const struct {
                const char* suffix;
                ScreenPixelFormat format;
            } narrow_screens[] = {{"_32_on_16/", SCREEN_RGB565}, {"_32_on_15/", SCREEN_XRGB1555}};
            for (const auto& screen : narrow_screens) {
                std::string name = std::string("BM_scale/") + entry.name + screen.suffix + size;
                benchmark::RegisterBenchmark(name.c_str(), BM_scale, entry.scaler, 4, monitor, screen.format,
                                             FRAME_NONE)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace

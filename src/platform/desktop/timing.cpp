// Timing figures for measuring the saver on screen (either desktop screen),
// on when the environment sets ASHFLY_TIMING to a number of frames N. At the
// first present, and again N presents later, one line goes to stderr:
//   ashfly timing: renderer NAME first_present_ms S first_present_unix_ns U
//   ashfly timing: frames N fps F cpu_per_frame_ms C core_ms K present_ms P
//     wait_ms W poll_ms Q peak_rss_kb R
// and when the run ends, the whole run's passes against what it showed, so
// that a run whose screen shows nothing can be seen to be paced all the same:
//   ashfly timing: run_s S refresh_waits V shown H
// Frames, fps and CPU are counted from the first present to the last (the
// start-up is left out); C is the process's CPU time per shown frame, split
// into the presents (P), the vertical-blank waits (W), the message polls (Q)
// and the rest, which is the core's drawing (K). first_present_ms is from
// the process's start as the kernel records it (in clock ticks of 10 ms);
// the Unix time lets a script compare with its own launch time.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/desktop/settings.h"
#include "platform/desktop/timing.h"

namespace {

long frames_wanted = 0;
long presents = 0;
bool reported = false;
double first_wall = 0;
double first_cpu = 0;
double spent[TIMING_PARTS];
double started_at[TIMING_PARTS];
// The whole run's, from DirectDrawCreate to the release.
double run_started = 0;
long run_waits = 0;
long run_shown = 0;

double clock_seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Field 22 of /proc/self/stat is the start in clock ticks since boot; the
// command name before it is in parentheses and may hold spaces. -1 when it
// cannot be read.
double ms_since_process_start() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr) {
        return -1;
    }
    char text[1024];
    std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    char* cursor = nullptr;
    for (char* p = text; *p; ++p) {
        if (*p == ')') {
            cursor = p + 1;
        }
    }
    if (cursor == nullptr) {
        return -1;
    }
    // After the parenthesis comes field 3; step over fields 3 to 21.
    for (int field = 3; field < 22; ++field) {
        while (*cursor == ' ') {
            ++cursor;
        }
        while (*cursor && *cursor != ' ') {
            ++cursor;
        }
    }
    unsigned long long start_ticks = std::strtoull(cursor, nullptr, 10);
    double start_s = static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (clock_seconds(CLOCK_BOOTTIME) - start_s) * 1000.0;
}

bool measuring() {
    return frames_wanted > 0 && presents > 0 && !reported;
}

void report_first_present(const char* renderer) {
    std::fprintf(stderr, "ashfly timing: renderer %s first_present_ms %.1f first_present_unix_ns %.0f\n",
                 renderer != nullptr ? renderer : "?", ms_since_process_start(), clock_seconds(CLOCK_REALTIME) * 1e9);
}

void report_frames() {
    double frames = static_cast<double>(presents - 1);
    double wall = clock_seconds(CLOCK_MONOTONIC) - first_wall;
    double cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - first_cpu;
    double core = cpu - spent[TIMING_PRESENT] - spent[TIMING_WAIT] - spent[TIMING_POLL];
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "ashfly timing: frames %ld fps %.2f cpu_per_frame_ms %.3f core_ms %.3f present_ms %.3f wait_ms %.3f "
                 "poll_ms %.3f peak_rss_kb %ld\n",
                 presents - 1, frames / wall, cpu * 1000.0 / frames, core * 1000.0 / frames,
                 spent[TIMING_PRESENT] * 1000.0 / frames, spent[TIMING_WAIT] * 1000.0 / frames,
                 spent[TIMING_POLL] * 1000.0 / frames, usage.ru_maxrss);
}

}  // namespace

void timing_started() {
    frames_wanted = timing_setting();
    presents = 0;
    reported = false;
    run_started = clock_seconds(CLOCK_MONOTONIC);
    run_waits = 0;
    run_shown = 0;
    for (int part = 0; part < TIMING_PARTS; ++part) {
        spent[part] = 0;
    }
}

void timing_begins(TimingPart part) {
    run_waits += part == TIMING_WAIT ? 1 : 0;
    if (measuring()) {
        started_at[part] = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
}

void timing_ends(TimingPart part) {
    if (measuring()) {
        spent[part] += clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - started_at[part];
    }
}

// Called after each present; the first one starts the count.
void timing_presented(const char* renderer) {
    ++run_shown;
    if (frames_wanted <= 0 || reported) {
        return;
    }
    ++presents;
    if (presents == 1) {
        report_first_present(renderer);
        first_wall = clock_seconds(CLOCK_MONOTONIC);
        first_cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    } else if (presents == frames_wanted + 1) {
        report_frames();
        reported = true;
    }
}

void timing_released() {
    if (frames_wanted > 0) {
        std::fprintf(stderr, "ashfly timing: run_s %.2f refresh_waits %ld shown %ld\n",
                     clock_seconds(CLOCK_MONOTONIC) - run_started, run_waits, run_shown);
    }
    frames_wanted = 0;
}

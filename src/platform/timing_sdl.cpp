// Timing figures for measuring the saver on screen, on when the environment
// sets ASHFLY_SDL_TIMING to a number of presents N. After the N-th present one
// line goes to stderr:
//   ashfly timing: frames N fps F cpu_per_frame_ms C present_cpu_per_frame_ms P
//     first_present_ms S first_present_unix_ns U peak_rss_kb R
// Frames, fps and CPU are counted from the first present to the N-th (the
// start-up is left out); first_present_ms is from the process's start (the
// kernel's record, in clock ticks) and the Unix time lets a script compare it
// with its own launch time.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/screen_sdl.h"

namespace {

long frames_wanted = 0;
long presents = 0;
double first_wall = 0;
double first_cpu = 0;
double present_cpu_total = 0;
double present_cpu_start = 0;
bool reported = false;

double clock_seconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's start from /proc/self/stat (field 22, in clock ticks since
// boot), as milliseconds before now; -1 when it cannot be read.
double ms_since_process_start() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (stat == nullptr) {
        return -1;
    }
    char text[1024];
    std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[length] = '\0';
    // Fields after the command name, which is in parentheses and may hold spaces.
    char* rest = nullptr;
    for (char* p = text; *p; ++p) {
        if (*p == ')') {
            rest = p + 1;
        }
    }
    if (rest == nullptr) {
        return -1;
    }
    unsigned long long start_ticks = 0;
    int field = 2;
    char* cursor = rest;
    while (field < 22 && *cursor) {
        while (*cursor == ' ') {
            ++cursor;
        }
        ++field;
        if (field == 22) {
            start_ticks = std::strtoull(cursor, nullptr, 10);
            break;
        }
        while (*cursor && *cursor != ' ') {
            ++cursor;
        }
    }
    double start_s = static_cast<double>(start_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (clock_seconds(CLOCK_BOOTTIME) - start_s) * 1000.0;
}

}  // namespace

void timing_started() {
    const char* wanted = std::getenv("ASHFLY_SDL_TIMING");
    frames_wanted = wanted ? std::strtol(wanted, nullptr, 10) : 0;
    presents = 0;
    present_cpu_total = 0;
    reported = false;
}

void timing_present_begins() {
    if (frames_wanted > 0) {
        present_cpu_start = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
}

void timing_present_ends() {
    if (frames_wanted <= 0 || reported) {
        return;
    }
    double cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    ++presents;
    if (presents == 1) {
        first_wall = clock_seconds(CLOCK_MONOTONIC);
        first_cpu = cpu;
        std::fprintf(stderr, "ashfly timing: first_present_ms %.1f first_present_unix_ns %.0f\n",
                     ms_since_process_start(), clock_seconds(CLOCK_REALTIME) * 1e9);
        return;
    }
    present_cpu_total += cpu - present_cpu_start;
    if (presents < frames_wanted + 1) {
        return;
    }
    // Figures over the frames after the first present.
    double frames = static_cast<double>(presents - 1);
    double wall = clock_seconds(CLOCK_MONOTONIC) - first_wall;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "ashfly timing: frames %ld fps %.2f cpu_per_frame_ms %.3f present_cpu_per_frame_ms %.3f "
                 "peak_rss_kb %ld\n",
                 presents - 1, frames / wall, (cpu - first_cpu) * 1000.0 / frames, present_cpu_total * 1000.0 / frames,
                 usage.ru_maxrss);
    reported = true;
}

void timing_released() {
    frames_wanted = 0;
}

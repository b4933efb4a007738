/*
 * Computes refresh deadlines from a start time and a period; refresh_ticks_next only returns a
 * time, and the sleeping is left to its caller.
 */
#include "platform/desktop/refresh_ticks.h"

#include <ctime>

std::int64_t refresh_period_ns(std::int64_t millihertz) {
    constexpr std::int64_t MILLIHERTZ_NANOSECONDS = 1000000000000;
    return MILLIHERTZ_NANOSECONDS / (millihertz > 0 ? millihertz : 60000);
}

void refresh_ticks_start(RefreshTicks* ticks, std::int64_t period_ns, std::int64_t now_ns) {
    ticks->grid_start_ns = now_ns;
    ticks->period_ns = period_ns > 0 ? period_ns : refresh_period_ns(0);
    ticks->last_tick = 0;
}

std::int64_t refresh_ticks_next(RefreshTicks* ticks, std::int64_t now_ns) {
    if (ticks->period_ns <= 0) {
        return now_ns;
    }
    std::int64_t tick = (now_ns - ticks->grid_start_ns) / ticks->period_ns + 1;
    // With start 0 and period 10, a call at 25 gives tick 3, time 30; another at 27 finds 3 again
    // and moves on to 4, time 40.
    if (tick <= ticks->last_tick) {
        tick = ticks->last_tick + 1;
    }
    ticks->last_tick = tick;
    return ticks->grid_start_ns + tick * ticks->period_ns;
}

std::int64_t refresh_clock_now_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

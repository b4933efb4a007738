// A steady clock's ticks at a monitor's refresh, for a screen whose waits
// for the refresh have nothing of the window system's to wait for. Ticks lie
// on a fixed grid from the clock's start, so the pace does not drift, and a
// pass that overran a refresh waits for the next tick, as a real vertical
// blank would make it. Times are nanoseconds on CLOCK_MONOTONIC.
#pragma once

#include <cstdint>

struct RefreshTicks {
    std::int64_t grid_start_ns;
    std::int64_t period_ns;  // 0 before the start: no tick
    std::int64_t last_tick;  // the index of the tick the latest wait was given
};

// The period of a refresh rate in millihertz (a Wayland output's), 60 Hz
// where none is known.
std::int64_t refresh_period_ns(std::int64_t millihertz);

void refresh_ticks_start(RefreshTicks* ticks, std::int64_t period_ns, std::int64_t now_ns);

// When the wait that begins at now_ns ends: the next tick of the grid, never
// one a wait was given before, so a refresh lets at most one wait end.
std::int64_t refresh_ticks_next(RefreshTicks* ticks, std::int64_t now_ns);

// Now on the clock the ticks are counted by.
std::int64_t refresh_clock_now_ns();

// The refresh clock: where a present does not wait for the vertical blank
// (Xvfb, the software renderer), the wait sleeps until the next tick of a
// steady clock at the monitor's rate. Ticks lie on a fixed grid from the
// clock's start, so the pace does not drift, and a pass that overran a
// refresh waits for the next tick, as a real vertical blank would make it.
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/x11/x11_screen.h"

namespace {

std::int64_t grid_start_ns = 0;
std::int64_t period_ns = 0;
std::int64_t last_tick = 0;  // index of the tick the latest wait returned at

std::int64_t now_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A present that should wait for the vertical blank but keeps returning at
// once (a driver that ignores the request) would let the loop run faster
// than the monitor; after this many such presents in a row the clock paces.
constexpr int QUICK_PRESENTS_BEFORE_CLOCK = 30;
int quick_presents = 0;
std::int64_t last_present_ns = 0;

}  // namespace

void note_present_returned() {
    std::int64_t now = now_ns();
    if (x11_screen.presents_wait && last_present_ns != 0 && now - last_present_ns < period_ns / 2) {
        if (++quick_presents >= QUICK_PRESENTS_BEFORE_CLOCK) {
            x11_screen.presents_wait = false;
        }
    } else {
        quick_presents = 0;
    }
    last_present_ns = now;
}

void start_refresh_clock(int refresh_rate) {
    period_ns = 1000000000 / (refresh_rate > 0 ? refresh_rate : 60);
    grid_start_ns = now_ns();
    last_tick = 0;
    quick_presents = 0;
    last_present_ns = 0;
}

void wait_refresh_tick() {
    if (period_ns == 0) {
        return;
    }
    // Never twice at one tick: one shown frame per refresh at most.
    std::int64_t tick = (now_ns() - grid_start_ns) / period_ns + 1;
    if (tick <= last_tick) {
        tick = last_tick + 1;
    }
    last_tick = tick;
    std::int64_t deadline = grid_start_ns + tick * period_ns;
    timespec until;
    until.tv_sec = static_cast<time_t>(deadline / 1000000000);
    until.tv_nsec = static_cast<long>(deadline % 1000000000);
    // A signal cuts the sleep short; the close it asks for waits for the poll.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The refresh clock: where a present does not wait for the vertical blank
// (Xvfb, the software renderer), the wait sleeps until the next tick of a
// steady clock at the monitor's rate (desktop/refresh_ticks.h).
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/desktop/refresh_ticks.h"
#include "platform/x11/x11_screen.h"

namespace {

RefreshTicks ticks = {};

std::int64_t now_ns() {
    return refresh_clock_now_ns();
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
    if (x11_screen.presents_wait && last_present_ns != 0 && now - last_present_ns < ticks.period_ns / 2) {
        if (++quick_presents >= QUICK_PRESENTS_BEFORE_CLOCK) {
            x11_screen.presents_wait = false;
        }
    } else {
        quick_presents = 0;
    }
    last_present_ns = now;
}

void start_refresh_clock(int refresh_rate) {
    refresh_ticks_start(&ticks, refresh_period_ns(static_cast<std::int64_t>(refresh_rate) * 1000), now_ns());
    quick_presents = 0;
    last_present_ns = 0;
}

void wait_refresh_tick() {
    if (ticks.period_ns == 0) {
        return;
    }
    // Never twice at one tick: one shown frame per refresh at most.
    std::int64_t deadline = refresh_ticks_next(&ticks, now_ns());
    timespec until;
    until.tv_sec = static_cast<time_t>(deadline / 1000000000);
    until.tv_nsec = static_cast<long>(deadline % 1000000000);
    // A signal cuts the sleep short; the close it asks for waits for the poll.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

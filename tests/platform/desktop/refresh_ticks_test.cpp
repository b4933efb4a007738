// The refresh's ticks on their fixed grid, over times the test gives.
#include "platform/desktop/refresh_ticks.h"

#include <gtest/gtest.h>

// Checks the arithmetic of the refresh's tick grid with times passed in as plain numbers, so no
// clock is read and nothing waits. One test turns a rate into a period; the other starts a grid
// and asks it repeatedly for the next tick, each answer depending on those given before.
TEST(RefreshTicks, PeriodsComeFromTheRateAndSixtyHertzWhereNoneIsKnown) {
    // The remainder is dropped: 1000000000000 / 60000 is 16666666.67 and reads as 16666666.
    EXPECT_EQ(refresh_period_ns(60000), 16666666);
    EXPECT_EQ(refresh_period_ns(144000), 6944444);
    EXPECT_EQ(refresh_period_ns(0), 16666666);
    EXPECT_EQ(refresh_period_ns(-1), 16666666);
}

TEST(RefreshTicks, EachWaitEndsAtTheNextTickAndNoTickEndsTwoWaits) {
    constexpr std::int64_t START = 5000000000;
    constexpr std::int64_t PERIOD = 10000000;
    RefreshTicks ticks = {};
    // Before the start there is no grid: nothing to wait for.
    EXPECT_EQ(refresh_ticks_next(&ticks, 123), 123);
    refresh_ticks_start(&ticks, PERIOD, START);
    struct Case {
        const char* name;
        std::int64_t now;
        std::int64_t ends;
    } cases[] = {
        {"at the start: the first tick", START, START + PERIOD},
        {"again in that period: the tick after", START + PERIOD / 2, START + 2 * PERIOD},
        {"on a tick already given: the one after", START + 2 * PERIOD, START + 3 * PERIOD},
        {"after an overrun of periods: the next, none caught up", START + 7 * PERIOD + 1, START + 8 * PERIOD},
        {"just before that tick: still one later", START + 8 * PERIOD - 1, START + 9 * PERIOD},
    };
    // The cases share one grid and must run in this order: the second asks at half a period and
    // gets START + 2 * PERIOD only because the first was already given START + PERIOD.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refresh_ticks_next(&ticks, c.now), c.ends);
    }
}

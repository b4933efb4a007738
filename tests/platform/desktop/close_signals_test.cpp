// The close signals: a flag while the saver starts and runs, and the end at
// once during a step nothing can cut short.
#include "platform/desktop/close_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

TEST(CloseSignals, EachSignalIsTakenOnceAndWaitsUntilThen) {
    start_close_signals();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_FALSE(close_signal_pending());
        std::raise(signal);
        EXPECT_TRUE(close_signal_pending());
        EXPECT_TRUE(close_signal_pending()) << "a look takes nothing";
        EXPECT_TRUE(take_close_signal());
        EXPECT_FALSE(close_signal_pending());
        EXPECT_FALSE(take_close_signal());
    }
    // After a step without a bound, a signal is a close request again.
    start_unbounded_step();
    end_unbounded_step();
    std::raise(SIGTERM);
    EXPECT_TRUE(take_close_signal());
    stop_close_signals();
}

// The X server's silent connection: a signal during it, or one that came
// just before it began, ends the process with 0 at once.
TEST(CloseSignals, AStepWithoutABoundEndsTheProcessWithZero) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                start_close_signals();
                start_unbounded_step();
                std::raise(signal);
                std::abort();
            },
            testing::ExitedWithCode(0), "");
    }
    EXPECT_EXIT(
        {
            start_close_signals();
            std::raise(SIGHUP);
            start_unbounded_step();
            std::abort();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

// The watch's rules over a clock of the test's own: when the saver starts,
// that it never runs twice, the inhibitors, and the lock before the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch_states.h"

namespace {

// Plays timed events into watch_step and compares the actions asked for at each moment. A Moment
// is one event with the time it arrives; status and others_left matter for a locker's return, as
// its exit status and whether processes of it are still there. The run helper starts from a fresh
// state, feeds the moments in order and gives one string of letters per moment. Tests that need
// more take the final state out and go on stepping it or ask watch_deadline when something is next
// due. No real clock is involved, so times such as 6.9 and 7 are exact.
struct Moment {
    double at;
    WatchEventKind kind;
    int status;
    bool others_left;
};

// What each moment asked for, as letters: s start the saver, e end it,
// l start the locker, d lock the desktop, f the lock failed; - nothing.
std::vector<std::string> run(const WatchConfig& config, const std::vector<Moment>& moments,
                             WatchState* state_out = nullptr) {
    WatchState state = initial_watch_state();
    std::vector<std::string> asked;
    for (const Moment& moment : moments) {
        WatchActions actions = watch_step(&state, config, {moment.kind, moment.status, moment.others_left}, moment.at);
        std::string letters;
        letters += actions.start_saver ? "s" : "";
        letters += actions.end_saver ? "e" : "";
        letters += actions.start_locker ? "l" : "";
        letters += actions.lock_desktop ? "d" : "";
        letters += actions.lock_failed ? "f" : "";
        // The dash keeps one entry per moment, so a result's position in the list tells which
        // event caused it. Two actions at one moment would share a string, in the fixed order of
        // the lines above.
        asked.push_back(letters.empty() ? "-" : letters);
    }
    if (state_out != nullptr) {
        *state_out = state;
    }
    return asked;
}

// The first number is the idle time in seconds, the second the time from the saver's start to the
// lock. With 2 and 3, a saver started at 2 has its lock due at 5.
const WatchConfig NO_LOCK = {2, 0, LOCK_NONE};
const WatchConfig COMMAND_LOCK = {2, 3, LOCK_COMMAND};
const WatchConfig DESKTOP_LOCK = {2, 3, LOCK_DESKTOP};

// A saver that ended while the session is still idle stays off: only the activity at 7 followed by
// the new idle event at 9 brings the next one.
TEST(WatchStates, OneSaverPerIdleStretchAndNeverTwo) {
    EXPECT_EQ(run(NO_LOCK, {{2, EVENT_IDLE, 0, false},
                            {3, EVENT_IDLE, 0, false},  // a second stretch while it runs
                            {4, EVENT_SAVER_ENDED, 0, false},
                            {5, EVENT_TIME, 0, false},  // still idle: no restart on its own
                            {7, EVENT_ACTIVE, 0, false},
                            {9, EVENT_IDLE, 0, false}}),
              (std::vector<std::string>{"s", "-", "-", "-", "-", "s"}));
}

// The desktop's lock at 3 asks the saver to end, but no event reports that it has. The idle event
// at 7 must therefore start nothing, or two savers could run side by side.
TEST(WatchStates, ASaverAskedToEndIsStillOneUntilItHasEnded) {
    WatchState state;
    EXPECT_EQ(run(NO_LOCK,
                  {{2, EVENT_IDLE, 0, false},
                   {3, EVENT_DESKTOP_LOCKED, 0, false},
                   {4, EVENT_DESKTOP_UNLOCKED, 0, false},
                   {5, EVENT_ACTIVE, 0, false},
                   {7, EVENT_IDLE, 0, false}},
                  &state),
              (std::vector<std::string>{"s", "e", "-", "-", "-"}));
    EXPECT_EQ(state.saver, SAVER_ENDING);
}

TEST(WatchStates, AnInhibitorHoldsTheSaverOffAndItsEndStartsTheIdleTimeAfresh) {
    WatchState state;
    std::vector<std::string> asked = run(
        NO_LOCK, {{0, EVENT_INHIBITED, 0, false}, {2, EVENT_IDLE, 0, false}, {5, EVENT_UNINHIBITED, 0, false}}, &state);
    EXPECT_EQ(asked, (std::vector<std::string>{"-", "-", "-"}));
    // The idle event at 2 was held back but not forgotten. When the inhibitor goes at 5, a full
    // idle time of 2 is counted again, which gives 7.
    EXPECT_DOUBLE_EQ(watch_deadline(state, NO_LOCK), 7);
    // The deadline is inclusive: nothing happens just before 7, and the saver starts at 7 itself.
    EXPECT_FALSE(watch_step(&state, NO_LOCK, {EVENT_TIME, 0, false}, 6.9).start_saver);
    EXPECT_TRUE(watch_step(&state, NO_LOCK, {EVENT_TIME, 0, false}, 7).start_saver);

    // Input before then: the next idle stretch decides.
    asked = run(NO_LOCK,
                {{0, EVENT_INHIBITED, 0, false},
                 {2, EVENT_IDLE, 0, false},
                 {5, EVENT_UNINHIBITED, 0, false},
                 {6, EVENT_ACTIVE, 0, false},
                 {7, EVENT_TIME, 0, false},
                 {8, EVENT_IDLE, 0, false}},
                &state);
    EXPECT_EQ(asked, (std::vector<std::string>{"-", "-", "-", "-", "-", "s"}));
    // An inhibitor taken again before then holds it off again.
    asked = run(NO_LOCK,
                {{0, EVENT_INHIBITED, 0, false},
                 {2, EVENT_IDLE, 0, false},
                 {5, EVENT_UNINHIBITED, 0, false},
                 {6, EVENT_INHIBITED, 0, false},
                 {8, EVENT_TIME, 0, false}},
                &state);
    EXPECT_EQ(asked.back(), "-");
    // A negative deadline means nothing is due, so a caller has no time to wake up for. The
    // pending start at 7 was dropped when the inhibitor came back at 6.
    EXPECT_LT(watch_deadline(state, NO_LOCK), 0);
}

// The inhibitor's end at 4 would make a start due at 6, but the saver is still running, so the
// time event at 9 asks for nothing.
TEST(WatchStates, AnInhibitorTakenWhileTheSaverRunsLeavesItRunning) {
    EXPECT_EQ(run(NO_LOCK, {{2, EVENT_IDLE, 0, false},
                            {3, EVENT_INHIBITED, 0, false},
                            {4, EVENT_UNINHIBITED, 0, false},
                            {9, EVENT_TIME, 0, false}}),
              (std::vector<std::string>{"s", "-", "-", "-"}));
}

// A locker that returns status 0 with processes left has forked into the background, which counts
// as locked, so the saver ends at 5.5. The lock stays on until the locker is gone at 20, and the
// idle event at 8 falls under it. After that a fresh idle stretch is needed, which comes at 23.
TEST(WatchStates, ALockerThatForksOnceLockedEndsTheSaverThenHoldsOffTheNextUntilItHasGone) {
    WatchState state;
    run(COMMAND_LOCK, {{2, EVENT_IDLE, 0, false}}, &state);
    // While the saver runs, the next thing due is the lock, at 2 + 3.
    EXPECT_DOUBLE_EQ(watch_deadline(state, COMMAND_LOCK), 5);
    EXPECT_EQ(run(COMMAND_LOCK, {{2, EVENT_IDLE, 0, false},
                                 {4.9, EVENT_TIME, 0, false},
                                 {5, EVENT_TIME, 0, false},
                                 {5.5, EVENT_LOCKER_RETURNED, 0, true},
                                 {5.6, EVENT_SAVER_ENDED, 0, false},
                                 {6, EVENT_ACTIVE, 0, false},
                                 {8, EVENT_IDLE, 0, false},  // under the lock
                                 {20, EVENT_LOCKER_GONE, 0, false},
                                 {21, EVENT_ACTIVE, 0, false},
                                 {23, EVENT_IDLE, 0, false}}),
              (std::vector<std::string>{"s", "-", "l", "e", "-", "-", "-", "-", "-", "s"}));
}

TEST(WatchStates, ALockerThatStaysInFrontIsUpOnceItHoldsTheKeyboardOrHasRunAWhile) {
    EXPECT_EQ(run(COMMAND_LOCK, {{2, EVENT_IDLE, 0, false},
                                 {5, EVENT_TIME, 0, false},
                                 {5.2, EVENT_TIME, 0, false},
                                 {5.3, EVENT_LOCKER_HOLDS_INPUT, 0, false}}),
              (std::vector<std::string>{"s", "l", "-", "e"}));
    WatchState state;
    run(COMMAND_LOCK, {{2, EVENT_IDLE, 0, false}, {5, EVENT_TIME, 0, false}}, &state);
    // Once the locker has been started, the deadline moves on from the lock time to the end of its
    // settling time.
    EXPECT_DOUBLE_EQ(watch_deadline(state, COMMAND_LOCK), 5 + LOCKER_SETTLE_SECONDS);
    EXPECT_TRUE(watch_step(&state, COMMAND_LOCK, {EVENT_TIME, 0, false}, 5 + LOCKER_SETTLE_SECONDS).end_saver);
    // Its first process ending later, with nothing left, is the unlock.
    EXPECT_FALSE(watch_step(&state, COMMAND_LOCK, {EVENT_LOCKER_RETURNED, 0, false}, 30).lock_failed);
    EXPECT_EQ(state.lock, LOCK_OFF);
}

// Status 0 is no better than 1 when no process is left, since nothing can be holding the lock. The
// saver keeps running in both cases, and the failure is reported once.
TEST(WatchStates, ALockerThatEndsBeforeLockingLeavesTheSaverAndIsNotTriedAgainInThatRun) {
    for (int status : {1, 0}) {  // failed, or ended at once without forking
        WatchState state;
        EXPECT_EQ(run(COMMAND_LOCK,
                      {{2, EVENT_IDLE, 0, false},
                       {5, EVENT_TIME, 0, false},
                       {5.1, EVENT_LOCKER_RETURNED, status, false},
                       {50, EVENT_TIME, 0, false}},
                      &state),
                  (std::vector<std::string>{"s", "l", "f", "-"}))
            << "status " << status;
        EXPECT_EQ(state.saver, SAVER_RUNNING);
        // No new attempt is scheduled, which is why the time event at 50 starts no locker.
        EXPECT_LT(watch_deadline(state, COMMAND_LOCK), 0);
    }
}

// The request goes out at 5, but the saver stays until the desktop reports its lock at 9.5,
// however long that takes. The idle event at 12 falls under the lock and starts nothing; unlocking
// at 13 and new activity clear the way for the start at 16.
TEST(WatchStates, TheDesktopsLockIsUpWhenTheDesktopSaysSo) {
    EXPECT_EQ(run(DESKTOP_LOCK, {{2, EVENT_IDLE, 0, false},
                                 {5, EVENT_TIME, 0, false},
                                 {9, EVENT_TIME, 0, false},  // no settling time for the desktop's lock
                                 {9.5, EVENT_DESKTOP_LOCKED, 0, false},
                                 {9.6, EVENT_SAVER_ENDED, 0, false},
                                 {12, EVENT_IDLE, 0, false},
                                 {13, EVENT_DESKTOP_UNLOCKED, 0, false},
                                 {14, EVENT_ACTIVE, 0, false},
                                 {16, EVENT_IDLE, 0, false}}),
              (std::vector<std::string>{"s", "d", "-", "e", "-", "-", "-", "-", "s"}));
    // A refused request is reported as a failure, and the saver is not asked to end.
    EXPECT_EQ(run(DESKTOP_LOCK,
                  {{2, EVENT_IDLE, 0, false}, {5, EVENT_TIME, 0, false}, {5.1, EVENT_DESKTOP_LOCK_FAILED, 0, false}}),
              (std::vector<std::string>{"s", "d", "f"}));
}

TEST(WatchStates, ASaverEndedByTheUserBeforeTheLockTimeIsNotLocked) {
    WatchState state;
    EXPECT_EQ(run(COMMAND_LOCK,
                  {{2, EVENT_IDLE, 0, false},
                   {3, EVENT_SAVER_ENDED, 0, false},
                   {3.1, EVENT_ACTIVE, 0, false},
                   {10, EVENT_TIME, 0, false}},
                  &state),
              (std::vector<std::string>{"s", "-", "-", "-"}));
    // The lock that was due at 5 went away with the saver at 3, so no deadline is left over to
    // fire later.
    EXPECT_LT(watch_deadline(state, COMMAND_LOCK), 0);
}

TEST(WatchStates, NoLockFoundMeansNoLock) {
    // The lock time is set but there is nothing to lock with. The moment at 9 is well past 2 + 3,
    // and still neither a locker nor a failure may be asked for.
    WatchConfig config = {2, 3, LOCK_NONE};
    EXPECT_EQ(run(config, {{2, EVENT_IDLE, 0, false}, {9, EVENT_TIME, 0, false}}),
              (std::vector<std::string>{"s", "-"}));
}

}  // namespace

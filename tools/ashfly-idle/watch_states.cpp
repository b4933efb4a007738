/*
 * Holds the rules of the watch as a state machine: an event and a time go in, the state changes,
 * and the actions to carry out come back. It reads no clock and starts no process, so the caller
 * has to perform the actions and report each outcome as a later event. The saver goes from none to
 * running to ending and the lock from off to starting to up. Time limits are applied by run_clock
 * at the end of each step, and watch_deadline tells the caller when the next one falls due.
 */
#include "watch_states.h"

namespace {

// SAVER_ENDING blocks a start as well, so a second saver cannot begin before the first is reported
// ended.
bool may_start_saver(const WatchState& state) {
    return state.saver == SAVER_NONE && state.lock == LOCK_OFF && !state.desktop_locked && !state.inhibited;
}

void start_saver(WatchState* state, WatchActions* actions, double now) {
    state->saver = SAVER_RUNNING;
    state->saver_started = now;
    state->locked_this_run = false;
    // A start by any route cancels the pending one, or the same idle spell could bring up a second
    // saver later.
    state->idle_again_at = 0;
    actions->start_saver = true;
}

void end_saver(WatchState* state, WatchActions* actions) {
    // Asks only once: in SAVER_ENDING the request is already out, and SAVER_NONE has nothing to
    // end.
    if (state->saver == SAVER_RUNNING) {
        state->saver = SAVER_ENDING;
        actions->end_saver = true;
    }
}

// The one way a locker command's lock becomes up. The saver is asked to end only now, so it covers
// the screen until then.
void lock_is_up(WatchState* state, WatchActions* actions) {
    state->lock = LOCK_UP;
    end_saver(state, actions);
}

bool lock_due(const WatchState& state, const WatchConfig& config) {
    return config.lock != LOCK_NONE && config.lock_after > 0 && state.saver == SAVER_RUNNING &&
           !state.locked_this_run && state.lock == LOCK_OFF && !state.desktop_locked;
}

// What the clock alone brings about at now.
void run_clock(WatchState* state, const WatchConfig& config, WatchActions* actions, double now) {
    if (lock_due(*state, config) && now >= state->saver_started + config.lock_after) {
        // Allows one attempt per saver run. A failed lock goes back to LOCK_OFF, and without this
        // mark lock_due would hold again and start the locker anew at each step.
        state->locked_this_run = true;
        state->lock = LOCK_STARTING;
        state->lock_started = now;
        if (config.lock == LOCK_COMMAND) {
            actions->start_locker = true;
        } else {
            actions->lock_desktop = true;
        }
    }
    // A locker still starting after the settle time is taken to have locked, for cases where
    // neither its return nor the keyboard tells.
    if (state->lock == LOCK_STARTING && config.lock == LOCK_COMMAND &&
        now >= state->lock_started + LOCKER_SETTLE_SECONDS) {
        lock_is_up(state, actions);
    }
    if (state->idle_again_at > 0 && now >= state->idle_again_at) {
        // Cleared even if no saver may start now, so a start that falls due behind a lock is
        // dropped, not put off.
        state->idle_again_at = 0;
        if (state->idle && may_start_saver(*state)) {
            start_saver(state, actions, now);
        }
    }
}

}  // namespace

WatchState initial_watch_state() {
    return WatchState{false, false, false, SAVER_NONE, LOCK_OFF, false, 0, 0, 0};
}

WatchActions watch_step(WatchState* state, const WatchConfig& config, const WatchEvent& event, double now) {
    WatchActions actions = {};
    switch (event.kind) {
    case EVENT_IDLE:
        state->idle = true;
        if (may_start_saver(*state)) {
            start_saver(state, &actions, now);
        }
        break;
    // Does not end the saver: only a lock does that from here, and otherwise the saver's own end
    // is awaited.
    case EVENT_ACTIVE:
        state->idle = false;
        state->idle_again_at = 0;
        break;
    case EVENT_INHIBITED:
        state->inhibited = true;
        state->idle_again_at = 0;
        break;
    case EVENT_UNINHIBITED:
        state->inhibited = false;
        if (state->idle && state->saver == SAVER_NONE) {
            // The idle time counts afresh from the release: with after 600, a release at 1000 s
            // brings the saver at 1600 s, unless activity or a new inhibitor clears it.
            state->idle_again_at = now + config.after;
        }
        break;
    case EVENT_DESKTOP_LOCKED:
        state->desktop_locked = true;
        if (state->lock == LOCK_STARTING && config.lock == LOCK_DESKTOP) {
            state->lock = LOCK_UP;
        }
        // Applies to any desktop lock, also one the watch did not ask for.
        end_saver(state, &actions);
        break;
    case EVENT_DESKTOP_UNLOCKED:
        state->desktop_locked = false;
        // With a locker command, the end of its processes decides instead, not what the desktop
        // reports.
        if (config.lock == LOCK_DESKTOP) {
            state->lock = LOCK_OFF;
        }
        break;
    case EVENT_DESKTOP_LOCK_FAILED:
        if (state->lock == LOCK_STARTING && config.lock == LOCK_DESKTOP) {
            state->lock = LOCK_OFF;
            actions.lock_failed = true;
        }
        break;
    case EVENT_SAVER_ENDED:
        // Still being idle does not start another saver here; that takes a new idle event or a
        // pending restart. A saver that cannot start is thus not retried in a loop.
        state->saver = SAVER_NONE;
        break;
    case EVENT_LOCKER_RETURNED:
        if (state->lock == LOCK_STARTING) {
            // A clean return that leaves a process behind is a locker gone to the background with
            // the screen locked.
            if (event.status == 0 && event.others_left) {
                lock_is_up(state, &actions);
            } else {
                // It ended before it could have locked anything.
                state->lock = LOCK_OFF;
                actions.lock_failed = true;
            }
        } else if (state->lock == LOCK_UP && !event.others_left) {
            state->lock = LOCK_OFF;
        }
        break;
    case EVENT_LOCKER_HOLDS_INPUT:
        if (state->lock == LOCK_STARTING && config.lock == LOCK_COMMAND) {
            lock_is_up(state, &actions);
        }
        break;
    case EVENT_LOCKER_GONE:
        // Gone while still starting means it never locked; from LOCK_UP it is an ordinary unlock.
        if (state->lock == LOCK_STARTING) {
            actions.lock_failed = true;
        }
        state->lock = LOCK_OFF;
        break;
    case EVENT_TIME:
        break;
    }
    run_clock(state, config, &actions, now);
    return actions;
}

// The earliest time at which run_clock would act, or -1 for none. Its three cases mirror the three
// in run_clock and have to change with them: a limit missing here is noticed only when some other
// event wakes the loop. With a saver started at 100 s, lock_after 5 and nothing else pending, it
// gives 105.
double watch_deadline(const WatchState& state, const WatchConfig& config) {
    double deadline = -1;
    auto consider = [&deadline](double at) {
        if (deadline < 0 || at < deadline) {
            deadline = at;
        }
    };
    if (lock_due(state, config)) {
        consider(state.saver_started + config.lock_after);
    }
    if (state.lock == LOCK_STARTING && config.lock == LOCK_COMMAND) {
        consider(state.lock_started + LOCKER_SETTLE_SECONDS);
    }
    if (state.idle_again_at > 0) {
        consider(state.idle_again_at);
    }
    return deadline;
}

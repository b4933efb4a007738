// The watch's rules, over a clock the caller gives (seconds on a steady
// clock), with no processes and no desktop in them:
//
// - An idle stretch (the desktop says the session has been idle long
//   enough) starts the saver, unless a saver runs, the session is locked,
//   or an inhibitor is held. The saver then runs until it ends by its own
//   input rules; the watch never ends it on activity. Once it has ended,
//   only the next idle stretch starts it again: one saver at a time.
// - An inhibitor lifted while the session is still idle counts as a fresh
//   start of the idle time: the saver comes that many seconds later, as if
//   the last input had been when the inhibitor went.
// - With a lock asked for, lock_after seconds into a saver's run the session
//   is locked while the saver still covers the screen, and once the lock is
//   up the saver is ended, so the desktop is never shown unlocked. A locker
//   command counts as up when its first process ends with 0 leaving others
//   behind (it forked once locked, as `swaylock -f` does), when it is seen
//   to hold the keyboard (on X: xsecurelock, which stays in front), or else
//   once it has run LOCKER_SETTLE_SECONDS without ending; it is down once it
//   and all it started have ended.
//   The desktop's own lock counts as up when the desktop says it is active.
// - The desktop locking by itself (its own timer, the user) while a saver
//   runs ends the saver too: under a lock it would only wait for a key.
#pragma once

enum LockKind {
    LOCK_NONE,     // no lock asked for, or none found
    LOCK_COMMAND,  // the user's locker command
    LOCK_DESKTOP   // the desktop's own lock over the session bus
};

struct WatchConfig {
    double after;       // seconds of idle time before the saver
    double lock_after;  // seconds from the saver's start to the lock; 0: never
    LockKind lock;
};

// How long a locker that shows no sign of being up runs before it counts as
// up all the same.
const double LOCKER_SETTLE_SECONDS = 5.0;

enum SaverPhase { SAVER_NONE, SAVER_RUNNING, SAVER_ENDING };
enum LockPhase { LOCK_OFF, LOCK_STARTING, LOCK_UP };

struct WatchState {
    bool idle;            // idle by the desktop's word, since the last input
    bool inhibited;       // an inhibitor served by the watch is held
    bool desktop_locked;  // the desktop's own lock is active
    SaverPhase saver;
    LockPhase lock;        // the lock this watch asked for
    bool locked_this_run;  // the saver now running has had its lock
    double saver_started;  // when the saver running started
    double lock_started;   // when the locker started
    double idle_again_at;  // when an idle time restarted by a lifted inhibitor is reached; 0: none
};

enum WatchEventKind {
    EVENT_IDLE,              // the desktop: idle for config.after seconds
    EVENT_ACTIVE,            // the desktop: input again
    EVENT_INHIBITED,         // the first inhibitor was taken
    EVENT_UNINHIBITED,       // the last one was lifted
    EVENT_DESKTOP_LOCKED,    // the desktop's lock became active
    EVENT_DESKTOP_UNLOCKED,  // and inactive
    EVENT_DESKTOP_LOCK_FAILED,
    EVENT_SAVER_ENDED,
    EVENT_LOCKER_RETURNED,     // the locker's first process ended: status, others_left
    EVENT_LOCKER_GONE,         // the locker and everything it started have ended
    EVENT_LOCKER_HOLDS_INPUT,  // the locker was seen to take the keyboard
    EVENT_TIME                 // only the clock moved
};

struct WatchEvent {
    WatchEventKind kind;
    int status;        // EVENT_LOCKER_RETURNED: the exit status, or 128 + signal
    bool others_left;  // EVENT_LOCKER_RETURNED: processes it started still run
};

// What the caller is to do, in this order.
struct WatchActions {
    bool start_locker;  // run the locker command
    bool lock_desktop;  // ask the desktop to lock
    bool end_saver;     // ask the saver to end
    bool start_saver;
    bool lock_failed;  // say that the lock did not come up (the saver stays)
};

WatchState initial_watch_state();

// Applies one event at time now.
WatchActions watch_step(WatchState* state, const WatchConfig& config, const WatchEvent& event, double now);

// When the clock next matters (an EVENT_TIME is then due), or -1: only
// events do.
double watch_deadline(const WatchState& state, const WatchConfig& config);

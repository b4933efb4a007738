// ashfly-idle's command line.
#pragma once

#include <string>
#include <vector>

extern const char IDLE_USAGE[];

enum IdleTask {
    TASK_WATCH,    // watch the session
    TASK_ENABLE,   // write the autostart entry
    TASK_DISABLE,  // remove it
    TASK_HELP,
    TASK_VERSION
};

struct IdleOptions {
    IdleTask task;
    int after;           // seconds of idle time before the saver
    int lock_after;      // seconds from the saver's start to the lock; 0: no lock
    std::string locker;  // the locker command; empty: the desktop's own lock
    bool after_given;
};

const int DEFAULT_AFTER_SECONDS = 600;
// The X server keeps its timer in 16 bits: the most seconds every desktop
// can count.
const int MAX_SECONDS = 32767;

// True on a bad command line, with the reason in *error.
bool parse_idle_options(int argc, const char* const* argv, IdleOptions* options, std::string* error);

// The switches that give the watch these options again (--after,
// --lock-after, --locker), one word each.
std::vector<std::string> watch_arguments(const IdleOptions& options);

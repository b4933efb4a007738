// The close signals, caught into a flag the pump looks at.
#include "platform/desktop/close_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

volatile sig_atomic_t close_signalled = 0;
volatile sig_atomic_t in_unbounded_step = 0;
struct sigaction previous_actions[3];
const int close_signals[3] = {SIGTERM, SIGINT, SIGHUP};
bool signals_installed = false;

void on_close_signal(int) {
    // _exit is async-signal-safe, unlike exit, which would run atexit handlers and flush stdio
    // from inside the handler.
    if (in_unbounded_step) {
        _exit(0);
    }
    close_signalled = 1;
}

}  // namespace

void start_close_signals() {
    close_signalled = 0;
    in_unbounded_step = 0;
    struct sigaction action;
    // The zeroed flags leave out SA_RESTART, so a blocking call such as poll returns with EINTR
    // when a signal comes.
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaction(close_signals[i], &action, &previous_actions[i]);
    }
    signals_installed = true;
}

void stop_close_signals() {
    in_unbounded_step = 0;
    if (!signals_installed) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(close_signals[i], &previous_actions[i], nullptr);
    }
    signals_installed = false;
}

bool take_close_signal() {
    if (!close_signalled) {
        return false;
    }
    // A flag and not a count: several signals before one look give a single true.
    close_signalled = 0;
    return true;
}

bool close_signal_pending() {
    return close_signalled != 0;
}

void start_unbounded_step() {
    if (!signals_installed) {
        return;
    }
    // Set before the check below: in the reverse order, a signal landing between the two would
    // only set close_signalled, and the step would go on waiting.
    in_unbounded_step = 1;
    // A signal between the caller's last look and the line above.
    if (close_signalled) {
        _exit(0);
    }
}

void end_unbounded_step() {
    in_unbounded_step = 0;
}

// The close signals, caught into a flag the pump looks at.
#include "platform/desktop/close_signals.h"

#include <signal.h>

#include <cstring>

namespace {

volatile sig_atomic_t close_signalled = 0;
struct sigaction previous_actions[3];
const int close_signals[3] = {SIGTERM, SIGINT, SIGHUP};
bool signals_installed = false;

void on_close_signal(int) {
    close_signalled = 1;
}

}  // namespace

void start_close_signals() {
    close_signalled = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
        sigaction(close_signals[i], &action, &previous_actions[i]);
    }
    signals_installed = true;
}

void stop_close_signals() {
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
    close_signalled = 0;
    return true;
}

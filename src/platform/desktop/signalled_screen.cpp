// The screen a start cut short by a close signal gets in place of the one
// chosen (direct_draw.h): it connects to nothing and shows nothing, so that
// the saver's start-up goes on to its end as if it had a screen, and its
// first poll, which looks for the signal before any events, closes the
// saver window: the saver ends through its normal path, with 0.
#include <time.h>

#include "platform/desktop/direct_draw.h"

namespace {

bool connect() {
    return false;
}

bool open() {
    return false;
}

bool set_depth(int) {
    return false;
}

// Nothing shown, so nothing counts for the timing figures.
bool present(const FrameMemory&) {
    return true;
}

const char* renderer_name() {
    return "none";
}

// A refresh of 60 Hz, should the loop wait for one before its first poll.
void wait_for_refresh() {
    timespec refresh = {0, 1000 * 1000 * 1000 / 60};
    nanosleep(&refresh, nullptr);
}

// Nothing comes; a waiting pump is not to spin.
void pump(bool wait) {
    if (wait) {
        timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void cursor_changed(int) {}

void window_destroyed() {}

void disconnect() {}

}  // namespace

const DesktopScreen SIGNALLED_SCREEN = {connect,          open, set_depth,      present,          renderer_name,
                                        wait_for_refresh, pump, cursor_changed, window_destroyed, disconnect};

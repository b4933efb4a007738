// The desktop screens' pump: the close signals, then one look at the chosen
// screen's events, and for a waiting caller the loop that lasts until
// something new was queued. Events that did not become messages (a key
// release of no interest, a move before the pointer is centred) do not end
// a wait, so a GetMessageA whose filter takes none of the queued messages
// does not spin.
#include <time.h>

#include "platform/backend.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/direct_draw.h"
#include "platform/desktop/timing.h"

namespace {

void pump_once(bool wait) {
    const DesktopScreen* screen = desktop_screen_in_use();
    if (screen == nullptr) {
        // Nothing shown: nothing will come, but a waiting caller is not to spin.
        if (wait) {
            timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        return;
    }
    if (close_on_signal()) {
        return;
    }
    screen->pump(wait);
}

}  // namespace

void backend_pump_messages(bool wait) {
    if (!wait) {
        timing_begins(TIMING_POLL);
        pump_once(false);
        timing_ends(TIMING_POLL);
        return;
    }
    unsigned long posts_before = message_queue_posts();
    do {
        pump_once(true);
    } while (message_queue_posts() == posts_before);
}

void post_saver_input(const InputMessage& message) {
    if (message.message != 0) {
        post_input_message(desktop_saver_window(), message.message, message.wParam, message.lParam);
    }
}

void request_close() {
    HWND window = desktop_saver_window();
    if (window_is_alive(window)) {
        SendMessageA(window, WM_CLOSE, 0, 0);
    }
}

bool close_on_signal() {
    if (take_close_signal() && window_is_alive(desktop_saver_window())) {
        request_close();
        return true;
    }
    return false;
}

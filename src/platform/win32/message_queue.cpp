// The thread's message queue: posted messages in order, the quit message as
// a flag beside them (as Win32 keeps it), and the calls that take them.
#include <chrono>
#include <deque>

#include "platform/backend.h"
#include "platform/win32/layer.h"

namespace {

std::deque<MSG> queue;
bool quit_posted = false;
int quit_code = 0;
unsigned long posts = 0;

DWORD message_time() {
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// 0 to 0 takes every number; a range whose first exceeds its last takes the
// numbers outside the gap between them, as Win32 reads it.
bool number_matches(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) {
        return true;
    }
    if (first <= last) {
        return message >= first && message <= last;
    }
    return message >= first || message <= last;
}

// No window takes every message of the thread; a window takes its own and
// those of its child windows. The quit message is not tested here.
bool window_matches(HWND filter, HWND message_window) {
    return filter == nullptr || window_filter_matches(filter, message_window);
}

void enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG posted = {window, message, wParam, lParam, message_time(), {0, 0}};
    queue.push_back(posted);
    ++posts;
}

// The first posted message that the filters take, else the quit message
// whatever the window filter; false when neither is there.
bool take_message(MSG* msg, HWND window, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (window_matches(window, it->hwnd) && number_matches(it->message, first, last)) {
            *msg = *it;
            if (remove) {
                queue.erase(it);
            }
            return true;
        }
    }
    if (quit_posted && number_matches(WM_QUIT, first, last)) {
        MSG quit = {nullptr, WM_QUIT, static_cast<WPARAM>(quit_code), 0, message_time(), {0, 0}};
        *msg = quit;
        if (remove) {
            quit_posted = false;
        }
        return true;
    }
    return false;
}

}  // namespace

void discard_window_messages(HWND window) {
    for (auto it = queue.begin(); it != queue.end();) {
        it = it->hwnd == window ? queue.erase(it) : it + 1;
    }
}

unsigned long message_queue_posts() {
    return posts;
}

// Win32 keeps one pending mouse move per window: a newer one replaces it
// when it is still the last message queued.
void post_input_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window_is_alive(window)) {
        return;
    }
    if (message == WM_MOUSEMOVE && !queue.empty() && queue.back().hwnd == window &&
        queue.back().message == WM_MOUSEMOVE) {
        queue.back().wParam = wParam;
        queue.back().lParam = lParam;
        queue.back().time = message_time();
        ++posts;
        return;
    }
    enqueue(window, message, wParam, lParam);
}

// A null window posts to the thread itself, as Win32's PostThreadMessage.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !window_is_alive(window)) {
        return FALSE;
    }
    enqueue(window, message, wParam, lParam);
    return TRUE;
}

void WINAPI PostQuitMessage(int exit_code) {
    quit_posted = true;
    quit_code = exit_code;
    ++posts;
}

// Native input is moved into the queue first; messages that the backend
// sends meanwhile (a close request) run inside this call, as Win32 runs sent
// messages inside its peek.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    backend_pump_messages(false);
    if (msg == nullptr) {
        return FALSE;
    }
    return take_message(msg, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Waits in the backend while nothing queued matches; FALSE for the quit
// message, TRUE for any other.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    if (msg == nullptr) {
        return FALSE;
    }
    while (!take_message(msg, window, first, last, true)) {
        backend_pump_messages(true);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// No character messages are made: nothing here asks for them.
BOOL WINAPI TranslateMessage(CONST MSG*) {
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(CONST MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr || msg->message == WM_QUIT) {
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

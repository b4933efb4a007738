// Native input to window messages for the saver window, the close requests
// from outside (the window manager, SIGTERM, SIGINT, SIGHUP), the pointer
// put at the centre of the frame, and the cursor shown or hidden.
//
// Keys come as WM_KEYDOWN/WM_KEYUP with the Win32 virtual-key code, or as
// WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held and for F10. Pointer messages
// carry the position in frame coordinates (low 16 bits x, high 16 bits y; a
// point in the black bars left of or above the frame as 16-bit two's
// complement) and the MK_ key-state flags in wParam; a press includes its own
// button, a release no longer does.
#include <X11/Xlib.h>
#include <signal.h>

#include <cstring>

#include <SDL_syswm.h>

#include "platform/backend.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/screen.h"

namespace {

volatile sig_atomic_t close_signalled = 0;
struct sigaction previous_actions[3];
const int close_signals[3] = {SIGTERM, SIGINT, SIGHUP};
bool signals_installed = false;

int cursor_display_count = 0;

// SDL drops a key press whose X key code it has no scancode for (keys put in
// the keymap after SDL started, vendor and launch keys) before any key event,
// where Windows gives every key press a key message. X's own press comes
// first, as a system event; when SDL's key event does not follow it in the
// same pump, the press is posted with KEY_WITHOUT_CODE.
bool raw_press_unanswered = false;

// The pointer is put at the centre once the window has focus; moves reported
// before the warp has arrived are the pointer's old place, not the user.
// Under Xwayland a warp cannot move the real pointer, and one on the root
// window crashes some Xwayland servers: there the pointer is left where it
// is, and its first reported place stands for the centre.
enum PointerState {
    POINTER_WAITING_FOR_FOCUS,
    POINTER_WAITING_FOR_WARP,
    POINTER_WAITING_FOR_FIRST_MOVE,
    POINTER_SETTLED
};
PointerState pointer_state = POINTER_SETTLED;
Uint64 pointer_state_since = 0;
// Without a window manager no focus event may come; the warp goes ahead after
// this long, and moves are delivered this long after a warp whatever comes.
constexpr Uint64 FOCUS_PATIENCE_MS = 300;
constexpr Uint64 WARP_PATIENCE_MS = 150;
constexpr int CENTRE_X = 256;
constexpr int CENTRE_Y = 192;

constexpr int WARPS_AGAIN = 8;
int warps_left = 0;

// Where the pointer was before the first warp, to be put back at the end.
bool pointer_warped = false;
SDL_Point pointer_before = {0, 0};
// Added to every pointer position: nothing but under Xwayland.
SDL_Point pointer_offset = {0, 0};

Uint16 held_buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON as pressed

void on_close_signal(int) {
    close_signalled = 1;
}

WPARAM key_state_flags(Uint16 buttons) {
    WPARAM flags = buttons;
    SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) {
        flags |= MK_SHIFT;
    }
    if (mods & KMOD_CTRL) {
        flags |= MK_CONTROL;
    }
    return flags;
}

bool is_saver_window(Uint32 window_id) {
    return sdl_screen.native != nullptr && SDL_GetWindowID(sdl_screen.native) == window_id;
}

// Input in the saver window or on a cover of another monitor.
bool is_saver_input(Uint32 window_id) {
    return is_saver_window(window_id) || is_monitor_cover(window_id);
}

// SDL maps the saver window's own positions into the frame; a cover's are
// mapped the same way from their place on the screen, so they lie far
// outside the frame.
SDL_Point frame_point(Uint32 window_id, int x, int y) {
    if (!is_monitor_cover(window_id)) {
        return SDL_Point{x, y};
    }
    SDL_Point desktop = cover_point_on_desktop(window_id, x, y);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl_screen.native, &left, &top);
    float frame_x = 0;
    float frame_y = 0;
    SDL_RenderWindowToLogical(sdl_screen.renderer, desktop.x - left, desktop.y - top, &frame_x, &frame_y);
    return SDL_Point{static_cast<int>(frame_x), static_cast<int>(frame_y)};
}

LPARAM frame_position(SDL_Point point) {
    int x = point.x + pointer_offset.x;
    int y = point.y + pointer_offset.y;
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// The middle of frame pixel (256, 192) in desktop coordinates.
SDL_Point centre_on_desktop() {
    int window_x = 0;
    int window_y = 0;
    SDL_RenderLogicalToWindow(sdl_screen.renderer, CENTRE_X + 0.5f, CENTRE_Y + 0.5f, &window_x, &window_y);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl_screen.native, &left, &top);
    return SDL_Point{left + window_x, top + window_y};
}

// Warped on the root window, which a window manager that is still placing
// the saver window cannot make miss.
void warp_to_centre() {
    SDL_Point centre = centre_on_desktop();
    SDL_WarpMouseGlobal(centre.x, centre.y);
    pointer_warped = true;
    pointer_state = POINTER_WAITING_FOR_WARP;
    pointer_state_since = SDL_GetTicks64();
}

// A warp whose motion has not come: look where the pointer is, and warp
// again a few times while it is not at the centre.
void check_warp_arrived() {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point centre = centre_on_desktop();
    bool there = x >= centre.x - 3 && x <= centre.x + 3 && y >= centre.y - 3 && y <= centre.y + 3;
    if (!there && warps_left > 0) {
        --warps_left;
        warp_to_centre();
    } else {
        pointer_state = POINTER_SETTLED;
    }
}

void advance_pointer_centring() {
    Uint64 waited = SDL_GetTicks64() - pointer_state_since;
    if (pointer_state == POINTER_WAITING_FOR_FOCUS && waited >= FOCUS_PATIENCE_MS) {
        SDL_SetWindowInputFocus(sdl_screen.native);
        warp_to_centre();
    } else if (pointer_state == POINTER_WAITING_FOR_WARP && waited >= WARP_PATIENCE_MS) {
        check_warp_arrived();
    }
}

void post_key(const SDL_KeyboardEvent& key) {
    UINT virtual_key = virtual_key_for(key.keysym);
    if (virtual_key == 0) {
        return;
    }
    bool down = key.type == SDL_KEYDOWN;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool system_key = alt || virtual_key == VK_F10;
    UINT message = down ? (system_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system_key ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 in the low word; in the high word Alt held, the key was
    // down before, a release, as Win32 fills lParam.
    DWORD flags = 1;
    if (alt) {
        flags |= static_cast<DWORD>(KF_ALTDOWN) << 16;
    }
    if (!down || key.repeat) {
        flags |= static_cast<DWORD>(KF_REPEAT) << 16;
    }
    if (!down) {
        flags |= static_cast<DWORD>(KF_UP) << 16;
    }
    post_input_message(sdl_screen.window, message, virtual_key, static_cast<LPARAM>(flags));
}

bool is_x_key_press(const SDL_Event& event) {
    return event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
           event.syswm.msg->msg.x11.event.type == KeyPress;
}

void post_unanswered_press() {
    if (raw_press_unanswered && window_is_alive(sdl_screen.window)) {
        post_input_message(sdl_screen.window, WM_KEYDOWN, KEY_WITHOUT_CODE, 1);
    }
    raw_press_unanswered = false;
}

void post_button(const SDL_MouseButtonEvent& button) {
    UINT down_message = 0;
    UINT up_message = 0;
    Uint16 flag = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        down_message = WM_LBUTTONDOWN;
        up_message = WM_LBUTTONUP;
        flag = MK_LBUTTON;
        break;
    case SDL_BUTTON_RIGHT:
        down_message = WM_RBUTTONDOWN;
        up_message = WM_RBUTTONUP;
        flag = MK_RBUTTON;
        break;
    case SDL_BUTTON_MIDDLE:
        down_message = WM_MBUTTONDOWN;
        up_message = WM_MBUTTONUP;
        flag = MK_MBUTTON;
        break;
    default:
        return;
    }
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    if (down) {
        held_buttons |= flag;
    } else {
        held_buttons &= static_cast<Uint16>(~flag);
    }
    UINT message = down ? down_message : up_message;
    post_input_message(sdl_screen.window, message, key_state_flags(held_buttons),
                       frame_position(frame_point(button.windowID, button.x, button.y)));
}

void post_motion(const SDL_MouseMotionEvent& motion) {
    SDL_Point point = frame_point(motion.windowID, motion.x, motion.y);
    if (pointer_state == POINTER_WAITING_FOR_WARP) {
        if (point.x < CENTRE_X - 2 || point.x > CENTRE_X + 1 || point.y < CENTRE_Y - 1 || point.y > CENTRE_Y + 1) {
            return;
        }
        pointer_state = POINTER_SETTLED;
    } else if (pointer_state == POINTER_WAITING_FOR_FOCUS) {
        return;
    } else if (pointer_state == POINTER_WAITING_FOR_FIRST_MOVE) {
        pointer_offset = SDL_Point{CENTRE_X - point.x, CENTRE_Y - point.y};
        pointer_state = POINTER_SETTLED;
    }
    // A move that ends the saver may be the X server's, keeping the pointer
    // on a monitor that just changed.
    SDL_Point moved = {point.x + pointer_offset.x, point.y + pointer_offset.y};
    bool outside = moved.x < CENTRE_X - 2 || moved.x > CENTRE_X + 1 || moved.y < CENTRE_Y - 1 || moved.y > CENTRE_Y + 1;
    if (outside && follow_monitors()) {
        return;
    }
    Uint16 buttons = 0;
    if (motion.state & SDL_BUTTON_LMASK) {
        buttons |= MK_LBUTTON;
    }
    if (motion.state & SDL_BUTTON_RMASK) {
        buttons |= MK_RBUTTON;
    }
    if (motion.state & SDL_BUTTON_MMASK) {
        buttons |= MK_MBUTTON;
    }
    post_input_message(sdl_screen.window, WM_MOUSEMOVE, key_state_flags(buttons), frame_position(point));
}

// A close request closes the saver window as Alt+F4 does; it runs inside the
// poll, so the destruction's quit message is taken by that same poll.
void request_close() {
    if (window_is_alive(sdl_screen.window)) {
        SendMessageA(sdl_screen.window, WM_CLOSE, 0, 0);
    }
}

void handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        request_close();
        break;
    case SDL_WINDOWEVENT:
        if (is_monitor_cover(event.window.windowID) && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            request_close();
        }
        if (!is_saver_window(event.window.windowID)) {
            break;
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            request_close();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            sdl_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && pointer_state == POINTER_WAITING_FOR_FOCUS) {
            warp_to_centre();
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        raw_press_unanswered = false;
        if (is_saver_input(event.key.windowID) || event.key.windowID == 0) {
            post_key(event.key);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (is_saver_input(event.button.windowID) && event.button.which != SDL_TOUCH_MOUSEID) {
            post_button(event.button);
        }
        break;
    case SDL_MOUSEMOTION:
        if (is_saver_input(event.motion.windowID) && event.motion.which != SDL_TOUCH_MOUSEID) {
            post_motion(event.motion);
        }
        break;
    case SDL_SYSWMEVENT:
        if (sdl_screen.in_host_window && host_window_gone(&event)) {
            request_close();
        }
        if (!sdl_screen.in_host_window && is_x_key_press(event)) {
            raw_press_unanswered = true;
        }
        break;
    default:
        break;
    }
}

bool pump_once(bool wait) {
    if (close_signalled && window_is_alive(sdl_screen.window)) {
        close_signalled = 0;
        request_close();
        return true;
    }
    if (!sdl_screen.video_started) {
        if (wait) {
            SDL_Delay(10);
        }
        return false;
    }
    if (sdl_screen.native != nullptr && pointer_state != POINTER_SETTLED) {
        advance_pointer_centring();
    }
    if (sdl_screen.xwayland && !sdl_screen.in_host_window) {
        keep_full_screen_under_xwayland();
    }
    if (!sdl_screen.in_host_window) {
        keep_following_monitors();
    }
    // The host's window may be gone without a word but an X error.
    if (sdl_screen.in_host_window && host_window_gone(nullptr) && window_is_alive(sdl_screen.window)) {
        request_close();
        return true;
    }
    SDL_Event event;
    bool any = false;
    // While waiting, wake now and then to see a signal or the pointer's timeouts.
    if (wait && SDL_WaitEventTimeout(&event, 50)) {
        handle_event(event);
        any = true;
    }
    while (SDL_PollEvent(&event)) {
        handle_event(event);
        any = true;
    }
    post_unanswered_press();
    return any;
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

// After the screen is given back a signal ends the process as it would have.
void stop_close_signals() {
    if (!signals_installed) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(close_signals[i], &previous_actions[i], nullptr);
    }
    signals_installed = false;
}

void start_pointer_centring() {
    pointer_state_since = SDL_GetTicks64();
    warps_left = WARPS_AGAIN;
    held_buttons = 0;
    pointer_offset = SDL_Point{0, 0};
    pointer_warped = false;
    SDL_GetGlobalMouseState(&pointer_before.x, &pointer_before.y);
    if (sdl_screen.xwayland) {
        pointer_state = POINTER_WAITING_FOR_FIRST_MOVE;
        return;
    }
    pointer_state = POINTER_WAITING_FOR_FOCUS;
    if (SDL_GetKeyboardFocus() == sdl_screen.native) {
        warp_to_centre();
    }
}

void restart_pointer_centring() {
    pointer_state_since = SDL_GetTicks64();
    warps_left = WARPS_AGAIN;
    if (sdl_screen.xwayland) {
        pointer_offset = SDL_Point{0, 0};
        pointer_state = POINTER_WAITING_FOR_FIRST_MOVE;
        return;
    }
    // The warp waits as at the start, long enough for the window to have
    // its new place and size.
    pointer_state = POINTER_WAITING_FOR_FOCUS;
}

void restore_pointer() {
    if (pointer_warped) {
        SDL_WarpMouseGlobal(pointer_before.x, pointer_before.y);
        pointer_warped = false;
    }
    pointer_state = POINTER_SETTLED;
}

// A host's window keeps the cursor the host gave it.
void apply_cursor_visibility() {
    if (sdl_screen.video_started && !sdl_screen.in_host_window) {
        SDL_ShowCursor(cursor_display_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}

void backend_cursor_changed(int display_count) {
    cursor_display_count = display_count;
    apply_cursor_visibility();
}

// Events that did not become messages (a key without a code, a move before
// the warp) do not end a wait: it lasts until something new was queued, so a
// GetMessageA whose filter takes none of the queued messages does not spin.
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

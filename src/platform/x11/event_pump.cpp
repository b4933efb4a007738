// The SDL screen's pump: SDL's and X's events for the saver's windows read
// into the records of platform/input/input_messages.h and posted as the
// window messages that file describes, and the close requests from outside
// (the window manager, the close signals, a host's window gone).
//
// Keys are read from X's own events rather than SDL's, and every one on
// SDL's connection is for a window of the saver's (its own or a cover). SDL
// drops a key press whose X key code it has no scancode for (keys put in the
// keymap after SDL started, vendor and launch keys), where Windows gives
// every key press a key message, and X's key events name the key's place as
// the other screens' do.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <bitset>

#include <SDL_syswm.h>

#include "platform/backend.h"
#include "platform/input/input_messages.h"
#include "platform/desktop/close_signals.h"
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"

namespace {

// X key codes are the kernel's key numbers plus this.
constexpr unsigned X_KEY_CODE_OFFSET = 8;

std::bitset<256> keys_down;
WPARAM held_buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON as pressed

void post(const InputMessage& message) {
    if (message.message != 0) {
        post_input_message(sdl_screen.window, message.message, message.wParam, message.lParam);
    }
}

bool is_saver_window(Uint32 window_id) {
    return sdl_screen.native != nullptr && SDL_GetWindowID(sdl_screen.native) == window_id;
}

// A key event of X's. SDL asks X for detectable repeat, so a repeat is a
// press of a key still down.
void post_x_key(const XKeyEvent& event, bool down) {
    unsigned code = event.keycode;
    int group = XkbGroupForCoreState(event.state);
    KeySym keysym = XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(code), group, 0);
    KeyInput key = {};
    key.key_code = code >= X_KEY_CODE_OFFSET ? code - X_KEY_CODE_OFFSET : 0;
    key.keysym = static_cast<unsigned>(keysym);
    key.down = down;
    key.repeat = down && keys_down[code & 0xFF];
    key.alt_held = (event.state & Mod1Mask) != 0;
    keys_down[code & 0xFF] = down;
    post(key_message(key));
}

PointerButton pointer_button_of(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return POINTER_LEFT;
    case SDL_BUTTON_RIGHT:
        return POINTER_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return POINTER_MIDDLE;
    default:
        return POINTER_OTHER;
    }
}

HeldModifiers held_modifiers() {
    SDL_Keymod mods = SDL_GetModState();
    return HeldModifiers{(mods & KMOD_SHIFT) != 0, (mods & KMOD_CTRL) != 0};
}

// Input in the saver window or on a cover of another monitor.
bool is_saver_input(Uint32 window_id) {
    return is_saver_window(window_id) || is_monitor_cover(window_id);
}

void post_button(const SDL_MouseButtonEvent& button) {
    SDL_Point desktop = pointer_on_desktop();
    post(button_message(pointer_button_of(button.button), button.type == SDL_MOUSEBUTTONDOWN, &held_buttons,
                        held_modifiers(), pointer_position(desktop.x, desktop.y)));
}

void post_motion(const SDL_MouseMotionEvent& motion) {
    SDL_Point desktop = pointer_on_desktop();
    FramePoint heard = {0, 0};
    if (!pointer_report(desktop.x, desktop.y, &heard)) {
        return;
    }
    WPARAM buttons = 0;
    if (motion.state & SDL_BUTTON_LMASK) {
        buttons |= MK_LBUTTON;
    }
    if (motion.state & SDL_BUTTON_RMASK) {
        buttons |= MK_RBUTTON;
    }
    if (motion.state & SDL_BUTTON_MMASK) {
        buttons |= MK_MBUTTON;
    }
    post(motion_message(buttons, held_modifiers(), heard));
}

void post_x_event(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) {
        return;
    }
    XEvent event = message->msg.x11.event;
    if (event.type == KeyPress || event.type == KeyRelease) {
        post_x_key(event.xkey, event.type == KeyPress);
    }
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
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            pointer_window_moved();
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            request_close();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            sdl_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
            pointer_window_moved();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            pointer_focus_gained();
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
        if (!sdl_screen.in_host_window) {
            post_x_event(event.syswm.msg);
        }
        break;
    default:
        break;
    }
}

bool pump_once(bool wait) {
    if (take_close_signal() && window_is_alive(sdl_screen.window)) {
        request_close();
        return true;
    }
    if (!sdl_screen.video_started) {
        if (wait) {
            SDL_Delay(10);
        }
        return false;
    }
    advance_pointer_centring();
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
    return any;
}

}  // namespace

// Events that did not become messages (a key release of no interest, a move
// before the warp) do not end a wait: it lasts until something new was
// queued, so a GetMessageA whose filter takes none of the queued messages
// does not spin.
void sdl_pump_messages(bool wait) {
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

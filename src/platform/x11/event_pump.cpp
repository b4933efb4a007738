// The X screen's pump: SDL's and X's events for the saver's windows read
// into the records of platform/input/input_messages.h and posted as the
// window messages that file describes, and the close requests from outside
// (the window manager, a host's window gone).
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
#include "platform/input/virtual_keys.h"
#include "platform/x11/pointer.h"
#include "platform/x11/x11_screen.h"

namespace {

std::bitset<256> keys_down;
WPARAM held_buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON as pressed

bool is_saver_window(Uint32 window_id) {
    return x11_screen.native != nullptr && SDL_GetWindowID(x11_screen.native) == window_id;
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
    post_saver_input(key_message(key));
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
    post_saver_input(button_message(pointer_button_of(button.button), button.type == SDL_MOUSEBUTTONDOWN, &held_buttons,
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
    post_saver_input(motion_message(buttons, held_modifiers(), heard));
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
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_MOVED) {
            if (x11_screen.xwayland && !x11_screen.in_host_window) {
                window_changed_under_xwayland();
            }
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            pointer_window_moved();
        }
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            request_close();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            x11_screen.clears_left = FRAMES_CLEARED_AFTER_CHANGE;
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
        if (x11_screen.in_host_window && host_window_gone(&event)) {
            request_close();
        }
        if (!x11_screen.in_host_window) {
            post_x_event(event.syswm.msg);
        }
        break;
    default:
        break;
    }
}

}  // namespace

void x11_pump_events(bool wait) {
    advance_pointer_centring();
    if (x11_screen.xwayland && !x11_screen.in_host_window) {
        keep_full_screen_under_xwayland();
    }
    if (!x11_screen.in_host_window) {
        keep_following_monitors();
    }
    // The host's window may be gone without a word but an X error.
    if (x11_screen.in_host_window && host_window_gone(nullptr) && window_is_alive(desktop_saver_window())) {
        request_close();
        return;
    }
    SDL_Event event;
    // While waiting, wake now and then to see a signal or the pointer's timeouts.
    if (wait && SDL_WaitEventTimeout(&event, 50)) {
        handle_event(event);
    }
    while (SDL_PollEvent(&event)) {
        handle_event(event);
    }
}

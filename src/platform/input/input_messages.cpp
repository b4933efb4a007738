// Keys, buttons and pointer moves to window messages.
#include "platform/input/input_messages.h"

#include <linux/input-event-codes.h>

#include "platform/input/virtual_keys.h"

namespace {

// Only Shift and Control are added to the buttons, so Alt leaves no trace in wParam: left held
// with Shift gives 0x0001 | 0x0004 = 0x0005.
WPARAM key_state_flags(WPARAM buttons, HeldModifiers modifiers) {
    WPARAM flags = buttons;
    if (modifiers.shift) {
        flags |= MK_SHIFT;
    }
    if (modifiers.control) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// The casts keep the low 16 bits of each coordinate: -3 travels as 0xFFFD, so a reader has to
// sign-extend it.
LPARAM frame_position(FramePoint point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

}  // namespace

InputMessage key_message(const KeyInput& key) {
    UINT virtual_key = virtual_key_for(key.key_code, key.keysym);
    // Alt's own press already counts as Alt held, its release does not.
    bool is_alt = virtual_key == VK_MENU;
    // Alt pressed alone thus gives WM_SYSKEYDOWN, and its release WM_KEYUP, although alt_held is
    // still true as that release comes.
    bool alt = key.down ? (key.alt_held || is_alt) : (key.alt_held && !is_alt);
    // F10 without Alt is a system key too, but the Alt bit below follows alt alone and stays
    // clear.
    bool system_key = alt || virtual_key == VK_F10;
    UINT message = key.down ? (system_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system_key ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 in the low word; in the high word Alt held, the key was
    // down before, a release, as Win32 fills lParam.
    DWORD flags = 1;
    if (alt) {
        flags |= static_cast<DWORD>(KF_ALTDOWN) << 16;
    }
    // A released key was down before by definition, so repeat matters only for presses. A plain
    // release comes to 0xC0000001.
    if (!key.down || key.repeat) {
        flags |= static_cast<DWORD>(KF_REPEAT) << 16;
    }
    if (!key.down) {
        flags |= static_cast<DWORD>(KF_UP) << 16;
    }
    return InputMessage{message, virtual_key, static_cast<LPARAM>(flags)};
}

PointerButton pointer_button_for(unsigned button_code) {
    switch (button_code) {
    case BTN_LEFT:
        return POINTER_LEFT;
    case BTN_RIGHT:
        return POINTER_RIGHT;
    case BTN_MIDDLE:
        return POINTER_MIDDLE;
    default:
        return POINTER_OTHER;
    }
}

InputMessage button_message(PointerButton button, bool down, WPARAM* held_buttons, HeldModifiers modifiers,
                            FramePoint point) {
    UINT down_message = 0;
    UINT up_message = 0;
    WPARAM flag = 0;
    switch (button) {
    case POINTER_LEFT:
        down_message = WM_LBUTTONDOWN;
        up_message = WM_LBUTTONUP;
        flag = MK_LBUTTON;
        break;
    case POINTER_RIGHT:
        down_message = WM_RBUTTONDOWN;
        up_message = WM_RBUTTONUP;
        flag = MK_RBUTTON;
        break;
    case POINTER_MIDDLE:
        down_message = WM_MBUTTONDOWN;
        up_message = WM_MBUTTONUP;
        flag = MK_MBUTTON;
        break;
    case POINTER_OTHER:
        // Returns before the held buttons are touched; message 0 tells the caller that there is
        // nothing to post.
        return InputMessage{0, 0, 0};
    }
    // The held buttons change first because wParam is built from them: releasing left while right
    // is down turns 0x0003 into 0x0002.
    if (down) {
        *held_buttons |= flag;
    } else {
        *held_buttons &= ~flag;
    }
    return InputMessage{down ? down_message : up_message, key_state_flags(*held_buttons, modifiers),
                        frame_position(point)};
}

InputMessage motion_message(WPARAM held_buttons, HeldModifiers modifiers, FramePoint point) {
    return InputMessage{WM_MOUSEMOVE, key_state_flags(held_buttons, modifiers), frame_position(point)};
}

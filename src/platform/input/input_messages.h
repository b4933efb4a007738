// Native input as the window messages Win32 would post, for every screen of
// the platform. The functions are pure: the screen reads its library's
// events into these records, posts what comes back (post_input_message, in
// backend.h) and keeps the held buttons between calls.
//
// Keys come as WM_KEYDOWN/WM_KEYUP with the Win32 virtual-key code, or as
// WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held and for F10. Pointer messages
// carry the position in frame coordinates (low 16 bits x, high 16 bits y; a
// point in the black bars left of or above the frame as 16-bit two's
// complement) and the MK_ key-state flags in wParam; a press includes its own
// button, a release does not.
#pragma once

#include "platform/win32.h"

// A message to post; message 0 is none.
struct InputMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A key press (down) or release. key_code and keysym as virtual_keys.h
// describes them; alt_held is whether Alt was already down as this event came, as X's
// event state and xkbcommon's state before the key is fed in tell it.
struct KeyInput {
    unsigned key_code;
    unsigned keysym;
    bool down;
    bool repeat;  // a press of a key already down (the keyboard's repeat)
    bool alt_held;
};

InputMessage key_message(const KeyInput& key);

// A point in frame coordinates.
struct FramePoint {
    int x;
    int y;
};

enum PointerButton { POINTER_LEFT, POINTER_RIGHT, POINTER_MIDDLE, POINTER_OTHER };

// The kernel's button numbers (BTN_LEFT...), as wl_pointer.button gives them.
PointerButton pointer_button_for(unsigned button_code);

// The keyboard's part of the key-state flags.
struct HeldModifiers {
    bool shift;
    bool control;
};

// A press or release of a button; held_buttons (MK_LBUTTON, MK_RBUTTON,
// MK_MBUTTON) is updated by it. Other buttons (the wheel's, the side ones)
// give no message, as Windows has no message the saver hears for them.
InputMessage button_message(PointerButton button, bool down, WPARAM* held_buttons, HeldModifiers modifiers,
                            FramePoint point);

// The pointer at a point, with these buttons held.
InputMessage motion_message(WPARAM held_buttons, HeldModifiers modifiers, FramePoint point);

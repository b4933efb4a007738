// Keys as Win32 names them, for every screen of the platform. A key is
// given by its place and by what the layout puts there:
//   key_code  the kernel's number for the key's place (linux/input-event-codes.h,
//             KEY_*): what wl_keyboard.key reports, and an X key code less 8
//             on the X servers it runs on (evdev and libinput drivers, Xvfb,
//             Xwayland);
//   keysym    the X keysym the layout gives the key in its first shift level
//             (xkbcommon's and X's numbering), 0 when there is none.
#pragma once

#include "platform/win32.h"

// The Win32 virtual-key code for a key: letters and digits by the character
// the layout gives them, the main block's named keys (space, Return, Escape,
// the arrows, F1 to F12, the modifiers...) by their keysym, every other key
// by its place on a US keyboard (punctuation as the VK_OEM codes, the
// keypad); the modifiers as VK_SHIFT, VK_CONTROL and VK_MENU, left or right.
// Every other key (brightness, eject, the rarer keypad keys, a number no
// keyboard sends) gets KEY_WITHOUT_CODE, so that every key press reaches the
// saver as a key message and ends it, as on Windows.
// A key_code of KEY_PLACE_UNKNOWN says that the keymap's key codes are not
// the kernel's (a virtual keyboard's own, as wtype's or a remote desktop's
// may be): the key then goes by its keysym alone, the symbols of a US
// keyboard and of the keypad as the keys that carry them there.
UINT virtual_key_for(unsigned key_code, unsigned keysym);

// KEY_RESERVED, which no key reports.
constexpr unsigned KEY_PLACE_UNKNOWN = 0;

// An X key code, and xkbcommon's, is the kernel's number plus this.
constexpr unsigned X_KEY_CODE_OFFSET = 8;

// 0xFF is what Windows itself puts in a key message for a key that has a scan
// code but no virtual-key code.
constexpr UINT KEY_WITHOUT_CODE = 0xFF;

// Key places and keysyms to Win32 virtual-key codes.
#include "platform/input/virtual_keys.h"

#include <linux/input-event-codes.h>

namespace {

struct PlaceKey {
    unsigned key_code;
    UINT virtual_key;
};

// Every key with a code but the function keys, which follow below.
const PlaceKey place_keys[] = {
    // Letters and digits by place, for layouts that put no Latin letter or
    // digit there (the French top row, a Cyrillic group).
    {KEY_Q, 'Q'},
    {KEY_W, 'W'},
    {KEY_E, 'E'},
    {KEY_R, 'R'},
    {KEY_T, 'T'},
    {KEY_Y, 'Y'},
    {KEY_U, 'U'},
    {KEY_I, 'I'},
    {KEY_O, 'O'},
    {KEY_P, 'P'},
    {KEY_A, 'A'},
    {KEY_S, 'S'},
    {KEY_D, 'D'},
    {KEY_F, 'F'},
    {KEY_G, 'G'},
    {KEY_H, 'H'},
    {KEY_J, 'J'},
    {KEY_K, 'K'},
    {KEY_L, 'L'},
    {KEY_Z, 'Z'},
    {KEY_X, 'X'},
    {KEY_C, 'C'},
    {KEY_V, 'V'},
    {KEY_B, 'B'},
    {KEY_N, 'N'},
    {KEY_M, 'M'},
    {KEY_1, '1'},
    {KEY_2, '2'},
    {KEY_3, '3'},
    {KEY_4, '4'},
    {KEY_5, '5'},
    {KEY_6, '6'},
    {KEY_7, '7'},
    {KEY_8, '8'},
    {KEY_9, '9'},
    {KEY_0, '0'},
    {KEY_BACKSPACE, VK_BACK},
    {KEY_TAB, VK_TAB},
    {KEY_CLEAR, VK_CLEAR},
    {KEY_ENTER, VK_RETURN},
    {KEY_KPENTER, VK_RETURN},
    {KEY_LEFTSHIFT, VK_SHIFT},
    {KEY_RIGHTSHIFT, VK_SHIFT},
    {KEY_LEFTCTRL, VK_CONTROL},
    {KEY_RIGHTCTRL, VK_CONTROL},
    {KEY_LEFTALT, VK_MENU},
    {KEY_RIGHTALT, VK_MENU},
    {KEY_PAUSE, VK_PAUSE},
    {KEY_CAPSLOCK, VK_CAPITAL},
    {KEY_ESC, VK_ESCAPE},
    {KEY_SPACE, VK_SPACE},
    {KEY_PAGEUP, VK_PRIOR},
    {KEY_PAGEDOWN, VK_NEXT},
    {KEY_END, VK_END},
    {KEY_HOME, VK_HOME},
    {KEY_LEFT, VK_LEFT},
    {KEY_UP, VK_UP},
    {KEY_RIGHT, VK_RIGHT},
    {KEY_DOWN, VK_DOWN},
    {KEY_SELECT, VK_SELECT},
    {KEY_SYSRQ, VK_SNAPSHOT},
    {KEY_PRINT, VK_SNAPSHOT},
    {KEY_INSERT, VK_INSERT},
    {KEY_DELETE, VK_DELETE},
    {KEY_HELP, VK_HELP},
    {KEY_LEFTMETA, VK_LWIN},
    {KEY_RIGHTMETA, VK_RWIN},
    {KEY_COMPOSE, VK_APPS},
    {KEY_MENU, VK_APPS},
    {KEY_SLEEP, VK_SLEEP},
    {KEY_KP0, VK_NUMPAD0},
    {KEY_KP1, VK_NUMPAD1},
    {KEY_KP2, VK_NUMPAD2},
    {KEY_KP3, VK_NUMPAD3},
    {KEY_KP4, VK_NUMPAD4},
    {KEY_KP5, VK_NUMPAD5},
    {KEY_KP6, VK_NUMPAD6},
    {KEY_KP7, VK_NUMPAD7},
    {KEY_KP8, VK_NUMPAD8},
    {KEY_KP9, VK_NUMPAD9},
    {KEY_KPASTERISK, VK_MULTIPLY},
    {KEY_KPPLUS, VK_ADD},
    {KEY_KPMINUS, VK_SUBTRACT},
    {KEY_KPDOT, VK_DECIMAL},
    {KEY_KPSLASH, VK_DIVIDE},
    {KEY_KPCOMMA, VK_SEPARATOR},
    {KEY_KPEQUAL, VK_OEM_NEC_EQUAL},
    {KEY_NUMLOCK, VK_NUMLOCK},
    {KEY_SCROLLLOCK, VK_SCROLL},
    {KEY_BACK, VK_BROWSER_BACK},
    {KEY_FORWARD, VK_BROWSER_FORWARD},
    {KEY_REFRESH, VK_BROWSER_REFRESH},
    {KEY_STOP, VK_BROWSER_STOP},
    {KEY_SEARCH, VK_BROWSER_SEARCH},
    {KEY_BOOKMARKS, VK_BROWSER_FAVORITES},
    {KEY_HOMEPAGE, VK_BROWSER_HOME},
    {KEY_WWW, VK_BROWSER_HOME},
    {KEY_MUTE, VK_VOLUME_MUTE},
    {KEY_VOLUMEDOWN, VK_VOLUME_DOWN},
    {KEY_VOLUMEUP, VK_VOLUME_UP},
    {KEY_NEXTSONG, VK_MEDIA_NEXT_TRACK},
    {KEY_PREVIOUSSONG, VK_MEDIA_PREV_TRACK},
    {KEY_STOPCD, VK_MEDIA_STOP},
    {KEY_PLAYPAUSE, VK_MEDIA_PLAY_PAUSE},
    {KEY_PLAY, VK_MEDIA_PLAY_PAUSE},
    {KEY_MAIL, VK_LAUNCH_MAIL},
    {KEY_MEDIA, VK_LAUNCH_MEDIA_SELECT},
    {KEY_COMPUTER, VK_LAUNCH_APP1},
    {KEY_CALC, VK_LAUNCH_APP2},
    {KEY_SEMICOLON, VK_OEM_1},
    {KEY_EQUAL, VK_OEM_PLUS},
    {KEY_COMMA, VK_OEM_COMMA},
    {KEY_MINUS, VK_OEM_MINUS},
    {KEY_DOT, VK_OEM_PERIOD},
    {KEY_SLASH, VK_OEM_2},
    {KEY_GRAVE, VK_OEM_3},
    {KEY_LEFTBRACE, VK_OEM_4},
    {KEY_BACKSLASH, VK_OEM_5},
    {KEY_RIGHTBRACE, VK_OEM_6},
    {KEY_APOSTROPHE, VK_OEM_7},
    {KEY_102ND, VK_OEM_102},
    {KEY_CANCEL, VK_CANCEL},
    {KEY_AGAIN, VK_OEM_CLEAR},
    // The Japanese and Korean keys, as their keyboards' Windows layouts give them.
    {KEY_RO, VK_OEM_102},
    {KEY_KATAKANAHIRAGANA, VK_KANA},
    {KEY_YEN, VK_OEM_5},
    {KEY_HENKAN, VK_CONVERT},
    {KEY_MUHENKAN, VK_NONCONVERT},
    {KEY_HANGEUL, VK_HANGUL},
    {KEY_HANJA, VK_HANJA},
    {KEY_KATAKANA, VK_OEM_FINISH},
    {KEY_HIRAGANA, VK_OEM_COPY},
    {KEY_ZENKAKUHANKAKU, VK_OEM_AUTO},
};

struct NamedKey {
    unsigned keysym;
    UINT virtual_key;
};

// The keys of a standard keyboard's main block whose keysym names the key
// whatever its place. A virtual keyboard (wtype's) sends a keymap of just
// the keys it types, at places of its own choosing, so these go by name; the
// keypad goes by place, its keysyms following Num Lock.
const NamedKey named_keys[] = {
    {0x0020, VK_SPACE},     // space
    {0xff08, VK_BACK},      // BackSpace
    {0xff09, VK_TAB},       // Tab
    {0xff0d, VK_RETURN},    // Return
    {0xff13, VK_PAUSE},     // Pause
    {0xff14, VK_SCROLL},    // Scroll_Lock
    {0xff1b, VK_ESCAPE},    // Escape
    {0xff50, VK_HOME},      // Home
    {0xff51, VK_LEFT},      // Left
    {0xff52, VK_UP},        // Up
    {0xff53, VK_RIGHT},     // Right
    {0xff54, VK_DOWN},      // Down
    {0xff55, VK_PRIOR},     // Prior
    {0xff56, VK_NEXT},      // Next
    {0xff57, VK_END},       // End
    {0xff61, VK_SNAPSHOT},  // Print
    {0xff63, VK_INSERT},    // Insert
    {0xff67, VK_APPS},      // Menu
    {0xff7f, VK_NUMLOCK},   // Num_Lock
    {0xffe1, VK_SHIFT},     // Shift_L
    {0xffe2, VK_SHIFT},     // Shift_R
    {0xffe3, VK_CONTROL},   // Control_L
    {0xffe4, VK_CONTROL},   // Control_R
    {0xffe5, VK_CAPITAL},   // Caps_Lock
    {0xffe9, VK_MENU},      // Alt_L
    {0xffea, VK_MENU},      // Alt_R
    {0xffeb, VK_LWIN},      // Super_L
    {0xffec, VK_RWIN},      // Super_R
    {0xffff, VK_DELETE},    // Delete
};

struct SymbolPlace {
    unsigned keysym;
    unsigned key_code;
};

// Where a US keyboard carries each symbol, in either shift level, and the
// keypad's symbols with Num Lock on and off: the places of keys whose
// keymap gives no place.
const SymbolPlace symbol_places[] = {
    {0x21, KEY_1},          {0x40, KEY_2},
    {0x23, KEY_3},          {0x24, KEY_4},
    {0x25, KEY_5},          {0x5e, KEY_6},
    {0x26, KEY_7},          {0x2a, KEY_8},
    {0x28, KEY_9},          {0x29, KEY_0},
    {0x2d, KEY_MINUS},      {0x5f, KEY_MINUS},
    {0x3d, KEY_EQUAL},      {0x2b, KEY_EQUAL},
    {0x5b, KEY_LEFTBRACE},  {0x7b, KEY_LEFTBRACE},
    {0x5d, KEY_RIGHTBRACE}, {0x7d, KEY_RIGHTBRACE},
    {0x5c, KEY_BACKSLASH},  {0x7c, KEY_BACKSLASH},
    {0x3b, KEY_SEMICOLON},  {0x3a, KEY_SEMICOLON},
    {0x27, KEY_APOSTROPHE}, {0x22, KEY_APOSTROPHE},
    {0x2c, KEY_COMMA},      {0x3c, KEY_COMMA},
    {0x2e, KEY_DOT},        {0x3e, KEY_DOT},
    {0x2f, KEY_SLASH},      {0x3f, KEY_SLASH},
    {0x60, KEY_GRAVE},      {0x7e, KEY_GRAVE},
    {0xff8d, KEY_KPENTER},  {0xffaa, KEY_KPASTERISK},
    {0xffab, KEY_KPPLUS},   {0xffad, KEY_KPMINUS},
    {0xffae, KEY_KPDOT},    {0xff9f, KEY_KPDOT},
    {0xffaf, KEY_KPSLASH},  {0xffb0, KEY_KP0},
    {0xffb1, KEY_KP1},      {0xffb2, KEY_KP2},
    {0xffb3, KEY_KP3},      {0xffb4, KEY_KP4},
    {0xffb5, KEY_KP5},      {0xffb6, KEY_KP6},
    {0xffb7, KEY_KP7},      {0xffb8, KEY_KP8},
    {0xffb9, KEY_KP9},      {0xff9e, KEY_KP0},
    {0xff9c, KEY_KP1},      {0xff99, KEY_KP2},
    {0xff9b, KEY_KP3},      {0xff96, KEY_KP4},
    {0xff9d, KEY_KP5},      {0xff98, KEY_KP6},
    {0xff95, KEY_KP7},      {0xff97, KEY_KP8},
    {0xff9a, KEY_KP9},
};

// F1 to F12.
constexpr unsigned KEYSYM_F1 = 0xffbe;
constexpr unsigned KEYSYM_F12 = 0xffc9;

// The Latin letters' and digits' keysyms are their ASCII codes.
constexpr unsigned KEYSYM_0 = 0x30;
constexpr unsigned KEYSYM_9 = 0x39;
constexpr unsigned KEYSYM_CAPITAL_A = 0x41;
constexpr unsigned KEYSYM_CAPITAL_Z = 0x5A;
constexpr unsigned KEYSYM_SMALL_A = 0x61;
constexpr unsigned KEYSYM_SMALL_Z = 0x7A;

}  // namespace

UINT virtual_key_for(unsigned key_code, unsigned keysym) {
    if (keysym >= KEYSYM_SMALL_A && keysym <= KEYSYM_SMALL_Z) {
        return static_cast<UINT>('A' + (keysym - KEYSYM_SMALL_A));
    }
    if ((keysym >= KEYSYM_CAPITAL_A && keysym <= KEYSYM_CAPITAL_Z) || (keysym >= KEYSYM_0 && keysym <= KEYSYM_9)) {
        return static_cast<UINT>(keysym);
    }
    if (keysym >= KEYSYM_F1 && keysym <= KEYSYM_F12) {
        return static_cast<UINT>(VK_F1 + (keysym - KEYSYM_F1));
    }
    for (const NamedKey& entry : named_keys) {
        if (entry.keysym == keysym) {
            return entry.virtual_key;
        }
    }
    if (key_code == KEY_PLACE_UNKNOWN) {
        for (const SymbolPlace& entry : symbol_places) {
            if (entry.keysym == keysym) {
                key_code = entry.key_code;
            }
        }
    }
    if (key_code >= KEY_F1 && key_code <= KEY_F10) {
        return static_cast<UINT>(VK_F1 + (key_code - KEY_F1));
    }
    if (key_code == KEY_F11 || key_code == KEY_F12) {
        return static_cast<UINT>(VK_F1 + 10 + (key_code - KEY_F11));
    }
    if (key_code >= KEY_F13 && key_code <= KEY_F24) {
        return static_cast<UINT>(VK_F13 + (key_code - KEY_F13));
    }
    for (const PlaceKey& entry : place_keys) {
        if (entry.key_code == key_code) {
            return entry.virtual_key;
        }
    }
    return KEY_WITHOUT_CODE;
}

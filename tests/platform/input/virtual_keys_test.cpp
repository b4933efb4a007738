// Key places and keysyms to the Win32 virtual-key codes that the saver's
// messages carry.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "platform/input/virtual_keys.h"

namespace {

// A few X keysyms, by their numbers.
constexpr unsigned XK_space = 0x20;
constexpr unsigned XK_ampersand = 0x26;
constexpr unsigned XK_0 = 0x30;
constexpr unsigned XK_9 = 0x39;
constexpr unsigned XK_A = 0x41;
constexpr unsigned XK_a = 0x61;
constexpr unsigned XK_m = 0x6d;
constexpr unsigned XK_z = 0x7a;
constexpr unsigned XK_Escape = 0xff1b;
constexpr unsigned XK_Return = 0xff0d;
constexpr unsigned XK_F10 = 0xffc7;
constexpr unsigned XK_Shift_R = 0xffe2;
constexpr unsigned XK_KP_Home = 0xff95;
constexpr unsigned XK_Cyrillic_ef = 0x6c6;

}  // namespace

TEST(VirtualKeys, KeysGiveTheirWin32Codes) {
    struct Case {
        unsigned key_code;
        unsigned keysym;
        UINT expected;
    };
    const Case cases[] = {
        {KEY_SPACE, XK_space, 32},
        {KEY_ESC, XK_Escape, 27},
        {KEY_ENTER, 0, 13},
        {KEY_KPENTER, 0, 13},
        {KEY_A, XK_a, 'A'},
        {KEY_Z, XK_z, 'Z'},
        {KEY_0, XK_0, '0'},
        {KEY_9, XK_9, '9'},
        {KEY_F1, 0, 0x70},
        {KEY_F4, 0, 0x73},
        {KEY_F10, 0, 0x79},
        {KEY_F11, 0, 0x7A},
        {KEY_F12, 0, 0x7B},
        {KEY_F13, 0, 0x7C},
        {KEY_F24, 0, 0x87},
        {KEY_LEFT, 0, 0x25},
        {KEY_UP, 0, 0x26},
        {KEY_RIGHT, 0, 0x27},
        {KEY_DOWN, 0, 0x28},
        {KEY_PAGEUP, 0, 0x21},
        {KEY_INSERT, 0, 0x2D},
        {KEY_DELETE, 0, 0x2E},
        {KEY_LEFTSHIFT, 0, 0x10},
        {KEY_RIGHTCTRL, 0, 0x11},
        {KEY_LEFTALT, 0, 0x12},
        {KEY_RIGHTALT, 0, 0x12},
        {KEY_LEFTMETA, 0, 0x5B},
        {KEY_KP0, 0, 0x60},
        {KEY_KP9, 0, 0x69},
        {KEY_KPASTERISK, 0, 0x6A},
        {KEY_KPPLUS, 0, 0x6B},
        {KEY_KPMINUS, 0, 0x6D},
        {KEY_KPDOT, 0, 0x6E},
        {KEY_KPSLASH, 0, 0x6F},
        {KEY_NUMLOCK, 0, 0x90},
        {KEY_SEMICOLON, 0, 0xBA},
        {KEY_EQUAL, 0, 0xBB},
        {KEY_COMMA, 0, 0xBC},
        {KEY_MINUS, 0, 0xBD},
        {KEY_DOT, 0, 0xBE},
        {KEY_SLASH, 0, 0xBF},
        {KEY_GRAVE, 0, 0xC0},
        {KEY_LEFTBRACE, 0, 0xDB},
        {KEY_BACKSLASH, 0, 0xDC},
        {KEY_RIGHTBRACE, 0, 0xDD},
        {KEY_APOSTROPHE, 0, 0xDE},
        {KEY_102ND, 0, 0xE2},
        // Letters follow the layout, as Win32's codes do: the key in the US
        // Q place gives A on a French keyboard, the one in the semicolon's M.
        {KEY_Q, XK_a, 'A'},
        {KEY_SEMICOLON, XK_m, 'M'},
        {KEY_A, XK_A, 'A'},
        // Digits the layout does not give (the French top row) keep their
        // place, and so do letters a layout gives no Latin letter for.
        {KEY_1, XK_ampersand, '1'},
        {KEY_A, XK_Cyrillic_ef, 'A'},
        // A virtual keyboard's keys are at places of its own choosing: the
        // main block's named keys go by their keysym.
        {KEY_ESC, XK_space, 32},
        {KEY_1, XK_Return, 13},
        {KEY_2, XK_Escape, 27},
        {KEY_3, XK_F10, 0x79},
        {KEY_4, XK_Shift_R, 0x10},
        // The keypad goes by place: its keysyms follow Num Lock.
        {KEY_KP7, XK_KP_Home, 0x67},
        // Every key gets a code, so that every press ends the saver.
        {KEY_MENU, 0, 0x5D},
        {KEY_COMPOSE, 0, 0x5D},
        {KEY_KPEQUAL, 0, 0x92},
        {KEY_RO, 0, 0xE2},
        {KEY_HENKAN, 0, 0x1C},
        {KEY_HANGEUL, 0, 0x15},
        {KEY_CALC, 0, 0xB7},
        {KEY_WWW, 0, 0xAC},
        {KEY_VOLUMEUP, 0, 0xAF},
        {KEY_PLAYPAUSE, 0, 0xB3},
        // Keys Windows has no code for share one.
        {KEY_BRIGHTNESSUP, 0, 0xFF},
        {KEY_EJECTCD, 0, 0xFF},
        {KEY_REWIND, 0, 0xFF},
        {KEY_RESERVED, 0, 0xFF},
        {KEY_MAX, 0, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_for(c.key_code, c.keysym), c.expected) << c.key_code << " " << c.keysym;
    }
}

// A keymap whose key codes are its own (a virtual keyboard's) gives no
// place: keys go by their symbol, as a US keyboard carries it; F13 to F24,
// which no US keyboard has, have no code then (xdotool puts F21 at a spare
// key code on X).
TEST(VirtualKeys, KeysWithoutAPlaceGoBySymbol) {
    struct Case {
        unsigned keysym;
        UINT expected;
    } cases[] = {
        {XK_space, 32}, {XK_a, 'A'},        {XK_A, 'A'},  {XK_9, '9'},    {XK_Escape, 27},
        {XK_F10, 0x79}, {0xffd2, 0xFF},     {0x2d, 0xBD}, {0x5f, 0xBD},   {0x21, '1'},
        {0x29, '0'},    {0x2f, 0xBF},       {0x3f, 0xBF}, {0x7e, 0xC0},   {0x22, 0xDE},
        {0xffb7, 0x67}, {XK_KP_Home, 0x67}, {0xff8d, 13}, {0xffab, 0x6B}, {XK_Cyrillic_ef, 0xFF},
        {0, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_for(KEY_PLACE_UNKNOWN, c.keysym), c.expected) << std::hex << c.keysym;
    }
}

// Any key press ends the saver, so no key may be left without a code: not one
// the kernel names, not a number it does not.
TEST(VirtualKeys, EveryKeyHasACode) {
    for (unsigned key_code = 0; key_code <= KEY_MAX + 1; ++key_code) {
        UINT code = virtual_key_for(key_code, 0);
        EXPECT_NE(code, 0u) << key_code;
        EXPECT_LE(code, 0xFFu) << key_code;
    }
}

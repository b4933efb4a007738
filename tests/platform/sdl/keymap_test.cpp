// SDL keys to the Win32 virtual-key codes that the saver's messages carry.
#include <gtest/gtest.h>

#include "platform/sdl/keymap.h"

namespace {

SDL_Keysym key(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Keysym keysym = {};
    keysym.scancode = scancode;
    keysym.sym = sym;
    return keysym;
}

}  // namespace

TEST(Keymap, KeysGiveTheirWin32Codes) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        UINT expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_Z, SDLK_z, 'Z'},
        {SDL_SCANCODE_0, SDLK_0, '0'},
        {SDL_SCANCODE_9, SDLK_9, '9'},
        {SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {SDL_SCANCODE_F4, SDLK_F4, 0x73},
        {SDL_SCANCODE_F10, SDLK_F10, 0x79},
        {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        {SDL_SCANCODE_F13, SDLK_F13, 0x7C},
        {SDL_SCANCODE_F24, SDLK_F24, 0x87},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x21},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0x2D},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0x12},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0x5B},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x6A},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0x90},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, 0xBC},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0xBD},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0xBE},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0xDE},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0xE2},
        // Letters follow the layout, as Win32's codes do: the key in the US
        // Q place gives A on a French keyboard.
        {SDL_SCANCODE_Q, SDLK_a, 'A'},
        // Digits the layout does not give (the French top row) keep their place.
        {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
        // Keys that used to be dropped, so they did not end the saver.
        {SDL_SCANCODE_MENU, SDLK_MENU, 0x5D},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0x5D},
        {SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, 0x92},
        {SDL_SCANCODE_INTERNATIONAL1, SDLK_UNKNOWN, 0xE2},
        {SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN, 0x1C},
        {SDL_SCANCODE_LANG1, SDLK_UNKNOWN, 0x15},
        {SDL_SCANCODE_CALCULATOR, SDLK_CALCULATOR, 0xB7},
        {SDL_SCANCODE_WWW, SDLK_WWW, 0xAC},
        {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, 0xAF},
        {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, 0xB3},
        // Keys Windows has no code for share one.
        {SDL_SCANCODE_BRIGHTNESSUP, SDLK_BRIGHTNESSUP, 0xFF},
        {SDL_SCANCODE_EJECT, SDLK_EJECT, 0xFF},
        {SDL_SCANCODE_AUDIOREWIND, SDLK_AUDIOREWIND, 0xFF},
        {SDL_SCANCODE_KP_000, SDLK_KP_000, 0xFF},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key_for(key(c.scancode, c.sym)), c.expected) << SDL_GetScancodeName(c.scancode);
    }
}

// Any key press ends the saver, so no key may be left without a code: not one
// SDL names, not a scancode it does not know.
TEST(Keymap, EveryScancodeHasACode) {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        UINT code = virtual_key_for(key(static_cast<SDL_Scancode>(scancode), SDLK_UNKNOWN));
        EXPECT_NE(code, 0u) << scancode << " " << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
        EXPECT_LE(code, 0xFFu) << scancode;
    }
}

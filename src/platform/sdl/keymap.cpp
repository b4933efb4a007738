// SDL keys to Win32 virtual-key codes.
#include "platform/sdl/keymap.h"

namespace {

// Turns an SDL key event into one Win32 virtual-key number by trying the layout's character first
// and the key's physical place second. A letter or digit in the keysym settles the answer at once;
// otherwise the scancode is tested against the letter, digit and function-key runs, which are
// computed by offset, and then looked up in a table of pairs. Nothing is kept between calls, and
// the result depends on the keysym alone, not on its modifier state.
struct ScancodeKey {
    // The search stops at the first match, so a second row with the same scancode would never be
    // reached.
    SDL_Scancode scancode;
    // Several scancodes may share one code: both Shift keys give 0x10, so the caller cannot tell
    // left from right.
    UINT virtual_key;
};

// Win32's codes for keys that are not letters or digits.
const ScancodeKey scancode_keys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},    {SDL_SCANCODE_TAB, 0x09},          {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_RETURN, 0x0D},       {SDL_SCANCODE_KP_ENTER, 0x0D},     {SDL_SCANCODE_RETURN2, 0x0D},
    {SDL_SCANCODE_LSHIFT, 0x10},       {SDL_SCANCODE_RSHIFT, 0x10},       {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},        {SDL_SCANCODE_LALT, 0x12},         {SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_PAUSE, 0x13},        {SDL_SCANCODE_CAPSLOCK, 0x14},     {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_SPACE, 0x20},        {SDL_SCANCODE_PAGEUP, 0x21},       {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_HOME, 0x24},         {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_UP, 0x26},           {SDL_SCANCODE_RIGHT, 0x27},        {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_SELECT, 0x29},       {SDL_SCANCODE_EXECUTE, 0x2B},      {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_INSERT, 0x2D},       {SDL_SCANCODE_DELETE, 0x2E},       {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_LGUI, 0x5B},         {SDL_SCANCODE_RGUI, 0x5C},         {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_SLEEP, 0x5F},        {SDL_SCANCODE_KP_0, 0x60},         {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62},         {SDL_SCANCODE_KP_3, 0x63},         {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65},         {SDL_SCANCODE_KP_6, 0x66},         {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68},         {SDL_SCANCODE_KP_9, 0x69},         {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B},      {SDL_SCANCODE_SEPARATOR, 0x6C},    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},    {SDL_SCANCODE_KP_DECIMAL, 0x6E},   {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},   {SDL_SCANCODE_AC_BACK, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, 0xA7},   {SDL_SCANCODE_AC_REFRESH, 0xA8},   {SDL_SCANCODE_AC_STOP, 0xA9},
    {SDL_SCANCODE_AC_SEARCH, 0xAA},    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB}, {SDL_SCANCODE_AC_HOME, 0xAC},
    {SDL_SCANCODE_MUTE, 0xAD},         {SDL_SCANCODE_AUDIOMUTE, 0xAD},    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},     {SDL_SCANCODE_AUDIONEXT, 0xB0},    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},    {SDL_SCANCODE_AUDIOPLAY, 0xB3},    {SDL_SCANCODE_MAIL, 0xB4},
    {SDL_SCANCODE_MEDIASELECT, 0xB5},  {SDL_SCANCODE_APP1, 0xB6},         {SDL_SCANCODE_APP2, 0xB7},
    {SDL_SCANCODE_SEMICOLON, 0xBA},    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},        {SDL_SCANCODE_PERIOD, 0xBE},       {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},        {SDL_SCANCODE_LEFTBRACKET, 0xDB},  {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},   {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_NONUSHASH, 0xDC},    {SDL_SCANCODE_CRSEL, 0xF7},        {SDL_SCANCODE_EXSEL, 0xF8},
};

}  // namespace

UINT virtual_key_for(const SDL_Keysym& key) {
    SDL_Keycode code = key.sym;
    // Testing the character before the place keeps remapped letters right: on a French layout the
    // key at the US Q place yields SDLK_a and returns 'A', not 'Q'.
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<UINT>('A' + (code - SDLK_a));
    }
    // SDL's digit keycodes are the ASCII digits, as Win32's are, so the value passes unchanged.
    // Keypad digits have keycodes outside this range and reach the table, where they get 0x60 to
    // 0x69.
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<UINT>(code);
    }
    SDL_Scancode scancode = key.scancode;
    // Reached when the layout gives no Latin letter or digit, as with a Cyrillic one: the key at
    // the US A place still returns 'A'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<UINT>('A' + (scancode - SDL_SCANCODE_A));
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<UINT>('1' + (scancode - SDL_SCANCODE_1));
    }
    // SDL numbers the digit row 1 to 9 and then 0, so zero cannot join the offset sum above, which
    // would give ':' for it.
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    // F5 lies four past F1 and gives 0x74.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<UINT>(0x70 + (scancode - SDL_SCANCODE_F1));
    }
    // Win32's codes run on from F12 at 0x7B to F13 at 0x7C, but SDL's scancodes leave a gap there,
    // so this run needs its own base.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return static_cast<UINT>(0x7C + (scancode - SDL_SCANCODE_F13));
    }
    for (const ScancodeKey& entry : scancode_keys) {
        if (entry.scancode == scancode) {
            return entry.virtual_key;
        }
    }
    return 0;
}

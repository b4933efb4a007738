// Keys, buttons and moves to the messages Win32 posts for them.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "platform/input/input_messages.h"

namespace {

// The keysym of the unshifted letter; the Alt+X rows expect the virtual key 'X' (0x58) for it, not
// 0x78.
constexpr unsigned XK_x = 0x78;

struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Failures are reported at the lines in here, so `what` is the text that tells which case went
// wrong.
void expect_message(const InputMessage& got, const Expected& expected, const char* what) {
    EXPECT_EQ(got.message, expected.message) << what;
    EXPECT_EQ(got.wParam, expected.wParam) << what;
    // Only the low 32 bits are compared, so a value with bit 31 set, such as 0xc0000001, matches
    // whether or not a wider LPARAM was sign-extended.
    EXPECT_EQ(static_cast<DWORD>(got.lParam), static_cast<DWORD>(expected.lParam)) << what;
}

}  // namespace

TEST(InputMessages, KeysAsWin32PostsThem) {
    struct Case {
        const char* what;
        KeyInput key;
        Expected expected;
    };
    // In lParam the low word is the repeat count, bit 29 says Alt is held, bit 30 that the key was
    // down before and bit 31 that it is being released. Alt+X up sets all three: 0x80000000 +
    // 0x40000000 + 0x20000000 + 1 = 0xe0000001. F10 is a system key even without Alt, so its bit
    // 29 stays clear.
    const Case cases[] = {
        {"space", {KEY_SPACE, 0x20, true, false, false}, {WM_KEYDOWN, 32, 0x1}},
        {"space again", {KEY_SPACE, 0x20, true, true, false}, {WM_KEYDOWN, 32, 0x40000001}},
        {"space up", {KEY_SPACE, 0x20, false, false, false}, {WM_KEYUP, 32, static_cast<LPARAM>(0xc0000001u)}},
        // Alt's own press is a system key with Alt held; its release is not.
        {"Alt", {KEY_LEFTALT, 0, true, false, false}, {WM_SYSKEYDOWN, VK_MENU, 0x20000001}},
        {"Alt up", {KEY_LEFTALT, 0, false, false, true}, {WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xc0000001u)}},
        {"Alt+X", {KEY_X, XK_x, true, false, true}, {WM_SYSKEYDOWN, 'X', 0x20000001}},
        {"Alt+X up", {KEY_X, XK_x, false, false, true}, {WM_SYSKEYUP, 'X', static_cast<LPARAM>(0xe0000001u)}},
        {"F10", {KEY_F10, 0, true, false, false}, {WM_SYSKEYDOWN, VK_F10, 0x1}},
        {"F10 up", {KEY_F10, 0, false, false, false}, {WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xc0000001u)}},
        {"brightness", {KEY_BRIGHTNESSUP, 0, true, false, false}, {WM_KEYDOWN, 0xFF, 0x1}},
    };
    for (const Case& c : cases) {
        expect_message(key_message(c.key), c.expected, c.what);
    }
}

// A press includes its own button, a release does not; Shift and Ctrl add
// their flags; positions left of or above the frame are 16-bit two's complement.
TEST(InputMessages, ButtonsAndMovesCarryTheKeyStateAndPosition) {
    // Carried from call to call, so the order of the calls below matters: each expects the buttons
    // left down by those before it.
    WPARAM held = 0;
    // The position packs y above x: 7 << 16 | 256 = 0x70100.
    expect_message(button_message(POINTER_LEFT, true, &held, {true, false}, {256, 7}),
                   {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0x70100}, "left down with Shift");
    // Left is still held from the call before, but Shift is gone: modifiers come from each call's
    // own argument and are not kept in `held`.
    expect_message(button_message(POINTER_RIGHT, true, &held, {false, true}, {256, 7}),
                   {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, 0x70100}, "right down with Ctrl");
    expect_message(button_message(POINTER_LEFT, false, &held, {false, false}, {256, 7}),
                   {WM_LBUTTONUP, MK_RBUTTON, 0x70100}, "left up");
    expect_message(button_message(POINTER_RIGHT, false, &held, {false, false}, {0, 0}), {WM_RBUTTONUP, 0, 0},
                   "right up");
    expect_message(button_message(POINTER_MIDDLE, true, &held, {false, false}, {1, 2}),
                   {WM_MBUTTONDOWN, MK_MBUTTON, 0x20001}, "middle down");
    EXPECT_EQ(held, static_cast<WPARAM>(MK_MBUTTON));
    // A button without a message of its own gives message 0 and leaves `held` as it was.
    EXPECT_EQ(button_message(POINTER_OTHER, true, &held, {false, false}, {1, 2}).message, 0u);
    EXPECT_EQ(held, static_cast<WPARAM>(MK_MBUTTON));
    // -49 is 0xffcf in 16 bits and must not spill into y, which stays 192 = 0xc0.
    expect_message(motion_message(0, {false, false}, {-49, 192}), {WM_MOUSEMOVE, 0, 0xc0ffcf}, "in the left bar");
    // Here y is the negative one: -3 gives 0xfffd above 600 = 0x258.
    expect_message(motion_message(MK_LBUTTON, {true, true}, {600, -3}),
                   {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, static_cast<LPARAM>(0xfffd0258u)},
                   "dragged above and right of the frame");
}

TEST(InputMessages, KernelButtonNumbers) {
    EXPECT_EQ(pointer_button_for(BTN_LEFT), POINTER_LEFT);
    EXPECT_EQ(pointer_button_for(BTN_RIGHT), POINTER_RIGHT);
    EXPECT_EQ(pointer_button_for(BTN_MIDDLE), POINTER_MIDDLE);
    EXPECT_EQ(pointer_button_for(BTN_SIDE), POINTER_OTHER);
}

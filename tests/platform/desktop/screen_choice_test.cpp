// The choice between the desktop screens at DirectDrawCreate, over the fake
// screens: which one the session and ASHFLY_SCREEN give, and the one line
// said where there is nothing to show on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_screens.h"
#include "platform/win32.h"

namespace {

// Runs DirectDrawCreate against the two fake screens and checks which one it connects, what it
// returns and what it writes to stderr. Each case first resets the fakes, then sets the
// environment and the Wayland offer, as the choice is made from these inside the call. The second
// test makes the chosen screen fail to connect and then tries again in the same process. An object
// that was made is released before the next case resets the fakes.
TEST(ScreenChoice, TheSessionOrTheSettingChoosesAndNothingToShowOnIsSaid) {
    enum Chosen { X11, WAYLAND, NONE };
    struct Case {
        const char* name;
        const char* asked;  // ASHFLY_SCREEN
        const char* wayland_display;
        const char* display;
        const char* host_window;  // XSCREENSAVER_WINDOW
        bool offered;             // the compositor answers with what the Wayland screen needs
        Chosen chosen;
        const char* said;
    };
    // Neighbouring cases differ in few inputs, so each shows what one of them decides. With
    // wayland-1 and :0 both set, an offer gives Wayland and no offer falls back to X without a
    // word; once Wayland is asked for by name, the same missing offer gives no screen and a line
    // saying why.
    const Case cases[] = {
        {"a Wayland session", nullptr, "wayland-1", ":0", nullptr, true, WAYLAND, ""},
        {"a compositor that cannot serve", nullptr, "wayland-1", ":0", nullptr, false, X11, ""},
        {"an X session", nullptr, nullptr, ":0", nullptr, true, X11, ""},
        {"a host's window", nullptr, "wayland-1", ":0", "0x400001", true, X11, ""},
        // A host's window is an X window: Wayland asked gives way to it, and
        // so does an empty value, which the X screen says names no window.
        {"a host's window, Wayland asked", "wayland", "wayland-1", ":0", "0x400001", true, X11, ""},
        {"an empty host's window", nullptr, "wayland-1", ":0", "", true, X11, ""},
        {"a host's window, no X", nullptr, "wayland-1", nullptr, "0x400001", true, NONE,
         "ashfly: cannot open the display: XSCREENSAVER_WINDOW names a screen-saver host's X window, and DISPLAY "
         "is not set\n"},
        {"a host's window, Wayland asked, no X", "wayland", "wayland-1", nullptr, "0x400001", true, NONE,
         "ashfly: cannot open the display: XSCREENSAVER_WINDOW names a screen-saver host's X window, and DISPLAY "
         "is not set\n"},
        {"X asked", "x11", "wayland-1", ":0", nullptr, true, X11, ""},
        {"Wayland asked", "wayland", nullptr, ":0", nullptr, true, WAYLAND, ""},
        {"Wayland asked, not served", "wayland", "wayland-1", ":0", nullptr, false, NONE,
         "ashfly: cannot open the display: the Wayland compositor on wayland-1 offers no wl_shm\n"},
        {"an unknown screen", "mir", nullptr, ":0", nullptr, true, X11,
         "ashfly: ASHFLY_SCREEN=mir ignored: it takes wayland or x11 (unset, the session decides)\n"},
        {"no display at all", nullptr, nullptr, nullptr, nullptr, true, NONE,
         "ashfly: cannot open the display: neither WAYLAND_DISPLAY nor DISPLAY is set\n"},
        {"a compositor that cannot serve, no X", nullptr, "wayland-1", nullptr, nullptr, false, NONE,
         "ashfly: cannot open the display: DISPLAY is not set, and the Wayland compositor on wayland-1 offers no "
         "wl_shm\n"},
        {"X asked, no X", "x11", "wayland-1", nullptr, nullptr, true, NONE,
         "ashfly: cannot open the display: DISPLAY is not set (ASHFLY_SCREEN=x11)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset clears the connect counts, so those checked below belong to this case alone.
        // It also offers Wayland and sets DISPLAY, so it must come before the case's own offer and
        // variables: done after them, it would undo a case that has no DISPLAY.
        reset_fake_screens();
        fake_wayland_offered = c.offered;
        auto put = [](const char* name, const char* value) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                // A null in the table means the variable is absent. It has to be removed, or the
                // value of an earlier case would still be there.
                unsetenv(name);
            }
        };
        put("ASHFLY_SCREEN", c.asked);
        put("WAYLAND_DISPLAY", c.wayland_display);
        put("DISPLAY", c.display);
        put("XSCREENSAVER_WINDOW", c.host_window);
        LPDIRECTDRAW direct_draw = nullptr;
        // Only the create call is captured, and the text is compared whole, so an extra line or a
        // missing newline fails the case.
        testing::internal::CaptureStderr();
        HRESULT made = DirectDrawCreate(nullptr, &direct_draw, nullptr);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(made, c.chosen == NONE ? DDERR_NODIRECTDRAWHW : DD_OK);
        // Both counts are checked in each case: the screen not chosen must not be connected even
        // for a try, and where nothing is chosen neither may be.
        EXPECT_EQ(fake_x11.connects, c.chosen == X11 ? 1 : 0);
        EXPECT_EQ(fake_wayland.connects, c.chosen == WAYLAND ? 1 : 0);
        if (direct_draw != nullptr) {
            direct_draw->Release();
        }
    }
    // The last case leaves its variables set; later tests in this process start from the reset
    // environment instead.
    reset_fake_screens();
}

// A screen that cannot connect after all leaves nothing behind.
TEST(ScreenChoice, AScreenThatCannotConnectGivesNoObject) {
    reset_fake_screens();
    fake_x11.connect_fails = true;
    // A pointer that is not null to begin with, so the null check below proves that the failing
    // call wrote to it. It is never followed.
    LPDIRECTDRAW direct_draw = reinterpret_cast<LPDIRECTDRAW>(0x1);
    EXPECT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(direct_draw, nullptr);
    // The second try runs without a reset, so it also shows that the failure does not stop a later
    // create from working.
    fake_x11.connect_fails = false;
    ASSERT_EQ(DirectDrawCreate(nullptr, &direct_draw, nullptr), DD_OK);
    direct_draw->Release();
}

}  // namespace

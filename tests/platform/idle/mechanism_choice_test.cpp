// Which mechanism tells the idle time, and the line for a session with none.
#include <gtest/gtest.h>

#include <string>

#include "platform/idle/idle_session.h"

namespace {

// Checks the choice of an idle mechanism from a set of offers, and the line that explains a
// session where none can be used. Both work on plain IdleOffers values, so no compositor, bus or X
// server is needed. The first test withdraws the chosen offer at each step to reveal the next in
// the order.
TEST(MechanismChoice, TakesTheFirstOfferedInTheOrder) {
    IdleOffers all = {true, true, true, true, true, true, true, true, true, ""};
    EXPECT_EQ(choose_idle_mechanism(all), IDLE_EXT_NOTIFIER);
    all.ext_notifier = false;
    EXPECT_EQ(choose_idle_mechanism(all), IDLE_KDE_IDLE);
    all.kde_idle = false;
    EXPECT_EQ(choose_idle_mechanism(all), IDLE_MUTTER_MONITOR);
    all.mutter_monitor = false;
    EXPECT_EQ(choose_idle_mechanism(all), IDLE_X_SCREEN_SAVER);
    all.x_screen_saver = false;
    // The other five offers are still true here: without one of the four withdrawn above they give
    // no mechanism.
    EXPECT_EQ(choose_idle_mechanism(all), IDLE_NO_MECHANISM);
    EXPECT_STREQ(idle_mechanism_name(IDLE_KDE_IDLE), "org_kde_kwin_idle");
}

TEST(MechanismChoice, ASessionWithNoneSaysWhatWasLookedFor) {
    struct Case {
        IdleOffers offers;
        // One part each for Wayland, the session bus and X, since the line must account for all
        // three. It tells a variable that is not set from a server that does not answer, and from
        // one that answers but lacks what is needed.
        const char* said[3];
    } cases[] = {
        {{false, false, false, false, false, false, false, false, false, ""},
         {"WAYLAND_DISPLAY is not set", "no session bus", "DISPLAY is not set"}},
        {{true, true, false, false, true, false, true, true, false, ""},
         {"neither ext_idle_notifier_v1 nor org_kde_kwin_idle", "no org.gnome.Mutter.IdleMonitor",
          "without the MIT-SCREEN-SAVER extension"}},
        {{true, false, false, false, false, false, true, false, false, ""},
         {"no Wayland compositor answering", "no session bus", "no X server answering"}},
        // What kept the compositor from answering, where it is known.
        {{true, false, false, false, false, false, false, false, false, "wayland-1: Connection refused"},
         {"no Wayland compositor answering at WAYLAND_DISPLAY (wayland-1: Connection refused)", "no session bus",
          "DISPLAY is not set"}},
    };
    for (const Case& c : cases) {
        std::string line = unwatchable_session_line(c.offers);
        // The line comes without its newline, so whoever prints it must add one.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        for (const char* part : c.said) {
            EXPECT_NE(line.find(part), std::string::npos) << line;
        }
    }
}

}  // namespace

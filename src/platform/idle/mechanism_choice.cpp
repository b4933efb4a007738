// Which mechanism tells the idle time, and what to say where none does.
#include <string>

#include "idle_session.h"

// Ranks the idle-time mechanisms a session offers and returns the first one present, so the order
// of the tests is the order of preference. The other two functions put the outcome into words: one
// names a mechanism, the other explains why none was found, from the same offers.
IdleMechanism choose_idle_mechanism(const IdleOffers& offers) {
    if (offers.ext_notifier) {
        return IDLE_EXT_NOTIFIER;
    }
    if (offers.kde_idle) {
        return IDLE_KDE_IDLE;
    }
    if (offers.mutter_monitor) {
        return IDLE_MUTTER_MONITOR;
    }
    if (offers.x_screen_saver) {
        return IDLE_X_SCREEN_SAVER;
    }
    return IDLE_NO_MECHANISM;
}

const char* idle_mechanism_name(IdleMechanism mechanism) {
    switch (mechanism) {
    case IDLE_EXT_NOTIFIER:
        return "ext_idle_notifier_v1";
    case IDLE_KDE_IDLE:
        return "org_kde_kwin_idle";
    case IDLE_MUTTER_MONITOR:
        return "org.gnome.Mutter.IdleMonitor";
    case IDLE_X_SCREEN_SAVER:
        return "MIT-SCREEN-SAVER";
    case IDLE_NO_MECHANISM:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return "nothing";
}

// Makes sense once choose_idle_mechanism has returned IDLE_NO_MECHANISM: a session bus that is
// there is reported as lacking mutter's monitor without a look at mutter_monitor.
std::string unwatchable_session_line(const IdleOffers& offers) {
    std::string wayland = !offers.wayland_display     ? "no Wayland compositor (WAYLAND_DISPLAY is not set)"
                          : !offers.wayland_connected ? "no Wayland compositor answering at WAYLAND_DISPLAY"
                                                      : "a Wayland compositor offering neither ext_idle_notifier_v1 "
                                                        "nor org_kde_kwin_idle";
    // The refusal's text is added just where a display was named but did not connect.
    if (offers.wayland_display && !offers.wayland_connected && !offers.wayland_refusal.empty()) {
        wayland += " (" + offers.wayland_refusal + ")";
    }
    std::string bus = offers.session_bus ? "no org.gnome.Mutter.IdleMonitor on the session bus" : "no session bus";
    std::string x = !offers.x_display     ? "no X display (DISPLAY is not set)"
                    : !offers.x_connected ? "no X server answering at DISPLAY"
                                          : "an X server without the MIT-SCREEN-SAVER extension";
    return "cannot watch this session's idle time: found " + wayland + ", " + bus + " and " + x;
}

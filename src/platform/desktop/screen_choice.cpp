// The choice between the desktop screens, made once at DirectDrawCreate.
//
//   XSCREENSAVER_WINDOW     a screen-saver host's window, which is an X
//                           window: the X screen, whatever ASHFLY_SCREEN
//                           says, so that a saver started in a host's window
//                           never takes the whole screen.
//   ASHFLY_SCREEN=wayland   the Wayland screen, or the display fails.
//   ASHFLY_SCREEN=x11       the X screen (Xwayland in a Wayland session).
//   unset                   the Wayland screen when WAYLAND_DISPLAY is set
//                           and its compositor answers and offers what the
//                           screen needs, else X.
// X is the last one tried: without DISPLAY there is nothing left to show
// on, and the one line said names what was missing, and what kept the
// Wayland screen from showing. A close signal while the Wayland screen
// waits for its compositor's answer ends the choice there, with nothing
// said (direct_draw.h's signalled screen).
//
// The cursor's display count is kept here, for the screen chosen and for
// one chosen later: the count may change before the choice and between runs.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/direct_draw.h"
#include "platform/desktop/settings.h"

namespace {

int cursor_display_count = 0;

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Set at all, even empty: a host's window the X screen says it cannot find,
// never one taken for none.
bool host_window_named() {
    return std::getenv("XSCREENSAVER_WINDOW") != nullptr;
}

// The X screen, unless DISPLAY is unset: then null, after one line that
// names what the Wayland screen lacked (wayland_refusal), where it was tried.
const DesktopScreen* x11_screen_if_displayed(ScreenAsked asked, const char* wayland_refusal) {
    if (set("DISPLAY")) {
        return &X11_SCREEN;
    }
    if (host_window_named()) {
        std::fprintf(stderr,
                     "ashfly: cannot open the display: XSCREENSAVER_WINDOW names a screen-saver host's X "
                     "window, and DISPLAY is not set\n");
    } else if (asked == SCREEN_ASKED_X11) {
        std::fprintf(stderr, "ashfly: cannot open the display: DISPLAY is not set (ASHFLY_SCREEN=x11)\n");
    } else if (wayland_refusal != nullptr) {
        std::fprintf(stderr, "ashfly: cannot open the display: DISPLAY is not set, and %s\n", wayland_refusal);
    } else {
        std::fprintf(stderr, "ashfly: cannot open the display: neither WAYLAND_DISPLAY nor DISPLAY is set\n");
    }
    return nullptr;
}

const DesktopScreen* screen_for_session() {
    ScreenAsked asked = screen_setting();
    if (host_window_named()) {
        return x11_screen_if_displayed(asked, nullptr);
    }
    const char* refusal = nullptr;
    if (asked == SCREEN_ASKED_WAYLAND || (asked == SCREEN_ASKED_NONE && set("WAYLAND_DISPLAY"))) {
        refusal = wayland_screen_refusal();
        if (refusal == nullptr) {
            return &WAYLAND_SCREEN;
        }
        // The compositor's answer cut short by a close signal says nothing
        // of it, and the start goes no further.
        if (close_signal_pending()) {
            return &SIGNALLED_SCREEN;
        }
        if (asked == SCREEN_ASKED_WAYLAND) {
            std::fprintf(stderr, "ashfly: cannot open the display: %s\n", refusal);
            return nullptr;
        }
    }
    return x11_screen_if_displayed(asked, refusal);
}

}  // namespace

HRESULT WINAPI DirectDrawCreate(GUID FAR*, LPDIRECTDRAW FAR* direct_draw, IUnknown FAR*) {
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *direct_draw = nullptr;
    if (desktop_screen_in_use() != nullptr) {
        report_display_failure("DirectDraw", "the display is already in use");
        return DDERR_GENERIC;
    }
    // Caught before any screen connects, so that a signal during the start
    // ends it as one later ends the run.
    start_close_signals();
    const DesktopScreen* screen = screen_for_session();
    if (screen == nullptr) {
        stop_close_signals();
        return DDERR_NODIRECTDRAWHW;
    }
    HRESULT made = desktop_direct_draw_create(screen, direct_draw);
    if (made == DD_OK) {
        // The screen in use, which a signal may have put in place of the one chosen.
        desktop_screen_in_use()->cursor_changed(cursor_display_count);
    }
    return made;
}

void backend_cursor_changed(int display_count) {
    cursor_display_count = display_count;
    if (desktop_screen_in_use() != nullptr) {
        desktop_screen_in_use()->cursor_changed(display_count);
    }
}

// The choice between the desktop screens, made once at DirectDrawCreate.
//
//   ASHFLY_SCREEN=wayland   the Wayland screen, or the display fails.
//   ASHFLY_SCREEN=x11       the SDL screen, through X (Xwayland in a Wayland
//                           session).
//   unset                   the Wayland screen when WAYLAND_DISPLAY is set
//                           and its compositor answers and offers what the
//                           screen needs, else X. A screen-saver host's
//                           window (XSCREENSAVER_WINDOW) is X's.
// The messages pumped and the cursor changes before the choice (the setup
// dialog's loop, the saver window's creation) go to the SDL screen, which
// has nothing to do while it shows nothing.
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/desktop/settings.h"

namespace {

const DesktopScreen* chosen = &SDL_SCREEN;

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

const DesktopScreen* screen_for_session() {
    const char* asked = std::getenv("ASHFLY_SCREEN");
    if (asked != nullptr && std::strcmp(asked, "x11") == 0) {
        return &SDL_SCREEN;
    }
    if (asked != nullptr && std::strcmp(asked, "wayland") == 0) {
        return wayland_screen_offered(true) ? &WAYLAND_SCREEN : nullptr;
    }
    if (asked != nullptr && asked[0] != '\0') {
        report_unknown_setting("ASHFLY_SCREEN", asked, "wayland or x11 (unset, the session decides)");
    }
    if (set("WAYLAND_DISPLAY") && !set("XSCREENSAVER_WINDOW") && wayland_screen_offered(false)) {
        return &WAYLAND_SCREEN;
    }
    return &SDL_SCREEN;
}

}  // namespace

HRESULT WINAPI DirectDrawCreate(GUID FAR*, LPDIRECTDRAW FAR* direct_draw, IUnknown FAR*) {
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *direct_draw = nullptr;
    const DesktopScreen* screen = screen_for_session();
    if (screen == nullptr) {
        return DDERR_NODIRECTDRAWHW;
    }
    chosen = screen;
    return chosen->direct_draw_create(direct_draw);
}

void backend_pump_messages(bool wait) {
    chosen->pump_messages(wait);
}

void backend_cursor_changed(int display_count) {
    chosen->cursor_changed(display_count);
}

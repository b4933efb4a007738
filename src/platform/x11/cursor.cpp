// The cursor display count applied to SDL's cursor.
#include "platform/x11/cursor.h"

#include "platform/x11/x11_screen.h"

namespace {

int cursor_display_count = 0;

}  // namespace

void apply_cursor_visibility() {
    if (!x11_screen.in_host_window) {
        SDL_ShowCursor(cursor_display_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}

void x11_cursor_changed(int display_count) {
    cursor_display_count = display_count;
    apply_cursor_visibility();
}

// The cursor display count applied to SDL's cursor.
#include "platform/x11/cursor.h"

#include "platform/backend.h"
#include "platform/x11/x11_screen.h"

namespace {

int cursor_display_count = 0;

}  // namespace

void apply_cursor_visibility() {
    if (sdl_screen.video_started && !sdl_screen.in_host_window) {
        SDL_ShowCursor(cursor_display_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
}

void sdl_cursor_changed(int display_count) {
    cursor_display_count = display_count;
    apply_cursor_visibility();
}

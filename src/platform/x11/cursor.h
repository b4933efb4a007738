// The cursor over the saver's windows, shown or hidden by the saver's
// cursor display count (ShowCursor, through backend_cursor_changed).
#pragma once

// Applies the last count to the SDL windows; a host's window keeps the
// cursor the host gave it.
void apply_cursor_visibility();

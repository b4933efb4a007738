// The cursor over the saver's windows, shown or hidden by the saver's
// cursor display count (ShowCursor, through backend_cursor_changed).
#pragma once

// The table's cursor entry: the count kept and applied.
void x11_cursor_changed(int display_count);

// Applies the last count to the SDL windows; a host's window keeps the
// cursor the host gave it.
void apply_cursor_visibility();

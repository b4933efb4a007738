// The cursor's display count and the stock icon, cursor and brush. The
// handles only stand for the objects: a class record holds them, and the
// backends draw their own.
#include "platform/backend.h"
#include "platform/win32.h"

namespace {

int cursor_display_count = 0;

HICON__ stock_icon;
HICON__ stock_cursor;
HBRUSH__ stock_brush;

}  // namespace

// The cursor shows while the count is 0 or more, as in Win32.
int WINAPI ShowCursor(BOOL show) {
    cursor_display_count += show ? 1 : -1;
    backend_cursor_changed(cursor_display_count);
    return cursor_display_count;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
    return &stock_icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
    return &stock_cursor;
}

HGDIOBJ WINAPI GetStockObject(int) {
    return &stock_brush;
}

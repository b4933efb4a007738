// What the window layer's own files share: the class table, the window table
// and the message queue's clean-up. Only window.cpp, window_class.cpp and
// message_queue.cpp include this.
#pragma once

#include "platform/win32.h"

// The registered class of that name (compared without regard to case, as
// Win32 does) or of that atom (a class name of MAKEINTATOM form); null when
// there is none.
struct WindowClass {
    char name[256];
    ATOM atom;
    WNDCLASSA record;  // lpszClassName and lpszMenuName are not kept
};
const WindowClass* find_window_class(LPCSTR class_name);

// The window procedure of a live window, or null.
WNDPROC window_procedure(HWND window);

// True when message_window is window itself or a WS_CHILD window whose chain
// of owners reaches it: the windows whose messages a filter on window takes.
bool window_filter_matches(HWND window, HWND message_window);

// Drops every queued message addressed to the window; called as it dies.
void discard_window_messages(HWND window);

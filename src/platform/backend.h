// How the pieces of the platform layer meet, inside src/platform only.
//
// Each room is one library, and the room decides what the library needs:
//   win32/    the window and message layer (window classes, windows, the
//             thread's message queue, the default procedure, stock objects),
//             the frame memory behind every screen's primary surface, the
//             KERNEL and file services, and the program's main(). It knows
//             no library.
//   input/    what every screen makes of its input; no library.
//   desktop/  what both desktop screens share: their choice, the one
//             DirectDraw object, the pump, their settings and timing
//             figures; no window-system library.
//   scale/    the scalers both desktop screens show the frame with.
//   x11/      the X screen, over SDL2 and Xlib.
//   wayland/  the Wayland screen, over libwayland-client and xkbcommon.
//   null_screen/  the null screen: DirectDraw over plain memory, frames
//             captured and handed to the frame tool and the tests; no library.
//   gtk/      the GTK dialogs: dialog boxes, colour chooser, message boxes.
//   null_dialogs/ the null dialogs, where no dialog can be shown; no library.
// Each program links either the desktop screens (desktop/ with x11/ and
// wayland/, one of which each run chooses) or the null screen, and one set
// of dialogs (gtk or null_dialogs); they supply the native side declared
// below.
//
// One word for one thing in this layer:
//   screen        a DirectDraw backend: what DirectDrawCreate hands the
//                 saver, the X screen, the Wayland screen or the null screen.
//   surface       the primary surface the screen makes (CreateSurface), the
//                 object that locks and unlocks. SDL's own window surface
//                 and a Wayland surface keep their libraries' names.
//   frame memory  the 512 x 384 pixels behind the surface: what a lock hands
//                 out and what each present shows or captures.
//   display       never a backend: the system's display layer (src/display,
//                 whose start-up and shutdown drive a screen), the X or
//                 Wayland display that SDL, libwayland and GTK connect to,
//                 and the Win32 names display mode and cursor display count.
//   monitor       one of the desktop's physical outputs; a desktop screen
//                 shows the frame on one and blacks out the others.
#pragma once

#include "platform/win32.h"

// --- Supplied by the screen backend -------------------------------------
// The null screen supplies these itself; on a desktop the shared room
// (desktop/) does, for the screen it chose at DirectDrawCreate.

// Moves pending native input (keys, buttons, pointer moves, close requests,
// signals) into the message queue as window messages. With wait, blocks until
// at least one message has been queued. Called by PeekMessageA (wait false)
// and by GetMessageA when the queue holds nothing for it (wait true).
void backend_pump_messages(bool wait);

// The cursor display count changed (ShowCursor); the cursor is drawn over the
// backend's windows while the count is 0 or more.
void backend_cursor_changed(int display_count);

// --- Supplied by the window layer, for the backends ---------------------
// (The frame memory behind every screen's surface is in win32/frame_memory.h.)

// True while the handle names a window that exists (not yet destroyed).
bool window_is_alive(HWND window);

// The owner given at creation (the parent argument of CreateWindowExA).
HWND window_owner(HWND window);

DWORD window_style(HWND window);

// Called when the window is being destroyed, after its WM_DESTROY, so that a
// backend can take down the native object behind it. One hook per window.
void window_set_destroy_hook(HWND window, void (*hook)(HWND window));

// Native data a backend keeps for a window (a widget, a screen), or null.
void window_set_native(HWND window, void* native);
void* window_native(HWND window);

// A window without a registered class, whose messages go to the given
// procedure; the dialog backend makes dialogs and their controls with it. No
// creation message is sent; DestroyWindow takes it down like any window.
HWND create_internal_window(HWND owner, DWORD style, WNDPROC procedure);

// Posts native input for a live window (dropped for a dead one). Like Win32's
// input queue it keeps one pending WM_MOUSEMOVE: a move replaces the last
// message queued when that is a move of the same window.
void post_input_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Counts every message posted (the quit message included) since the process
// began: a waiting pump waits until it changes.
unsigned long message_queue_posts();

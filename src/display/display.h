// The saver window and the 512 x 384 full-screen display.
//
// init_display once, then per frame wait_vertical_blank and the present that
// matches Settings.pixel_format, then release_display once (also after a
// failed init_display, to give back whatever it had made).
#pragma once

#include "platform/win32.h"
#include "raster/buffers.h"

// Fills class_record, registers it and creates one window from it; null when
// the class cannot be registered or the window cannot be made.
HWND create_window(WNDCLASSA* class_record, LPCSTR class_name, LPCSTR title, LPCSTR menu_name, int class_extra,
                   int window_extra, UINT class_style, HBRUSH background, HCURSOR cursor, HICON icon, DWORD style,
                   int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   WNDPROC window_proc, LPVOID creation_param);

// The saver window, made by init_display; it lasts until the process ends.
extern HWND saver_window;

// True when the display cannot be set up. May switch Settings.pixel_format
// from PIXEL_32 to PIXEL_24 when the 32-bit mode is refused.
bool init_display(HINSTANCE instance);

void wait_vertical_blank();

// Copy a whole back buffer to the screen's frame memory, rows back to back.
void present_32(const BackBuffer32* back_buffer);
void present_24(const BackBuffer24* back_buffer);

void release_display();

// When the running saver stops: the quit request, the saver window's
// procedure and the once-per-frame message poll.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// 0 while the saver runs; raised by one for each key press, button press,
// move out of the still zone or quit message. Nothing lowers it.
extern std::int32_t QuitRequest;

// The message record the saver's poll fills; its wParam is the exit code.
extern MSG saver_message;

LRESULT CALLBACK saver_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes at most one pending message, never waiting; a quit message raises
// counter when one is given. Every message taken is translated and dispatched.
void poll_message(MSG* record, HWND window, UINT first, UINT last, UINT removal, std::int32_t* counter);

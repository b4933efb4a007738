#include "display/saver_input.h"

std::int32_t QuitRequest = 0;
MSG saver_message = {};

namespace {

// Mouse moves inside columns 254 to 257 and rows 191 to 193 are the pointer
// settling at the centre, not the user.
const unsigned STILL_LEFT = 254;
const unsigned STILL_RIGHT = 257;
const unsigned STILL_TOP = 191;
const unsigned STILL_BOTTOM = 193;

// Each direction out of the zone raises on its own, so a move out in both
// raises twice. The coordinates are unsigned 16-bit: a point left of or above
// the window reads as a large number and so counts as outside.
void test_still_zone(LPARAM lParam) {
    unsigned x = LOWORD(lParam);
    unsigned y = HIWORD(lParam);
    if (x > STILL_RIGHT || x < STILL_LEFT) {
        ++QuitRequest;
    }
    if (y > STILL_BOTTOM || y < STILL_TOP) {
        ++QuitRequest;
    }
}

}  // namespace

LRESULT CALLBACK saver_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        ++QuitRequest;
        break;
    case WM_MOUSEMOVE:
        test_still_zone(lParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void poll_message(MSG* record, HWND window, UINT first, UINT last, UINT removal, std::int32_t* counter) {
    if (!PeekMessageA(record, window, first, last, removal)) {
        return;
    }
    if (record->message == WM_QUIT && counter != nullptr) {
        ++*counter;
    }
    TranslateMessage(record);
    DispatchMessageA(record);
}

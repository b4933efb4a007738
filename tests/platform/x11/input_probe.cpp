// A window of the X screen that prints every message its procedure hears,
// one line each: "<message> <wParam> <x> <y> <lParam>", x and y being the
// low and high 16 bits of lParam read as signed numbers, lParam in hex. The
// end-to-end tests drive it with real X input and read what arrived.
// It ends, with 0, when its window is closed.
#include <cinttypes>
#include <cstdio>

#include "platform/win32.h"

namespace {

LRESULT CALLBACK printing_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::printf("%#x %" PRIuPTR " %d %d %#lx\n", message, static_cast<std::uintptr_t>(wParam),
                static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                static_cast<unsigned long>(lParam));
    std::fflush(stdout);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main() {
    WNDCLASSA record = {};
    record.lpfnWndProc = printing_proc;
    record.lpszClassName = "probe";
    RegisterClassA(&record);
    HWND window = CreateWindowExA(0, "probe", "ashfly", WS_POPUP | WS_VISIBLE, 0, 0, 512, 384, nullptr, nullptr,
                                  nullptr, nullptr);
    LPDIRECTDRAW direct_draw = nullptr;
    if (window == nullptr || DirectDrawCreate(nullptr, &direct_draw, nullptr) != DD_OK ||
        direct_draw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK ||
        direct_draw->SetDisplayMode(512, 384, 32) != DD_OK) {
        return 1;
    }
    ShowCursor(FALSE);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        DispatchMessageA(&msg);
    }
    direct_draw->Release();
    return static_cast<int>(msg.wParam);
}

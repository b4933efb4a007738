#include "setup/setup_mode.h"

#include "display/display.h"
#include "setup/resource.h"
#include "setup/setup_dialog.h"

namespace {

WNDCLASSA setup_window_class;
MSG setup_message;

// Its destruction, on OK or Cancel, is what ends the setup loop.
LRESULT CALLBACK setup_parent_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool run_setup(HINSTANCE instance) {
    HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
    HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Never shown: WS_OVERLAPPEDWINDOW without WS_VISIBLE.
    setup_parent_window = create_window(&setup_window_class, "Config", "Config Parent", nullptr, 0, 0,
                                        CS_VREDRAW | CS_HREDRAW | CS_OWNDC, brush, cursor, icon, WS_OVERLAPPEDWINDOW, 0,
                                        0, 10, 10, nullptr, nullptr, instance, setup_parent_window_proc, nullptr);
    if (setup_parent_window == nullptr) {
        return true;
    }
    // Without a dialog nothing would ever post the quit message: end here.
    if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETUP), setup_parent_window, setup_dialog_proc, 0) == -1) {
        DestroyWindow(setup_parent_window);
        return true;
    }
    while (GetMessageA(&setup_message, nullptr, 0, 0)) {
        TranslateMessage(&setup_message);
        DispatchMessageA(&setup_message);
    }
    return false;
}

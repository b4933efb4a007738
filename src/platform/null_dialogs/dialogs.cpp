// Dialogs where none can be shown (the frame tool, the tests): a message box
// becomes one line on stderr, and a dialog box cannot be made.
#include <cstdio>

#include "platform/win32.h"

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    std::fprintf(stderr, "ashfly: %s: %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    return -1;
}

BOOL WINAPI EndDialog(HWND, INT_PTR) {
    return FALSE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND, int, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL WINAPI InvalidateRect(HWND, CONST RECT*, BOOL) {
    return FALSE;
}

BOOL WINAPI UpdateWindow(HWND) {
    return FALSE;
}

BOOL WINAPI ChooseColorA(LPCHOOSECOLORA) {
    return FALSE;
}

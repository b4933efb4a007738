/*
 * Answers the Win32 dialog calls from one global recording: each button's check is kept by control
 * id, and what a test examines later is appended or counted. A test clears the recording, sets the
 * colour chooser's answer if it needs one, drives the dialog procedure and then reads the
 * recording back.
 */
#include "recording_dialogs.h"

#include "setup/resource.h"

DialogRecording recording;

void reset_recording() {
    // The empty parentheses zero the counters and flags, which have no initialisers of their own.
    recording = DialogRecording();
}

void click_radio(HWND dialog, DLGPROC procedure, int id) {
    const int group[] = {IDC_COUNT_1, IDC_COUNT_2, IDC_TRAIL_NONE, IDC_TRAIL_BOX};
    for (int member : group) {
        recording.checked[member] = member == id;
    }
    // Sent last, so the procedure finds the checks as the click left them.
    procedure(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    recording.message_boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    return IDOK;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
    return -1;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR) {
    recording.ended.push_back(dialog);
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND, int id, UINT message, WPARAM wParam, LPARAM) {
    if (message == BM_SETCHECK) {
        recording.checked[id] = wParam == BST_CHECKED;
    } else if (message == BM_GETCHECK) {
        return recording.checked[id] ? BST_CHECKED : BST_UNCHECKED;
    }
    return 0;
}

BOOL WINAPI InvalidateRect(HWND, CONST RECT*, BOOL) {
    ++recording.invalidates;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND) {
    ++recording.updates;
    return TRUE;
}

// Scribbles over the custom colour table, as a user defining colours would.
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA choose) {
    // Copied before the table and rgbResult change below. The copied record still points at the
    // caller's table, so the entries are saved separately.
    RecordedColourChoice seen = {*choose, {}};
    if (choose->lpCustColors != nullptr) {
        seen.custom_colours.assign(choose->lpCustColors, choose->lpCustColors + 16);
        for (COLORREF i = 0; i < 16; ++i) {
            choose->lpCustColors[i] = 0x00123456 + i;
        }
    }
    recording.colour_choices.push_back(seen);
    if (!recording.choose_confirms) {
        return FALSE;
    }
    choose->rgbResult = recording.chosen_colour;
    return TRUE;
}

/*
 * Edits the shared Settings through the setup dialog. Button presses arrive as WM_COMMAND; colour
 * and radio buttons change the record in memory at once, and the radio checks are then set again
 * from it. OK writes the record to the file, and both OK and Cancel end the dialog and destroy its
 * owner, which lets the loop in run_setup finish.
 */
#include "setup/setup_dialog.h"

#include "ashfly_version.h"
#include "settings/settings.h"
#include "setup/resource.h"

HWND setup_parent_window = nullptr;

namespace {

const char ABOUT_NOTICE[] = "ashfly " ASHFLY_VERSION_STRING " particle screen saver, by the ashfly developers";

// EndDialog has to come first: destroying the owner also destroys the dialog it owns, and the
// handle would then no longer be valid.
void end_setup(HWND dialog) {
    EndDialog(dialog, 0);
    DestroyWindow(setup_parent_window);
}

void check_button(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}

// COLORREF keeps red in the lowest byte, so {255, 255, 0} becomes 0x0000FFFF.
COLORREF colour_to_colorref(Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

}  // namespace

// Values are compared whole, not bit by bit: 3, or the 255 a short file gives, checks neither
// button of its pair.
void refresh_setup_checks(HWND dialog) {
    if (Settings.trail_mode == TRAIL_NONE) {
        check_button(dialog, IDC_TRAIL_NONE);
    } else if (Settings.trail_mode == TRAIL_BOX) {
        check_button(dialog, IDC_TRAIL_BOX);
    }
    if (Settings.system_count == 1) {
        check_button(dialog, IDC_COUNT_1);
    } else if (Settings.system_count == 2) {
        check_button(dialog, IDC_COUNT_2);
    }
}

void choose_system_colour(HWND dialog, Rgb* system_colour) {
    // Lives for this one choice only: custom colours never outlast it.
    COLORREF custom_colours[16];
    for (COLORREF& entry : custom_colours) {
        entry = RGB(255, 255, 255);
    }
    CHOOSECOLORA choice = {};
    choice.lStructSize = 36;
    choice.hwndOwner = dialog;
    choice.hInstance = nullptr;
    choice.rgbResult = colour_to_colorref(*system_colour);
    choice.lpCustColors = custom_colours;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    choice.lCustData = 0;
    choice.lpfnHook = nullptr;
    choice.lpTemplateName = nullptr;
    if (ChooseColorA(&choice) != TRUE) {
        return;
    }
    // Reached only for an accepted choice. UpdateWindow repaints the dialog now instead of leaving
    // the paint message in the queue.
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    system_colour->red = GetRValue(choice.rgbResult);
    system_colour->green = GetGValue(choice.rgbResult);
    system_colour->blue = GetBValue(choice.rgbResult);
}

INT_PTR CALLBACK setup_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        refresh_setup_checks(dialog);
        return 0;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    const int id = LOWORD(wParam);
    // Buttons can send other notifications under the same id; without this test those would open
    // the chooser or change a setting too.
    const bool clicked = HIWORD(wParam) == BN_CLICKED;
    switch (id) {
    case IDOK:
        // Written or not, the dialog ends: write_settings has told the user.
        write_settings(Settings);
        end_setup(dialog);
        break;
    case IDCANCEL:
        // Nothing is written here, so the settings file keeps its old contents.
        end_setup(dialog);
        break;
    case IDC_ABOUT:
        MessageBoxA(dialog, ABOUT_NOTICE, "About", MB_OK);
        break;
    case IDC_SYSTEM1_COLOUR:
        if (clicked) {
            choose_system_colour(dialog, &Settings.colour1);
        }
        break;
    case IDC_SYSTEM2_COLOUR:
        if (clicked) {
            choose_system_colour(dialog, &Settings.colour2);
        }
        break;
    case IDC_COUNT_1:
    case IDC_COUNT_2:
    case IDC_TRAIL_NONE:
    case IDC_TRAIL_BOX:
        if (clicked) {
            if (id == IDC_COUNT_1) {
                Settings.system_count = 1;
            } else if (id == IDC_COUNT_2) {
                Settings.system_count = 2;
            } else if (id == IDC_TRAIL_NONE) {
                Settings.trail_mode = TRAIL_NONE;
            } else {
                Settings.trail_mode = TRAIL_BOX;
            }
        }
        refresh_setup_checks(dialog);
        break;
    default:
        break;
    }
    return 0;
}

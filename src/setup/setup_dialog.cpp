#include "setup/setup_dialog.h"

#include "ashfly_version.h"
#include "settings/settings.h"
#include "setup/resource.h"

HWND setup_parent_window = nullptr;

namespace {

const char ABOUT_NOTICE[] = "ashfly " ASHFLY_VERSION_STRING " particle screen saver, by the ashfly developers";

void end_setup(HWND dialog) {
    EndDialog(dialog, 0);
    DestroyWindow(setup_parent_window);
}

void check_button(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}

COLORREF colour_to_colorref(Rgb colour) {
    return static_cast<COLORREF>(colour.red) | static_cast<COLORREF>(colour.green) << 8 |
           static_cast<COLORREF>(colour.blue) << 16;
}

}  // namespace

void refresh_setup_checks(HWND dialog) {
    if (Settings.trail_mode == 1) {
        check_button(dialog, IDC_TRAIL_NONE);
    } else if (Settings.trail_mode == 2) {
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
        entry = 0x00FFFFFF;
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
    if (ChooseColorA(&choice) != 1) {
        return;
    }
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    system_colour->red = static_cast<std::uint8_t>(choice.rgbResult & 0xFF);
    system_colour->green = static_cast<std::uint8_t>(choice.rgbResult >> 8 & 0xFF);
    system_colour->blue = static_cast<std::uint8_t>(choice.rgbResult >> 16 & 0xFF);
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
    const bool clicked = HIWORD(wParam) == BN_CLICKED;
    switch (id) {
    case IDOK:
        // Written or not, the dialog ends: write_settings has told the user.
        write_settings(Settings);
        end_setup(dialog);
        break;
    case IDCANCEL:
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
                Settings.trail_mode = 1;
            } else {
                Settings.trail_mode = 2;
            }
        }
        refresh_setup_checks(dialog);
        break;
    default:
        break;
    }
    return 0;
}

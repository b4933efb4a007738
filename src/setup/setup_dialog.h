// The setup dialog IDD_SETUP: its procedure and the two helpers it uses. The
// dialog works on the process-wide Settings directly; OK stores them.
#pragma once

#include "platform/win32.h"
#include "settings/rgb.h"

// The hidden owner of the dialog, made by run_setup. Destroying it ends the
// setup mode; the dialog procedure does that on OK and Cancel.
extern HWND setup_parent_window;

// Always 0: WM_INITDIALOG does not ask for the focus, and nothing else is
// answered for the dialog manager.
INT_PTR CALLBACK setup_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Checks the trail button that matches trail_mode and the count button that
// matches system_count, when they hold exactly 1 or 2. Never unchecks: that is
// left to the auto radio buttons themselves.
void refresh_setup_checks(HWND dialog);

// Lets the user pick a new colour for one system with the colour chooser,
// opened on the current colour; a cancelled choice changes nothing.
void choose_system_colour(HWND dialog, Rgb* system_colour);

// The GTK dialog manager's records, shared by the making of a dialog from
// its template (dialog_build.cpp) and its running (dialog.cpp). Only the
// files of gtk/ include this.
#pragma once

#include <vector>

#include "platform/gtk/toolkit.h"
#include "platform/win32/dialog_template.h"

struct Dialog;

struct Control {
    Dialog* dialog;
    HWND window;
    int id;
    DWORD style;
    int group;  // controls from one WS_GROUP control to the next share it
    GtkWidget* widget;
    // A radio button's hidden partner in its own GTK group: activating it
    // shows the visible one unchecked, which a lone radio button refuses.
    GtkWidget* partner;
    bool checked;
};

struct Dialog {
    HWND window;
    DLGPROC procedure;
    GtkWidget* toplevel;
    std::vector<Control*> controls;
    int default_id;
    bool ended;
    INT_PTR result;
    int programmatic;  // > 0 while we set widgets ourselves: their signals are ours
};

// --- dialog.cpp: what the widgets' signals and the controls' windows do ---

DWORD button_type(DWORD style);
void on_button_clicked(GtkButton* button, gpointer dialog);
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer dialog);
gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer dialog);
LRESULT CALLBACK control_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void control_destroyed(HWND window);

// --- dialog_build.cpp: the dialog from its template ---

// The template of a dialog id (MAKEINTRESOURCE), or null.
const DialogTemplate* find_template(LPCSTR name);

// The toplevel and a control window and widget for each of the template's
// controls, placed in dialog units of the template's font. False when the
// dialog could be made; everything made so far is undone by destroying the
// dialog's window.
bool build_dialog(Dialog* dialog, const DialogTemplate* dialog_template);

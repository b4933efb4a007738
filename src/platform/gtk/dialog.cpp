// Modal dialogs from the program's dialog templates, shown as GTK windows,
// with the Win32 dialog manager's behaviour: WM_INITDIALOG, WM_COMMAND with
// the control id and notification code, Enter for the default push button,
// Escape and the close box for IDCANCEL, Tab over the WS_TABSTOP controls in
// creation order, and button controls that keep their own check state.
//
// The dialog and each control are windows of our window layer; the GTK
// widgets behind them are their native side. Destroying the dialog (also
// through its owner) takes the widgets down and ends the modal loop.
#include "platform/gtk/dialog.h"

#include <cstdio>
#include <vector>

#include "platform/backend.h"

namespace {

std::vector<Dialog*> dialogs;

Dialog* find_dialog(HWND window) {
    for (Dialog* dialog : dialogs) {
        if (dialog->window == window) {
            return dialog;
        }
    }
    return nullptr;
}

Control* find_control(Dialog* dialog, int id) {
    for (Control* control : dialog->controls) {
        if (control->id == id) {
            return control;
        }
    }
    return nullptr;
}

Control* control_of_widget(Dialog* dialog, GtkWidget* widget) {
    for (Control* control : dialog->controls) {
        if (control->widget == widget) {
            return control;
        }
    }
    return nullptr;
}

bool is_radio(DWORD style) {
    return button_type(style) == BS_AUTORADIOBUTTON || button_type(style) == BS_RADIOBUTTON;
}

bool is_push_button(DWORD style) {
    return button_type(style) == BS_PUSHBUTTON || button_type(style) == BS_DEFPUSHBUTTON;
}

void send_command(Dialog* dialog, int id, int code, HWND control) {
    SendMessageA(dialog->window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void show_check(Control* control) {
    if (control->partner == nullptr) {
        return;
    }
    control->dialog->programmatic += 1;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->checked ? control->widget : control->partner), TRUE);
    control->dialog->programmatic -= 1;
}

// Tab and Shift+Tab go to the next or previous WS_TABSTOP control in creation
// order, counted from the focused control whether or not it is a tab stop
// itself, and wrap around.
void move_to_tab_stop(Dialog* dialog, bool backward) {
    int count = static_cast<int>(dialog->controls.size());
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->toplevel));
    int current = backward ? count : -1;
    for (int i = 0; i < count; ++i) {
        if (dialog->controls[static_cast<std::size_t>(i)]->widget == focus) {
            current = i;
        }
    }
    for (int step = 1; step <= count; ++step) {
        int index = ((current + (backward ? -step : step)) % count + count) % count;
        Control* control = dialog->controls[static_cast<std::size_t>(index)];
        if ((control->style & WS_TABSTOP) && gtk_widget_is_visible(control->widget) &&
            gtk_widget_is_sensitive(control->widget)) {
            gtk_widget_grab_focus(control->widget);
            return;
        }
    }
}

// What the dialog manager does with what the dialog procedure leaves.
LRESULT CALLBACK dialog_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog = find_dialog(window);
    if (dialog == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    INT_PTR handled = dialog->procedure(window, message, wParam, lParam);
    if (!handled && message == WM_CLOSE) {
        Control* cancel = find_control(dialog, IDCANCEL);
        send_command(dialog, IDCANCEL, BN_CLICKED, cancel ? cancel->window : nullptr);
    }
    return handled;
}

void dialog_destroyed(HWND window) {
    Dialog* dialog = find_dialog(window);
    if (dialog == nullptr) {
        return;
    }
    dialog->ended = true;
    forget_gtk_window(window);
    if (dialog->toplevel != nullptr) {
        gtk_widget_destroy(dialog->toplevel);
        dialog->toplevel = nullptr;
    }
}

}  // namespace

DWORD button_type(DWORD style) {
    return style & BS_TYPEMASK;
}

// --- Signals from the widgets --------------------------------------------

void on_button_clicked(GtkButton* button, gpointer data) {
    Dialog* dialog = static_cast<Dialog*>(data);
    Control* control = control_of_widget(dialog, GTK_WIDGET(button));
    if (control == nullptr || dialog->programmatic > 0) {
        return;
    }
    if (is_radio(control->style)) {
        // An auto radio button checks itself and unchecks the other auto radio
        // buttons of its group; a plain radio button is left to the procedure.
        if (button_type(control->style) == BS_AUTORADIOBUTTON) {
            for (Control* other : dialog->controls) {
                if (other->group == control->group && button_type(other->style) == BS_AUTORADIOBUTTON) {
                    other->checked = other == control;
                }
            }
        }
        for (Control* other : dialog->controls) {
            show_check(other);
        }
    }
    send_command(dialog, control->id, BN_CLICKED, control->window);
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    Dialog* dialog = static_cast<Dialog*>(data);
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) {
        return FALSE;
    }
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        move_to_tab_stop(dialog, event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK));
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        // A focused push button takes Enter; anywhere else it is the default.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->toplevel));
        Control* focused = focus ? control_of_widget(dialog, focus) : nullptr;
        if (focused != nullptr && is_push_button(focused->style)) {
            send_command(dialog, focused->id, BN_CLICKED, focused->window);
        } else {
            Control* default_button = find_control(dialog, dialog->default_id);
            send_command(dialog, dialog->default_id, BN_CLICKED, default_button ? default_button->window : nullptr);
        }
        return TRUE;
    }
    case GDK_KEY_Escape: {
        Control* cancel = find_control(dialog, IDCANCEL);
        send_command(dialog, IDCANCEL, BN_CLICKED, cancel ? cancel->window : nullptr);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The close box: WM_CLOSE, which the dialog manager turns into IDCANCEL.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    Dialog* dialog = static_cast<Dialog*>(data);
    SendMessageA(dialog->window, WM_CLOSE, 0, 0);
    return TRUE;
}

// --- The controls' windows -------------------------------------------------

LRESULT CALLBACK control_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = static_cast<Control*>(window_native(window));
    if (control != nullptr && (message == BM_SETCHECK || message == BM_GETCHECK)) {
        if (!is_radio(control->style)) {
            return 0;
        }
        if (message == BM_GETCHECK) {
            return control->checked ? BST_CHECKED : BST_UNCHECKED;
        }
        control->checked = wParam == BST_CHECKED;
        show_check(control);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void control_destroyed(HWND window) {
    Control* control = static_cast<Control*>(window_native(window));
    if (control == nullptr) {
        return;
    }
    for (auto it = control->dialog->controls.begin(); it != control->dialog->controls.end(); ++it) {
        if (*it == control) {
            control->dialog->controls.erase(it);
            break;
        }
    }
    if (control->partner != nullptr) {
        g_object_unref(control->partner);
    }
    delete control;
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC dialog_proc, LPARAM init_param) {
    const DialogTemplate* dialog_template = find_template(template_name);
    if (dialog_template == nullptr || dialog_proc == nullptr || (owner != nullptr && !window_is_alive(owner))) {
        return -1;
    }
    if (start_gtk()) {
        std::fprintf(stderr, "ashfly: cannot show the dialog \"%s\": %s\n", dialog_template->caption,
                     gtk_display_failure().c_str());
        return -1;
    }
    Dialog* dialog = new Dialog{nullptr, dialog_proc, nullptr, {}, IDOK, false, 0, 0};
    dialog->window = create_internal_window(owner, dialog_template->style, dialog_window_proc);
    if (dialog->window == nullptr) {
        delete dialog;
        return -1;
    }
    dialogs.push_back(dialog);
    window_set_destroy_hook(dialog->window, dialog_destroyed);
    if (build_dialog(dialog, dialog_template)) {
        DestroyWindow(dialog->window);
        dialogs.erase(dialogs.end() - 1);
        delete dialog;
        return -1;
    }

    HWND first_tab_stop = nullptr;
    for (Control* control : dialog->controls) {
        if (control->style & WS_TABSTOP) {
            first_tab_stop = control->window;
            break;
        }
    }
    SendMessageA(dialog->window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab_stop), init_param);
    // Shown once initialised. Whatever WM_INITDIALOG answers, activating the
    // dialog puts the focus on its first tab stop, as the dialog manager does
    // when no control holds it yet.
    if (dialog->toplevel != nullptr && !dialog->ended) {
        gtk_widget_show_all(dialog->toplevel);
        Control* first = first_tab_stop ? static_cast<Control*>(window_native(first_tab_stop)) : nullptr;
        if (first != nullptr) {
            gtk_widget_grab_focus(first->widget);
        }
        gtk_window_present(GTK_WINDOW(dialog->toplevel));
    }
    while (!dialog->ended) {
        gtk_main_iteration();
    }
    INT_PTR result = dialog->result;
    if (window_is_alive(dialog->window)) {
        DestroyWindow(dialog->window);
    }
    // Let the display see the window go before anything else happens.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
        if (*it == dialog) {
            dialogs.erase(it);
            break;
        }
    }
    delete dialog;
    return result;
}

// The dialog disappears now; it is destroyed when DialogBoxParamA returns,
// unless its owner's destruction takes it first.
BOOL WINAPI EndDialog(HWND window, INT_PTR result) {
    Dialog* dialog = find_dialog(window);
    if (dialog == nullptr || !window_is_alive(window)) {
        return FALSE;
    }
    dialog->result = result;
    dialog->ended = true;
    if (dialog->toplevel != nullptr) {
        gtk_widget_hide(dialog->toplevel);
    }
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog = find_dialog(window);
    Control* control = dialog ? find_control(dialog, id) : nullptr;
    if (control == nullptr) {
        return 0;
    }
    return SendMessageA(control->window, message, wParam, lParam);
}

BOOL WINAPI InvalidateRect(HWND window, CONST RECT*, BOOL) {
    GtkWindow* toplevel = gtk_window_for(window);
    if (toplevel == nullptr) {
        return FALSE;
    }
    gtk_widget_queue_draw(GTK_WIDGET(toplevel));
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    GtkWindow* toplevel = gtk_window_for(window);
    if (toplevel == nullptr) {
        return FALSE;
    }
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(toplevel));
    if (native != nullptr) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_updates(native, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    return TRUE;
}

// Modal dialogs from the program's dialog templates, shown as GTK windows,
// with the Win32 dialog manager's behaviour: WM_INITDIALOG, WM_COMMAND with
// the control id and notification code, Enter for the default push button,
// Escape and the close box for IDCANCEL, Tab over the WS_TABSTOP controls in
// creation order, and button controls that keep their own check state.
//
// The dialog and each control are windows of our window layer; the GTK
// widgets behind them are their native side. Destroying the dialog (also
// through its owner) takes the widgets down and ends the modal loop.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gtk/toolkit.h"
#include "platform/win32/dialog_template.h"

namespace {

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

DWORD button_type(DWORD style) {
    return style & BS_TYPEMASK;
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

// --- Our windows ----------------------------------------------------------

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

// --- Building the dialog ----------------------------------------------------

const DialogTemplate* find_template(LPCSTR name) {
    if (!IS_INTRESOURCE(name)) {
        return nullptr;
    }
    int id = static_cast<int>(reinterpret_cast<UINT_PTR>(name));
    for (int i = 0; i < module_dialog_count; ++i) {
        if (module_dialogs[i].id == id) {
            return &module_dialogs[i];
        }
    }
    return nullptr;
}

// The template's font for the dialog and everything in it, and Adwaita's
// minimum button sizes lifted so the controls keep the template's sizes.
// Scoped to this dialog's name, so message boxes keep the theme's look.
void style_dialog(GtkWidget* toplevel, const DialogTemplate* dialog_template) {
    std::string name = "ashfly-dialog-" + std::to_string(dialog_template->id);
    gtk_widget_set_name(toplevel, name.c_str());
    static std::vector<int> styled;  // one style sheet per template is enough
    for (int id : styled) {
        if (id == dialog_template->id) {
            return;
        }
    }
    styled.push_back(dialog_template->id);
    std::string selector = "window#" + name;
    std::string css;
    if (dialog_template->style & DS_SETFONT) {
        // The faces of Windows dialogs are not on Linux; Liberation Sans has the
        // metrics of the face Windows puts in their place.
        char size[32];
        std::snprintf(size, sizeof size, "%dpt", dialog_template->font_points);
        css += selector + ", " + selector + " * { font-family: \"" + dialog_template->font_face +
               "\", \"Liberation Sans\", sans-serif; font-size: " + size + "; }\n";
    }
    css += selector + " button { padding: 0 2px; min-height: 0; min-width: 0; }\n";
    css += selector + " radiobutton { padding: 0; min-height: 0; }\n";
    // A Win32 radio button: a 13-pixel circle and a small gap before the text.
    css += selector + " radiobutton radio { margin: 0 3px 0 0; min-width: 13px; min-height: 13px; }\n";
    css += selector + " radiobutton label { padding: 0; margin: 0; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(toplevel), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

GtkWidget* make_control_widget(Dialog* dialog, Control* control, const DialogControl& item) {
    GtkWidget* widget = nullptr;
    if (std::string(item.class_name) == "Button") {
        switch (button_type(item.style)) {
        case BS_GROUPBOX:
            widget = gtk_frame_new(item.text);
            break;
        case BS_AUTORADIOBUTTON:
        case BS_RADIOBUTTON:
            widget = gtk_radio_button_new_with_label(nullptr, item.text);
            control->partner = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(widget));
            g_object_ref_sink(control->partner);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->partner), TRUE);
            break;
        default:
            widget = gtk_button_new_with_label(item.text);
            break;
        }
        if (button_type(item.style) != BS_GROUPBOX) {
            g_signal_connect(widget, "clicked", G_CALLBACK(on_button_clicked), dialog);
        }
    } else {
        widget = gtk_label_new(item.text);
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
    }
    return widget;
}

// False when the dialog could be made; everything made so far is undone by
// destroying the dialog's window.
bool build_dialog(Dialog* dialog, const DialogTemplate* dialog_template) {
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog->toplevel = toplevel;
    register_gtk_window(dialog->window, toplevel);
    gtk_window_set_title(GTK_WINDOW(toplevel), dialog_template->caption);
    gtk_window_set_type_hint(GTK_WINDOW(toplevel), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(GTK_WINDOW(toplevel), FALSE);
    gtk_window_set_modal(GTK_WINDOW(toplevel), TRUE);
    if (GtkWindow* owner = gtk_window_for(window_owner(dialog->window))) {
        gtk_window_set_transient_for(GTK_WINDOW(toplevel), owner);
    }
    style_dialog(toplevel, dialog_template);
    g_signal_connect(toplevel, "key-press-event", G_CALLBACK(on_key_press), dialog);
    g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete), dialog);

    // The frame the style asks for: DS_MODALFRAME with a system menu has a
    // close box and no minimise or maximise box.
    gtk_widget_realize(toplevel);
    DWORD style = dialog_template->style;
    int decorations = GDK_DECOR_BORDER | ((style & WS_CAPTION) == WS_CAPTION ? GDK_DECOR_TITLE : 0) |
                      ((style & WS_SYSMENU) ? GDK_DECOR_MENU : 0) |
                      ((style & WS_MINIMIZEBOX) ? GDK_DECOR_MINIMIZE : 0) |
                      ((style & WS_MAXIMIZEBOX) ? GDK_DECOR_MAXIMIZE : 0);
    int functions = GDK_FUNC_MOVE | ((style & WS_SYSMENU) ? GDK_FUNC_CLOSE : 0) |
                    ((style & WS_MINIMIZEBOX) ? GDK_FUNC_MINIMIZE : 0) |
                    ((style & WS_MAXIMIZEBOX) ? GDK_FUNC_MAXIMIZE : 0);
    gdk_window_set_decorations(gtk_widget_get_window(toplevel), static_cast<GdkWMDecoration>(decorations));
    gdk_window_set_functions(gtk_widget_get_window(toplevel), static_cast<GdkWMFunction>(functions));

    DialogBaseUnits base = measure_dialog_base_units(toplevel);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, dialog_x_to_pixels(dialog_template->width, base),
                                dialog_y_to_pixels(dialog_template->height, base));
    gtk_container_add(GTK_CONTAINER(toplevel), fixed);
    gtk_window_move(GTK_WINDOW(toplevel), dialog_x_to_pixels(dialog_template->x, base),
                    dialog_y_to_pixels(dialog_template->y, base));

    int group = 0;
    dialog->default_id = IDOK;
    for (int i = 0; i < dialog_template->control_count; ++i) {
        const DialogControl& item = dialog_template->controls[i];
        if (item.style & WS_GROUP) {
            ++group;
        }
        Control* control = new Control{dialog, nullptr, item.id, item.style, group, nullptr, nullptr, false};
        control->window = create_internal_window(dialog->window, item.style | WS_CHILD, control_window_proc);
        if (control->window == nullptr) {
            delete control;
            return true;
        }
        window_set_native(control->window, control);
        window_set_destroy_hook(control->window, control_destroyed);
        dialog->controls.push_back(control);

        GtkWidget* widget = make_control_widget(dialog, control, item);
        control->widget = widget;
        int left = dialog_x_to_pixels(item.x, base);
        int top = dialog_y_to_pixels(item.y, base);
        gtk_widget_set_size_request(widget, dialog_x_to_pixels(item.x + item.width, base) - left,
                                    dialog_y_to_pixels(item.y + item.height, base) - top);
        gtk_fixed_put(GTK_FIXED(fixed), widget, left, top);
        if (!(item.style & WS_VISIBLE)) {
            gtk_widget_set_no_show_all(widget, TRUE);
        }
        if (button_type(item.style) == BS_DEFPUSHBUTTON && std::string(item.class_name) == "Button") {
            dialog->default_id = item.id;
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(GTK_WINDOW(toplevel), widget);
        }
    }
    return false;
}

}  // namespace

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

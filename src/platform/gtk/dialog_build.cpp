// A dialog made from its template: the toplevel with the frame and font the
// template asks for, and each control as a window of our window layer with
// its GTK widget, placed in dialog units.
#include "platform/gtk/dialog.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {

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

}  // namespace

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

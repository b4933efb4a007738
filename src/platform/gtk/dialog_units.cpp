// Dialog units from the font a dialog draws with.
#include <cmath>

#include "platform/gtk/toolkit.h"

// Measures a sample of all 52 letters in the widget's own font and derives the two base units,
// each kept at 1 or more. The converters below multiply by a base unit and divide by 4 across or 8
// down.
DialogBaseUnits measure_dialog_base_units(GtkWidget* widget) {
    PangoLayout* layout =
        gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    PangoContext* context = pango_layout_get_context(layout);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    int line = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    DialogBaseUnits base;
    // A 26th of the sample is one capital plus one small letter, so halving it gives the average:
    // 390 pixels give 15, then (15 + 1) / 2 = 8.
    base.x = (width / 26 + 1) / 2;
    base.y = static_cast<int>(std::ceil(static_cast<double>(line) / PANGO_SCALE));
    if (base.x < 1) {
        base.x = 1;
    }
    if (base.y < 1) {
        base.y = 1;
    }
    return base;
}

// MulDiv(units, base, 4) and MulDiv(units, base, 8): rounded to nearest, half
// away from zero.
int dialog_x_to_pixels(int units, DialogBaseUnits base) {
    int product = units * base.x;
    // Integer division cuts towards zero, so a negative product is negated before rounding: 14
    // gives 4 and -14 gives -4.
    return product >= 0 ? (product + 2) / 4 : -((-product + 2) / 4);
}

int dialog_y_to_pixels(int units, DialogBaseUnits base) {
    int product = units * base.y;
    return product >= 0 ? (product + 4) / 8 : -((-product + 4) / 8);
}

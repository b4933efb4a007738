#error "the portable system code must not include <gtk/gtk.h>: platform services go through platform/win32.h"

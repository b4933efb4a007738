#error "the portable system code must not include <gdk/gdk.h>: platform services go through platform/win32.h"

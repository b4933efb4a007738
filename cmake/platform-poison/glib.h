#error "the portable system code must not include <glib.h>: platform services go through platform/win32.h"

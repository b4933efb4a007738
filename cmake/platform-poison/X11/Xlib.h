#error "the portable system code must not include <X11/Xlib.h>: platform services go through platform/win32.h"

#error "the portable system code must not include <fcntl.h>: platform services go through platform/win32.h"

#error "the portable system code must not include <unistd.h>: platform services go through platform/win32.h"

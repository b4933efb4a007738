#error "the portable system code must not include <sys/stat.h>: platform services go through platform/win32.h"

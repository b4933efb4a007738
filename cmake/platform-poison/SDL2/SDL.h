#error "the portable system code must not include <SDL2/SDL.h>: platform services go through platform/win32.h"

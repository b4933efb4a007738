// Window classes: RegisterClassA and the table it fills.
#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/win32/layer.h"

namespace {

std::vector<WindowClass> classes;

// Application class atoms start where Win32 puts them.
constexpr ATOM FIRST_CLASS_ATOM = 0xC000;

}  // namespace

const WindowClass* find_window_class(LPCSTR class_name) {
    if (class_name == nullptr) {
        return nullptr;
    }
    for (const WindowClass& window_class : classes) {
        if (IS_INTRESOURCE(class_name)) {
            if (window_class.atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(class_name))) {
                return &window_class;
            }
        } else if (strcasecmp(window_class.name, class_name) == 0) {
            return &window_class;
        }
    }
    return nullptr;
}

// A class needs a name and a procedure; a name can be registered once.
ATOM WINAPI RegisterClassA(CONST WNDCLASSA* window_class) {
    if (window_class == nullptr || window_class->lpfnWndProc == nullptr || window_class->lpszClassName == nullptr ||
        IS_INTRESOURCE(window_class->lpszClassName) || window_class->lpszClassName[0] == '\0') {
        return 0;
    }
    if (std::strlen(window_class->lpszClassName) >= sizeof(WindowClass{}.name) ||
        find_window_class(window_class->lpszClassName) != nullptr) {
        return 0;
    }
    WindowClass added = {};
    std::strcpy(added.name, window_class->lpszClassName);
    added.atom = static_cast<ATOM>(FIRST_CLASS_ATOM + classes.size());
    added.record = *window_class;
    added.record.lpszClassName = nullptr;
    added.record.lpszMenuName = nullptr;
    classes.push_back(added);
    return added.atom;
}

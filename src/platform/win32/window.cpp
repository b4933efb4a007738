// Windows: creation, destruction, sent messages, and what backends keep per
// window. A handle is a number that is never given out twice, so a handle
// kept after its window died is recognised as dead rather than reused.
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/layer.h"

namespace {

struct WindowRecord {
    WNDPROC procedure;
    HWND owner;
    DWORD style;
    void* native;
    void (*destroy_hook)(HWND window);
    bool alive;
    bool dying;  // between the start of DestroyWindow and the end of its WM_NCDESTROY
};

std::vector<WindowRecord> windows;

constexpr std::uintptr_t FIRST_HANDLE = 0x10000;

// The layout of Win32's CREATESTRUCTA, whose address WM_NCCREATE and
// WM_CREATE carry in lParam.
struct CreateStruct {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

WindowRecord* find_record(HWND window) {
    std::uintptr_t handle = reinterpret_cast<std::uintptr_t>(window);
    if (handle < FIRST_HANDLE || handle - FIRST_HANDLE >= windows.size()) {
        return nullptr;
    }
    WindowRecord* record = &windows[handle - FIRST_HANDLE];
    return record->alive ? record : nullptr;
}

HWND add_window(HWND owner, DWORD style, WNDPROC procedure) {
    WindowRecord record = {procedure, owner, style, nullptr, nullptr, true, false};
    windows.push_back(record);
    return reinterpret_cast<HWND>(FIRST_HANDLE + windows.size() - 1);
}

}  // namespace

WNDPROC window_procedure(HWND window) {
    WindowRecord* record = find_record(window);
    return record ? record->procedure : nullptr;
}

bool window_is_alive(HWND window) {
    return find_record(window) != nullptr;
}

HWND window_owner(HWND window) {
    WindowRecord* record = find_record(window);
    return record ? record->owner : nullptr;
}

DWORD window_style(HWND window) {
    WindowRecord* record = find_record(window);
    return record ? record->style : 0;
}

void window_set_destroy_hook(HWND window, void (*hook)(HWND window)) {
    if (WindowRecord* record = find_record(window)) {
        record->destroy_hook = hook;
    }
}

void window_set_native(HWND window, void* native) {
    if (WindowRecord* record = find_record(window)) {
        record->native = native;
    }
}

void* window_native(HWND window) {
    WindowRecord* record = find_record(window);
    return record ? record->native : nullptr;
}

bool window_filter_matches(HWND window, HWND message_window) {
    // The owner chain of live windows cannot loop: an owner is always older.
    while (message_window != nullptr) {
        if (message_window == window) {
            return true;
        }
        if ((window_style(message_window) & WS_CHILD) == 0) {
            return false;
        }
        message_window = window_owner(message_window);
    }
    return false;
}

HWND create_internal_window(HWND owner, DWORD style, WNDPROC procedure) {
    if (procedure == nullptr) {
        return nullptr;
    }
    return add_window(owner, style, procedure);
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* window_class = find_window_class(class_name);
    if (window_class == nullptr || (parent != nullptr && !window_is_alive(parent))) {
        return nullptr;
    }
    HWND window = add_window(parent, style, window_class->record.lpfnWndProc);
    CreateStruct create = {param,       instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
                           window_name, class_name, ex_style};
    LPARAM create_param = reinterpret_cast<LPARAM>(&create);
    // As in Win32: a procedure refuses its window by answering FALSE to
    // WM_NCCREATE or -1 to WM_CREATE, and the window is destroyed again.
    if (SendMessageA(window, WM_NCCREATE, 0, create_param) == FALSE ||
        SendMessageA(window, WM_CREATE, 0, create_param) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (!window_is_alive(window)) {
        return nullptr;
    }
    return window;
}

// Owned windows go first; then the window hears WM_DESTROY, the backend takes
// down its native side, WM_NCDESTROY follows and the handle is dead.
BOOL WINAPI DestroyWindow(HWND window) {
    WindowRecord* record = find_record(window);
    if (record == nullptr || record->dying) {
        return FALSE;
    }
    record->dying = true;
    std::uintptr_t own_index = reinterpret_cast<std::uintptr_t>(window) - FIRST_HANDLE;
    for (std::size_t index = own_index + 1; index < windows.size(); ++index) {
        if (windows[index].alive && windows[index].owner == window) {
            DestroyWindow(reinterpret_cast<HWND>(FIRST_HANDLE + index));
        }
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    // The table may have grown inside the procedure: look the record up again.
    void (*hook)(HWND) = windows[own_index].destroy_hook;
    if (hook != nullptr) {
        hook(window);
    }
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    windows[own_index].alive = false;
    windows[own_index].native = nullptr;
    discard_window_messages(window);
    return TRUE;
}

// Runs the window's procedure at once, as Win32 does on the window's own
// thread; 0 for a dead window.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = window_procedure(window);
    if (procedure == nullptr) {
        return 0;
    }
    return procedure(window, message, wParam, lParam);
}

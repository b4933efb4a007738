// The saver window and the full-screen display: exclusive 512 x 384 at 32
// bits per pixel, else 24, whose frame memory each present fills with one
// flat copy of the back buffer.
//
// Each present's lock offers the surface the back buffer itself
// (DDSD_LPSURFACE, with the rows' pitch). A surface that shows the frame by
// reading it, as ours do (they scale it onto a desktop), hands the back
// buffer back as the frame memory: the rows are in place, and there is
// nothing to copy. DirectDraw fills the record anew with the surface's own
// memory, and the copy is made as ever.
#include "display/display.h"

#include <cstring>

#include "display/saver_input.h"
#include "settings/settings.h"

HWND saver_window = nullptr;

namespace {

WNDCLASSA saver_class;
LPDIRECTDRAW direct_draw = nullptr;
LPDIRECTDRAWSURFACE primary_surface = nullptr;
// Made for the surface's creation, then filled by every lock.
DDSURFACEDESC surface_desc;
// The frame memory as the latest lock gave it; written only while locked.
void* ScreenMemory = nullptr;

// The record's size on 32-bit Windows, which DirectDraw checks.
constexpr DWORD SURFACE_DESC_SIZE = 108;
constexpr DWORD SAVER_CLASS_STYLE = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
constexpr DWORD SAVER_COOPERATION = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;

static_assert(SAVER_CLASS_STYLE == 0x080B, "saver class style");
static_assert(SAVER_COOPERATION == 0x53, "exclusive full-screen cooperation");

bool lock_primary() {
    if (primary_surface->Lock(nullptr, &surface_desc, DDLOCK_WAIT, nullptr) != DD_OK) {
        return true;
    }
    ScreenMemory = surface_desc.lpSurface;
    return false;
}

// Rows go back to back whatever pitch the surface reports. A lock that fails
// (a lost surface) skips the frame; the loop goes on.
void present(const void* frame, std::size_t size) {
    surface_desc.dwFlags = DDSD_LPSURFACE | DDSD_PITCH;
    surface_desc.lpSurface = const_cast<void*>(frame);
    surface_desc.lPitch = static_cast<LONG>(size / SCREEN_HEIGHT);
    if (lock_primary()) {
        return;
    }
    if (ScreenMemory != frame) {
        std::memcpy(ScreenMemory, frame, size);
    }
    primary_surface->Unlock(ScreenMemory);
}

}  // namespace

HWND create_window(WNDCLASSA* class_record, LPCSTR class_name, LPCSTR title, LPCSTR menu_name, int class_extra,
                   int window_extra, UINT class_style, HBRUSH background, HCURSOR cursor, HICON icon, DWORD style,
                   int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                   WNDPROC window_proc, LPVOID creation_param) {
    class_record->style = class_style;
    class_record->lpfnWndProc = window_proc;
    class_record->cbClsExtra = class_extra;
    class_record->cbWndExtra = window_extra;
    class_record->hInstance = instance;
    class_record->hIcon = icon;
    class_record->hCursor = cursor;
    class_record->hbrBackground = background;
    class_record->lpszMenuName = menu_name;
    class_record->lpszClassName = class_name;
    if (RegisterClassA(class_record) == 0) {
        return nullptr;
    }
    return CreateWindowExA(0, class_name, title, style, x, y, width, height, parent, menu, instance, creation_param);
}

bool init_display(HINSTANCE instance) {
    HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
    HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
    HBRUSH background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saver_window = create_window(&saver_class, "main", "ashfly", nullptr, 0, 0, SAVER_CLASS_STYLE, background, cursor,
                                 icon, WS_POPUP | WS_VISIBLE, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, nullptr,
                                 instance, saver_window_proc, nullptr);
    if (saver_window == nullptr) {
        return true;
    }
    if (DirectDrawCreate(nullptr, &direct_draw, nullptr) != DD_OK) {
        direct_draw = nullptr;
        return true;
    }
    if (direct_draw->SetCooperativeLevel(saver_window, SAVER_COOPERATION) != DD_OK) {
        return true;
    }
    if (direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 32) != DD_OK) {
        if (direct_draw->SetDisplayMode(SCREEN_WIDTH, SCREEN_HEIGHT, 24) != DD_OK) {
            return true;
        }
        Settings.pixel_format = PIXEL_24;
    }
    ShowCursor(FALSE);

    std::memset(&surface_desc, 0, sizeof(surface_desc));
    surface_desc.dwSize = SURFACE_DESC_SIZE;
    surface_desc.dwFlags = DDSD_CAPS;
    surface_desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (direct_draw->CreateSurface(&surface_desc, &primary_surface, nullptr) != DD_OK) {
        primary_surface = nullptr;
        return true;
    }
    if (lock_primary()) {
        return true;
    }
    primary_surface->Unlock(ScreenMemory);
    return false;
}

void wait_vertical_blank() {
    direct_draw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

void present_32(const BackBuffer32* back_buffer) {
    present(back_buffer, sizeof(BackBuffer32));
}

void present_24(const BackBuffer24* back_buffer) {
    present(back_buffer, sizeof(BackBuffer24));
}

void release_display() {
    if (primary_surface != nullptr) {
        primary_surface->Release();
        primary_surface = nullptr;
    }
    if (direct_draw != nullptr) {
        direct_draw->Release();
        direct_draw = nullptr;
    }
}

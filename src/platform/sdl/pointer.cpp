// Warps, positions and the centring's clock on SDL.
#include "platform/sdl/pointer.h"

#include "platform/input/pointer_centring.h"
#include "platform/sdl/screen.h"
#include "platform/frame_geometry.h"

namespace {

PointerCentring centring = {CENTRING_SETTLED, 0, 0, {0, 0}, {0, 0}};

constexpr FramePoint FRAME_CENTRE = {SCREEN_CENTRE_X, SCREEN_CENTRE_Y};

// Where the pointer was before the first warp, to be put back at the end.
bool pointer_warped = false;
SDL_Point pointer_before = {0, 0};

// SDL maps the saver window's own positions into the frame; a cover's are
// mapped the same way from their place on the screen, so they lie far
// outside the frame.
FramePoint frame_point(Uint32 window_id, int x, int y) {
    if (!is_monitor_cover(window_id)) {
        return FramePoint{x, y};
    }
    SDL_Point desktop = cover_point_on_desktop(window_id, x, y);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl_screen.native, &left, &top);
    float frame_x = 0;
    float frame_y = 0;
    SDL_RenderWindowToLogical(sdl_screen.renderer, desktop.x - left, desktop.y - top, &frame_x, &frame_y);
    return FramePoint{static_cast<int>(frame_x), static_cast<int>(frame_y)};
}

// The middle of the centre pixel in desktop coordinates.
SDL_Point centre_on_desktop() {
    int window_x = 0;
    int window_y = 0;
    SDL_RenderLogicalToWindow(sdl_screen.renderer, static_cast<float>(FRAME_CENTRE.x) + 0.5f,
                              static_cast<float>(FRAME_CENTRE.y) + 0.5f, &window_x, &window_y);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl_screen.native, &left, &top);
    return SDL_Point{left + window_x, top + window_y};
}

// Warped on the root window, which a window manager that is still placing
// the saver window cannot make miss.
void warp_to_centre() {
    SDL_Point centre = centre_on_desktop();
    SDL_WarpMouseGlobal(centre.x, centre.y);
    pointer_warped = true;
}

// Where the pointer is, and whether that is the centre.
CentringStep look_at_pointer() {
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point centre = centre_on_desktop();
    bool there = x >= centre.x - 3 && x <= centre.x + 3 && y >= centre.y - 3 && y <= centre.y + 3;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl_screen.native, &left, &top);
    float frame_x = 0;
    float frame_y = 0;
    SDL_RenderWindowToLogical(sdl_screen.renderer, x - left, y - top, &frame_x, &frame_y);
    FramePoint pointer = {static_cast<int>(frame_x), static_cast<int>(frame_y)};
    return centring_looked(&centring, there, pointer, SDL_GetTicks64());
}

void take_step(CentringStep step) {
    while (step != CENTRING_NOTHING) {
        switch (step) {
        case CENTRING_FOCUS_AND_WARP:
            SDL_SetWindowInputFocus(sdl_screen.native);
            warp_to_centre();
            step = CENTRING_NOTHING;
            break;
        case CENTRING_WARP:
            warp_to_centre();
            step = CENTRING_NOTHING;
            break;
        case CENTRING_LOOK:
            step = look_at_pointer();
            break;
        case CENTRING_NOTHING:
            break;
        }
    }
}

}  // namespace

void start_pointer_centring() {
    pointer_warped = false;
    SDL_GetGlobalMouseState(&pointer_before.x, &pointer_before.y);
    bool focused = SDL_GetKeyboardFocus() == sdl_screen.native;
    take_step(centring_start(&centring, FRAME_CENTRE, !sdl_screen.xwayland, focused, SDL_GetTicks64()));
}

void advance_pointer_centring() {
    if (sdl_screen.native != nullptr && centring.state != CENTRING_SETTLED) {
        take_step(centring_tick(&centring, SDL_GetTicks64()));
    }
}

void pointer_focus_gained() {
    take_step(centring_focus_gained(&centring, SDL_GetTicks64()));
}

bool pointer_report(Uint32 window_id, int x, int y, FramePoint* heard) {
    *heard = frame_point(window_id, x, y);
    return centring_report(&centring, heard);
}

FramePoint pointer_position(Uint32 window_id, int x, int y) {
    return centring_position(centring, frame_point(window_id, x, y));
}

void restore_pointer() {
    if (pointer_warped) {
        SDL_WarpMouseGlobal(pointer_before.x, pointer_before.y);
        pointer_warped = false;
    }
    centring.state = CENTRING_SETTLED;
}

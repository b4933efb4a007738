// The frame on screen: the one present every path of the X screen calls,
// through the scaler ASHFLY_SCALER names (sharp when it names none).
//
// The software renderer (X without direct rendering, as under Xvfb) gets the
// frame from our own scalers (scalers.h) straight into its window surface,
// from 32- and 24-bit frames, on 24-, 16- and 15-bit screens alike (SDL's
// conversion into a 16-bit window costs many times the scaling). SDL's own
// stretch of the texture there costs more than the whole animation; the
// scaler sdl keeps it, nearest, as the baseline for measuring. An
// accelerated renderer scales on the GPU from the streaming texture: nearest
// and integer in one copy, sharp in two (the frame at a whole factor into a
// render target, nearest, then that linearly filtered onto the 4:3 area;
// scalers.h says which factor).
//
// The frame goes in the whole window, or in the part x11_screen.frame_part
// names, black around. In the whole window SDL's logical size of 512 x 384
// places what SDL draws; in a part the same area is placed by hand. Either
// way the frame fills the part's 4:3 area (scale_area_4_3), the one the
// pointer is mapped through whichever scaler draws.
#include <cstddef>
#include <cstdio>

#include "platform/desktop/settings.h"
#include "platform/scale/scalers.h"
#include "platform/x11/x11_screen.h"

namespace {

struct PresentState {
    bool chosen;
    Scaler scaler;
    bool sdl_stretch;  // ASHFLY_SCALER=sdl
    bool planned;
    ScalePlan plan;             // for the window surface or the renderer's output
    int sharp_factor;           // sharp_whole_factor of the plan's area, worked out with it
    SDL_Texture* whole_factor;  // sharp's render target on the GPU
    bool undrawable_said;       // the window is too large for a window surface
    bool placed_in_part;        // SDL's logical size is off: the frame's area is placed by hand
};

PresentState state;

// The part of a window of that size (its surface's or its renderer's output)
// the frame goes in: x11_screen.frame_part where one is set and lies within,
// else all of it.
SDL_Rect frame_part_in(int width, int height) {
    const SDL_Rect& part = x11_screen.frame_part;
    if (part.w > 0 && part.h > 0 && part.x >= 0 && part.y >= 0 && part.x + part.w <= width &&
        part.y + part.h <= height) {
        return part;
    }
    return SDL_Rect{0, 0, width, height};
}

// What SDL draws in logical coordinates lands on the part's 4:3 area: by
// SDL's logical size in the whole window, else by a viewport on that area
// and the scale that fills it, set for every present (SDL puts the viewport
// back over the whole window when the window is resized).
void place_frame_area(int width, int height) {
    SDL_Rect part = frame_part_in(width, height);
    if (part.w == width && part.h == height) {
        if (state.placed_in_part) {
            SDL_RenderSetLogicalSize(x11_screen.renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
            state.placed_in_part = false;
        }
        return;
    }
    if (!state.placed_in_part) {
        SDL_RenderSetLogicalSize(x11_screen.renderer, 0, 0);
        state.placed_in_part = true;
    }
    SDL_Rect area = {0, 0, 0, 0};
    scale_area_4_3(part.w, part.h, &area.x, &area.y, &area.w, &area.h);
    area.x += part.x;
    area.y += part.y;
    // The viewport is given in the coordinates of the scale set before it.
    SDL_RenderSetScale(x11_screen.renderer, 1.0f, 1.0f);
    SDL_RenderSetViewport(x11_screen.renderer, &area);
    SDL_RenderSetScale(x11_screen.renderer, static_cast<float>(area.w) / SCREEN_WIDTH,
                       static_cast<float>(area.h) / SCREEN_HEIGHT);
}

void choose_scaler() {
    ScalerSetting setting = scaler_setting(true);
    state.scaler = setting.scaler;
    state.sdl_stretch = setting.sdl_stretch;
    state.chosen = true;
    state.planned = false;
}

bool plan_for(int width, int height) {
    if (state.planned && state.plan.screen_width == width && state.plan.screen_height == height) {
        return false;
    }
    state.planned = !scale_plan_make(&state.plan, state.scaler, width, height);
    if (state.planned) {
        state.sharp_factor = sharp_whole_factor(state.plan.width, state.plan.height);
    }
    return !state.planned;
}

// The software renderer draws into the window surface, the window's own
// size in memory, which SDL cannot make at every size X allows (a host's
// window can be 32767 x 32767, 4 GiB): SDL reckons its bytes in an int, and
// past that it asks for a wrapped-round size. Such a window is not handed to
// SDL; it is said once, shows nothing while it stays so and gets the frames
// again once it can.
SDL_Surface* window_surface() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(x11_screen.native, &width, &height);
    int pixel_bytes = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(x11_screen.native));
    long long bytes = static_cast<long long>(width) * height * (pixel_bytes > 0 ? pixel_bytes : 4);
    SDL_Surface* surface = bytes <= SDL_MAX_SINT32 ? SDL_GetWindowSurface(x11_screen.native) : nullptr;
    if (surface == nullptr && !state.undrawable_said) {
        std::fprintf(stderr, "ashfly: cannot draw in a window of %d x %d (%s); the frames go on once it is smaller\n",
                     width, height, bytes <= SDL_MAX_SINT32 ? SDL_GetError() : "more than 2 GiB of pixels");
    }
    state.undrawable_said = surface == nullptr;
    return surface;
}

// True when the window surface cannot take the frame this way.
bool scale_into_window_surface(SDL_Surface* surface, const unsigned char* frame, int pitch, int bits_per_pixel) {
    ScreenPixelFormat format = SCREEN_XRGB8888;
    if (surface->format->format == SDL_PIXELFORMAT_RGB565) {
        format = SCREEN_RGB565;
    } else if (surface->format->format == SDL_PIXELFORMAT_XRGB1555) {
        format = SCREEN_XRGB1555;
    } else if (surface->format->format != SDL_PIXELFORMAT_XRGB8888) {
        return true;
    }
    SDL_Rect part = frame_part_in(surface->w, surface->h);
    if (plan_for(part.w, part.h)) {
        return true;
    }
    bool paint_bars = x11_screen.clears_left > 0;
    if (paint_bars) {
        --x11_screen.clears_left;
        // The scaler paints the part's bars; the rest of the window is black too.
        if (part.w != surface->w || part.h != surface->h) {
            SDL_FillRect(surface, nullptr, 0);
        }
    }
    unsigned char* part_pixels = static_cast<unsigned char*>(surface->pixels) +
                                 static_cast<std::size_t>(part.y) * static_cast<std::size_t>(surface->pitch) +
                                 static_cast<std::size_t>(part.x) * surface->format->BytesPerPixel;
    scale_frame(&state.plan, frame, bits_per_pixel / 8, pitch, part_pixels, surface->pitch, paint_bars, format);
    return false;
}

// The render target for sharp, at the whole factor of sharp_whole_factor;
// none where the scale is whole (nearest is then exact) or targets are
// missing.
SDL_Texture* whole_factor_target() {
    if (state.plan.width % SCREEN_WIDTH == 0 || !SDL_RenderTargetSupported(x11_screen.renderer)) {
        return nullptr;
    }
    const int factor = state.sharp_factor;
    if (state.whole_factor != nullptr) {
        int width = 0;
        SDL_QueryTexture(state.whole_factor, nullptr, nullptr, &width, nullptr);
        if (width == factor * SCREEN_WIDTH) {
            return state.whole_factor;
        }
        SDL_DestroyTexture(state.whole_factor);
    }
    state.whole_factor = SDL_CreateTexture(x11_screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           factor * SCREEN_WIDTH, factor * SCREEN_HEIGHT);
    if (state.whole_factor != nullptr) {
        SDL_SetTextureBlendMode(state.whole_factor, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(state.whole_factor, SDL_ScaleModeLinear);
    }
    return state.whole_factor;
}

void copy_through_gpu_scaler(int width, int height) {
    SDL_Rect part = frame_part_in(width, height);
    bool planned = !plan_for(part.w, part.h);
    Scaler scaler = planned ? state.plan.scaler : SCALER_NEAREST;
    SDL_Texture* target = scaler == SCALER_SHARP ? whole_factor_target() : nullptr;
    if (target != nullptr && SDL_SetRenderTarget(x11_screen.renderer, target) == 0) {
        SDL_RenderCopy(x11_screen.renderer, x11_screen.texture, nullptr, nullptr);
        SDL_SetRenderTarget(x11_screen.renderer, nullptr);
        SDL_RenderClear(x11_screen.renderer);
        SDL_RenderCopy(x11_screen.renderer, target, nullptr, nullptr);
        return;
    }
    SDL_RenderClear(x11_screen.renderer);
    if (scaler == SCALER_INTEGER) {
        // The integer area in the logical coordinates every copy is given in.
        SDL_FRect area;
        float right = 0;
        float bottom = 0;
        SDL_RenderWindowToLogical(x11_screen.renderer, part.x + state.plan.left, part.y + state.plan.top, &area.x,
                                  &area.y);
        SDL_RenderWindowToLogical(x11_screen.renderer, part.x + state.plan.left + state.plan.width,
                                  part.y + state.plan.top + state.plan.height, &right, &bottom);
        area.w = right - area.x;
        area.h = bottom - area.y;
        SDL_RenderCopyF(x11_screen.renderer, x11_screen.texture, nullptr, &area);
        return;
    }
    SDL_RenderCopy(x11_screen.renderer, x11_screen.texture, nullptr, nullptr);
}

}  // namespace

void present_frame(const unsigned char* frame, int pitch, int bits_per_pixel) {
    if (!state.chosen) {
        choose_scaler();
    }
    SDL_Surface* surface = x11_screen.software_renderer ? window_surface() : nullptr;
    if (x11_screen.software_renderer && surface == nullptr) {
        return;
    }
    if (surface != nullptr && !state.sdl_stretch && !scale_into_window_surface(surface, frame, pitch, bits_per_pixel)) {
        SDL_RenderPresent(x11_screen.renderer);
        return;
    }
    SDL_UpdateTexture(x11_screen.texture, nullptr, frame, pitch);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(x11_screen.renderer, &width, &height);
    place_frame_area(width, height);
    if (x11_screen.software_renderer) {
        // The software renderer keeps its window image: the bars need
        // painting only after a change.
        if (x11_screen.clears_left > 0) {
            SDL_RenderClear(x11_screen.renderer);
            --x11_screen.clears_left;
        }
        SDL_RenderCopy(x11_screen.renderer, x11_screen.texture, nullptr, nullptr);
    } else {
        copy_through_gpu_scaler(width, height);
    }
    SDL_RenderPresent(x11_screen.renderer);
}

void drop_present_state() {
    if (state.whole_factor != nullptr) {
        SDL_DestroyTexture(state.whole_factor);
    }
    state.whole_factor = nullptr;
    state.chosen = false;
    state.planned = false;
    state.placed_in_part = false;
}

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
// Every scaler leaves SDL's logical size of 512 x 384 in place, so the
// pointer maps to frame coordinates through the 4:3 area whichever draws.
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
};

PresentState state;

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
    if (plan_for(surface->w, surface->h)) {
        return true;
    }
    bool paint_bars = x11_screen.clears_left > 0;
    if (paint_bars) {
        --x11_screen.clears_left;
    }
    scale_frame(&state.plan, frame, bits_per_pixel / 8, pitch, surface->pixels, surface->pitch, paint_bars, format);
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

void copy_through_gpu_scaler() {
    int width = 0;
    int height = 0;
    bool planned = SDL_GetRendererOutputSize(x11_screen.renderer, &width, &height) == 0 && !plan_for(width, height);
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
        SDL_RenderWindowToLogical(x11_screen.renderer, state.plan.left, state.plan.top, &area.x, &area.y);
        SDL_RenderWindowToLogical(x11_screen.renderer, state.plan.left + state.plan.width,
                                  state.plan.top + state.plan.height, &right, &bottom);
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
    if (x11_screen.software_renderer) {
        // The software renderer keeps its window image: the bars need
        // painting only after a change.
        if (x11_screen.clears_left > 0) {
            SDL_RenderClear(x11_screen.renderer);
            --x11_screen.clears_left;
        }
        SDL_RenderCopy(x11_screen.renderer, x11_screen.texture, nullptr, nullptr);
    } else {
        copy_through_gpu_scaler();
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
}

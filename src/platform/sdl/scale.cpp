// The 32-bit frame scaled straight into the software renderer's window
// surface, for the software renderer at 32 bits (see screen.cpp): nearest
// scaling that works out each frame row once and copies it to the window
// rows that repeat it, where SDL's own stretch samples every pixel.
#include <cstring>
#include <vector>

#include "platform/sdl/screen.h"

namespace {

std::vector<int> source_column;  // for each window column of the frame area

}  // namespace

bool scale_frame_into_window(const unsigned char* frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_screen.native);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_XRGB8888) {
        return true;
    }
    // The letterbox of SDL's logical size: the largest 4:3 area, centred.
    float scale = SDL_min(static_cast<float>(surface->w) / 512.0f, static_cast<float>(surface->h) / 384.0f);
    int width = static_cast<int>(512.0f * scale);
    int height = static_cast<int>(384.0f * scale);
    int left = (surface->w - width) / 2;
    int top = (surface->h - height) / 2;
    if (static_cast<int>(source_column.size()) != width) {
        source_column.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            source_column[static_cast<std::size_t>(x)] = (2 * x + 1) * 512 / (2 * width);
        }
    }
    if (sdl_screen.clears_left > 0) {
        SDL_FillRect(surface, nullptr, 0);
        --sdl_screen.clears_left;
    }
    const Uint32* pixels = reinterpret_cast<const Uint32*>(frame);
    unsigned char* base = static_cast<unsigned char*>(surface->pixels);
    const Uint32* previous_row = nullptr;
    int previous_source = -1;
    for (int y = 0; y < height; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(base + static_cast<std::size_t>(top + y) *
                                                           static_cast<std::size_t>(surface->pitch)) +
                      left;
        int source = (2 * y + 1) * 384 / (2 * height);
        if (source == previous_source) {
            std::memcpy(row, previous_row, static_cast<std::size_t>(width) * 4);
            continue;
        }
        const Uint32* source_row = pixels + source * 512;
        for (int x = 0; x < width; ++x) {
            row[x] = source_row[source_column[static_cast<std::size_t>(x)]];
        }
        previous_row = row;
        previous_source = source;
    }
    return false;
}

/*
 * Manages a heap array of pixel indices and uses it to reset just the listed entries of a back
 * buffer and the packed depth buffer, at a cost that grows with the list and not with the screen.
 * An index listed twice is simply cleared twice.
 */
#include "packed/plot_list.h"

#include <cstdlib>

bool plot_list_make(PlotList* list, std::int32_t capacity) {
    *list = PlotList{};
    // Zero or less becomes 1, because malloc may return null for zero bytes and that would pass
    // for a failure.
    capacity = capacity > 1 ? capacity : 1;
    list->index = static_cast<std::int32_t*>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(std::int32_t)));
    if (list->index == nullptr) {
        return true;
    }
    list->capacity = capacity;
    return false;
}

void plot_list_free(PlotList* list) {
    std::free(list->index);
    *list = PlotList{};
}

namespace {

// DEPTH_FAR + DEPTH_KEY_OFFSET is 0xFFFF, so the narrowing to 16 bits loses nothing.
constexpr std::uint16_t FAR_KEY = static_cast<std::uint16_t>(depth_key(DEPTH_FAR));

}  // namespace

void clear_listed_32(BackBuffer32* back, PackedDepth* depth, const PlotList* list) {
    for (std::int32_t i = 0; i < list->count; ++i) {
        const std::int32_t at = list->index[i];
        back->pixels[at] = 0;
        depth->key[at] = FAR_KEY;
    }
}

void clear_listed_24(BackBuffer24* back, PackedDepth* depth, const PlotList* list) {
    for (std::int32_t i = 0; i < list->count; ++i) {
        const std::int32_t at = list->index[i];
        // Three bytes per pixel: index 10 starts at byte 30.
        std::uint8_t* pixel = back->bytes + 3 * at;
        pixel[0] = 0;
        pixel[1] = 0;
        pixel[2] = 0;
        depth->key[at] = FAR_KEY;
    }
}

void reset_listed_depth(PackedDepth* depth, const PlotList* list) {
    for (std::int32_t i = 0; i < list->count; ++i) {
        depth->key[list->index[i]] = FAR_KEY;
    }
}

// The array and its capacity stay, so the list can be filled again without allocating.
void plot_list_empty(PlotList* list, bool every_pixel) {
    list->count = 0;
    list->every_depth = true;
    list->every_pixel = every_pixel;
}

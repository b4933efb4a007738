// The pixels the packed walks plotted, so that a frame can be taken back to
// black, and its depths to DEPTH_FAR, by putting back only those: a frame
// draws one pixel for each of some thousands of particles, and a fill of the
// whole back buffer and depth buffer writes over a megabyte.
//
// The list holds, in plot order, the flat index of every pixel a walk tried
// to plot since it was last emptied (a plot that lost the depth test, or a
// pixel plotted twice, is listed all the same: putting back a pixel that was
// never written changes nothing). Beside the list go two promises, which
// whoever writes the buffers otherwise must withdraw: every depth entry
// nearer than DEPTH_FAR lies at a listed pixel (every_depth), and every
// pixel of the back buffer that is not black does (every_pixel).
#pragma once

#include <cstdint>

#include "packed/packed_depth.h"
#include "raster/buffers.h"

struct PlotList {
    std::int32_t* index;  // owned, capacity entries
    std::int32_t count;
    std::int32_t capacity;
    bool every_depth;
    bool every_pixel;
};

// An empty list of room for capacity plots (at least one), which makes
// neither promise until it is first emptied. True when there is no memory
// for it; the record then holds nothing to free.
bool plot_list_make(PlotList* list, std::int32_t capacity);

void plot_list_free(PlotList* list);

// Room for n more plots; a list without it is full, and withdraws both
// promises until it is emptied.
inline bool plot_list_room(PlotList* list, std::int32_t n) {
    if (list->capacity - list->count >= n) {
        return true;
    }
    list->every_depth = false;
    list->every_pixel = false;
    return false;
}

// Every listed pixel back to black and its depth entry to DEPTH_FAR, in one
// look at the list.
void clear_listed_32(BackBuffer32* back, PackedDepth* depth, const PlotList* list);
void clear_listed_24(BackBuffer24* back, PackedDepth* depth, const PlotList* list);

// Every listed depth entry back to DEPTH_FAR.
void reset_listed_depth(PackedDepth* depth, const PlotList* list);

// The list emptied once the depths are far again; every_pixel says whether
// the back buffer is black again too.
void plot_list_empty(PlotList* list, bool every_pixel);

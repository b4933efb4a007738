// The box trail blur: one pass smears a back buffer in place.
//
// Rows 1 to 382 are rewritten, all 512 columns each, in flat order (left to
// right, row by row); rows 0 and 383 are only read. Each channel of a written
// pixel becomes floor((top + bottom + left + right) / 4) of its four flat
// neighbours, the pixel's own value left out. Neighbours are flat: the left
// one of column 0 is column 511 of the row above, the right one of column 511
// is column 0 of the row below. Working in place is part of the effect: the
// top and left neighbours already hold their new values from this same pass.
// blur_32 writes 0 into the top byte of every pixel that it writes.
#pragma once

#include "raster/buffers.h"

// In the lanes the processor offers (raster/blur_lanes.h); every level gives
// the same pictures.
void blur_32(BackBuffer32* back);
void blur_24(BackBuffer24* back);

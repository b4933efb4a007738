/*
 * Refills the depth buffer so that each interior pixel's next plot wins if nearer than DEPTH_FAR.
 */
#include "raster/plot.h"

void reset_depth(DepthBuffer* depth) {
    for (std::int32_t& entry : depth->depth) {
        entry = DEPTH_FAR;
    }
}

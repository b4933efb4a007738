/*
 * Converts between the 32-bit depth buffer and the 16-bit keys, and resets the keys.
 */
#include "packed/packed_depth.h"

#include <cstring>

void reset_packed_depth(PackedDepth* packed) {
    std::memset(packed->key, 0xFF, sizeof packed->key);
}

bool pack_depth(const DepthBuffer* depth, PackedDepth* packed) {
    // All entries are checked before the first key is written, so a refusal leaves packed as it
    // was.
    for (const std::int32_t entry : depth->depth) {
        if (entry < 1 || entry > DEPTH_FAR) {
            return true;
        }
    }
    for (int index = 0; index < SCREEN_PIXELS; ++index) {
        packed->key[index] = static_cast<std::uint16_t>(depth_key(depth->depth[index]));
    }
    return false;
}

void unpack_depth(const PackedDepth* packed, DepthBuffer* depth) {
    for (int index = 0; index < SCREEN_PIXELS; ++index) {
        // A key of 0xFFFF, as a reset leaves it, comes back as DEPTH_FAR.
        depth->depth[index] = static_cast<std::int32_t>(packed->key[index] - DEPTH_KEY_OFFSET);
    }
}

// The depth buffer of the packed walks: the same depths in half the bytes.
//
// A plot lands only where its depth is less than the one held, and a held
// depth is DEPTH_FAR or a depth that landed, so only depths 1 to 63999 are
// ever stored, and the walks, which draw nothing at a depth of 0 or less,
// need no other. Each entry holds its depth + DEPTH_KEY_OFFSET, which puts
// DEPTH_FAR at 0xFFFF: a reset is then a fill with one byte, and the order
// of depths is the order of entries. Half the size of DepthBuffer, it keeps
// more of the plots' scattered reads in the cache.
#pragma once

#include <cstdint>

#include "raster/buffers.h"

constexpr std::uint32_t DEPTH_KEY_OFFSET = 0xFFFFu - DEPTH_FAR;

struct PackedDepth {
    std::uint16_t key[SCREEN_PIXELS];
};

static_assert(sizeof(PackedDepth) == 393216, "packed depth buffer is 512 x 384 x 2 bytes");

// The key of a depth, compared in 32 bits: a depth of DEPTH_FAR or more has
// a key of at least 0xFFFF, which is less than no entry.
constexpr std::uint32_t depth_key(std::int32_t z) {
    return static_cast<std::uint32_t>(z) + DEPTH_KEY_OFFSET;
}

// Every entry becomes DEPTH_FAR.
void reset_packed_depth(PackedDepth* packed);

// Takes over what depth holds. True, with packed unchanged, when an entry
// holds a depth outside 1 to DEPTH_FAR, which packed cannot hold.
bool pack_depth(const DepthBuffer* depth, PackedDepth* packed);

// Gives depth what packed holds.
void unpack_depth(const PackedDepth* packed, DepthBuffer* depth);

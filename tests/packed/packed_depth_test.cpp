/*
 * Packs a full-screen depth buffer into smaller keys and unpacks it again, expecting every entry
 * back unchanged. Depths from 1 to DEPTH_FAR are accepted; one entry outside that range makes
 * pack_depth return true and leave the keys alone.
 */
#include "packed/packed_depth.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "raster/plot.h"

namespace {

struct PackedDepthTest : ::testing::Test {
    std::unique_ptr<DepthBuffer> depth{new DepthBuffer};
    std::unique_ptr<PackedDepth> packed{new PackedDepth};
    void SetUp() override { reset_depth(depth.get()); }
};

// Every depth a plot can leave, and the far one, come back as they went.
TEST_F(PackedDepthTest, HoldsEveryDepthAPlotLeaves) {
    const std::int32_t depths[] = {1, 2, 300, 63998, 63999, DEPTH_FAR};
    for (int i = 0; i < 6; ++i) {
        depth->depth[1000 + i] = depths[i];
    }
    ASSERT_FALSE(pack_depth(depth.get(), packed.get()));
    // Keys must sort as their depths do, also across the step from the greatest plotted depth,
    // 63999, to the far one.
    EXPECT_LT(packed->key[1000], packed->key[1001]);
    EXPECT_LT(packed->key[1004], packed->key[1005]);
    std::unique_ptr<DepthBuffer> back{new DepthBuffer};
    unpack_depth(packed.get(), back.get());
    for (int index = 0; index < SCREEN_PIXELS; ++index) {
        ASSERT_EQ(back->depth[index], depth->depth[index]) << index;
    }
    reset_packed_depth(packed.get());
    unpack_depth(packed.get(), back.get());
    for (const std::int32_t entry : back->depth) {
        ASSERT_EQ(entry, DEPTH_FAR);
    }
}

// A depth it cannot hold leaves it as it was and says so.
TEST_F(PackedDepthTest, RefusesDepthsOutsideOneToFar) {
    for (const std::int32_t entry : {0, -5, DEPTH_FAR + 1, INT32_MIN}) {
        SCOPED_TRACE(entry);
        // After this reset the key is 0xFFFF, so finding that value again below shows that the
        // refused pack wrote nothing there.
        reset_packed_depth(packed.get());
        depth->depth[77] = entry;
        EXPECT_TRUE(pack_depth(depth.get(), packed.get()));
        EXPECT_EQ(packed->key[77], 0xFFFF);
        depth->depth[77] = DEPTH_FAR;
    }
}

}  // namespace

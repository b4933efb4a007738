// The list of the walks' plots: what it promises, when it withdraws that,
// and that putting back the listed pixels touches those and no other.
#include "packed/plot_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Owns one list for the length of a test: the constructor makes it, where plot_list_make answers
// false on success, and the destructor frees it.
struct List {
    PlotList list = {};
    explicit List(std::int32_t capacity) { EXPECT_FALSE(plot_list_make(&list, capacity)); }
    ~List() { plot_list_free(&list); }
    // Stores without a bounds check, so a test may add no more indices than the capacity it gave.
    void add(std::int32_t index) { list.index[list.count++] = index; }
};

// Pixels at the first and last interior places, one plotted twice, and one
// left alone between them.
constexpr std::int32_t FIRST = SCREEN_WIDTH + 1;
// Row SCREEN_HEIGHT - 2, column SCREEN_WIDTH - 2: one pixel in from the bottom and right edges, as
// FIRST is from the top and left.
constexpr std::int32_t LAST = (SCREEN_HEIGHT - 2) * SCREEN_WIDTH + SCREEN_WIDTH - 2;
constexpr std::int32_t LEFT_ALONE = 200 * SCREEN_WIDTH + 300;

}  // namespace

TEST(PlotList, PromisesNothingUntilEmptiedAndWithdrawsWhenFull) {
    List plots(4);
    EXPECT_FALSE(plots.list.every_depth);
    EXPECT_FALSE(plots.list.every_pixel);
    plot_list_empty(&plots.list, true);
    EXPECT_TRUE(plots.list.every_depth && plots.list.every_pixel);
    EXPECT_TRUE(plot_list_room(&plots.list, 4));
    plots.add(FIRST);
    // One plot is in, so 1 + 3 just fills the capacity of 4; an exact fit keeps both promises.
    EXPECT_TRUE(plot_list_room(&plots.list, 3));
    EXPECT_TRUE(plots.list.every_depth && plots.list.every_pixel);
    // 1 + 4 is one too many. The refusal itself withdraws both promises, since a plot missing from
    // the list could not be put back from it.
    EXPECT_FALSE(plot_list_room(&plots.list, 4)) << "a run's plots that do not fit";
    EXPECT_FALSE(plots.list.every_depth);
    EXPECT_FALSE(plots.list.every_pixel);
    plot_list_empty(&plots.list, false);
    EXPECT_EQ(plots.list.count, 0);
    EXPECT_TRUE(plots.list.every_depth) << "emptied once the depths are far";
    EXPECT_FALSE(plots.list.every_pixel) << "a blurred back buffer is not black";
}

TEST(PlotList, PuttingBackTouchesTheListedPixelsAndDepthsAlone) {
    List plots(8);
    for (std::int32_t index : {FIRST, LAST, FIRST}) {
        plots.add(index);
    }
    auto back_32 = std::make_unique<BackBuffer32>();
    auto back_24 = std::make_unique<BackBuffer24>();
    auto depth = std::make_unique<PackedDepth>();
    for (std::int32_t index : {FIRST, LAST, LEFT_ALONE}) {
        back_32->pixels[index] = 0x00112233;
        std::memset(back_24->bytes + 3 * index, 0x44, 3);
    }
    // Each put-back below makes the listed depths far, so they are set near again before the next
    // one; otherwise its depth checks would pass even if it did nothing.
    const auto near_everywhere = [&depth] {
        for (std::int32_t index : {FIRST, LAST, LEFT_ALONE}) {
            depth->key[index] = static_cast<std::uint16_t>(depth_key(100));
        }
    };
    const std::uint16_t far = static_cast<std::uint16_t>(depth_key(DEPTH_FAR));

    near_everywhere();
    clear_listed_32(back_32.get(), depth.get(), &plots.list);
    EXPECT_EQ(back_32->pixels[FIRST], 0u);
    EXPECT_EQ(back_32->pixels[LAST], 0u);
    EXPECT_EQ(back_32->pixels[LEFT_ALONE], 0x00112233u);
    EXPECT_EQ(depth->key[FIRST], far);
    EXPECT_EQ(depth->key[LAST], far);
    EXPECT_EQ(depth->key[LEFT_ALONE], depth_key(100));

    near_everywhere();
    // The list is not filled again for this call or the last one, so a put-back has to leave the
    // entries in place.
    clear_listed_24(back_24.get(), depth.get(), &plots.list);
    for (std::int32_t index : {FIRST, LAST}) {
        for (int byte = 0; byte < 3; ++byte) {
            EXPECT_EQ(back_24->bytes[3 * index + byte], 0);
        }
        EXPECT_EQ(depth->key[index], far);
    }
    // A pixel owns bytes 3 * index to 3 * index + 2, so + 2 is its last byte and + 3 the first of
    // its right neighbour, zero since make_unique.
    EXPECT_EQ(back_24->bytes[3 * LEFT_ALONE + 2], 0x44);
    EXPECT_EQ(back_24->bytes[3 * LEFT_ALONE + 3], 0) << "the next pixel, never lit";
    EXPECT_EQ(depth->key[LEFT_ALONE], depth_key(100));

    near_everywhere();
    reset_listed_depth(depth.get(), &plots.list);
    EXPECT_EQ(depth->key[FIRST], far);
    EXPECT_EQ(depth->key[LAST], far);
    EXPECT_EQ(depth->key[LEFT_ALONE], depth_key(100));
}

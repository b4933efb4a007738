// The marks of the walks' plots: what they promise, and that putting back
// the marked groups touches those and no other.
#include "packed/plot_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Pixels at the first and last interior places, the last of a group (so its
// neighbour in the next group stays), and one left alone far from them.
constexpr std::int32_t FIRST = SCREEN_WIDTH + 1;
constexpr std::int32_t LAST = (SCREEN_HEIGHT - 2) * SCREEN_WIDTH + SCREEN_WIDTH - 2;
// Were PLOT_GROUP 8, this would be column 23, the last of the group of columns 16 to 23, and
// GROUP_END + 1 would open the next group. This needs the start of row 100 to be the start of a
// group too.
constexpr std::int32_t GROUP_END = 100 * SCREEN_WIDTH + 3 * PLOT_GROUP - 1;
constexpr std::int32_t LEFT_ALONE = 200 * SCREEN_WIDTH + 300;

// Buffers and marks in one known state. A put-back changes the buffers and clears the marks, so
// each case builds its own set.
struct Buffers {
    std::unique_ptr<BackBuffer32> back_32 = std::make_unique<BackBuffer32>();
    std::unique_ptr<BackBuffer24> back_24 = std::make_unique<BackBuffer24>();
    std::unique_ptr<PackedDepth> depth = std::make_unique<PackedDepth>();
    std::unique_ptr<PlotMarks> marks = std::make_unique<PlotMarks>();

    // Lit and near at every place above and beside the group's end, all
    // plotted but LEFT_ALONE and GROUP_END + 1.
    Buffers() {
        plot_marks_start(marks.get());
        for (std::int32_t index : {FIRST, LAST, GROUP_END, GROUP_END + 1, LEFT_ALONE}) {
            back_32->pixels[index] = 0x00112233;
            std::memset(back_24->bytes + 3 * index, 0x44, 3);
            depth->key[index] = static_cast<std::uint16_t>(depth_key(100));
        }
        // FIRST comes twice, since walks may plot a pixel again. GROUP_END + 1 and LEFT_ALONE are
        // lit but not marked, so they show whether a put-back strays.
        for (std::int32_t index : {FIRST, LAST, GROUP_END, FIRST}) {
            mark_plot(marks.get(), index);
        }
    }
    // The constructor's places start at depth_key(100), so false for one of them means that its
    // depth was not put back.
    bool far(std::int32_t index) const { return depth->key[index] == depth_key(DEPTH_FAR); }
};

}  // namespace

TEST(PlotMarks, PromiseNothingUntilPutBackOrFilled) {
    Buffers buffers;
    EXPECT_FALSE(buffers.marks->every_depth);
    EXPECT_FALSE(buffers.marks->every_pixel);
    // The promise rests on the marks, not on a look at the buffer: GROUP_END + 1 and LEFT_ALONE
    // are still near here, yet every_depth becomes true. A plot that goes unmarked therefore makes
    // the promise false.
    reset_marked_depth(buffers.depth.get(), buffers.marks.get());
    EXPECT_TRUE(buffers.marks->every_depth);
    EXPECT_FALSE(buffers.marks->every_pixel) << "the back buffer keeps its pixels";
    clear_marked_32(buffers.back_32.get(), buffers.depth.get(), buffers.marks.get());
    EXPECT_TRUE(buffers.marks->every_depth && buffers.marks->every_pixel);
    // Called while both promises stand, so the false has to take every_pixel back, not merely
    // leave it unset.
    plot_marks_cleared(buffers.marks.get(), false);
    EXPECT_TRUE(buffers.marks->every_depth);
    EXPECT_FALSE(buffers.marks->every_pixel) << "a blurred back buffer is not black";
    // ASSERT stops at the first group still marked, instead of reporting each one.
    for (GroupMark mark : buffers.marks->marked) {
        ASSERT_EQ(mark, GroupMark::CLEAR);
    }
}

TEST(PlotMarks, PuttingBackTouchesTheMarkedGroupsAlone) {
    {
        Buffers buffers;
        clear_marked_32(buffers.back_32.get(), buffers.depth.get(), buffers.marks.get());
        for (std::int32_t index : {FIRST, LAST, GROUP_END}) {
            EXPECT_EQ(buffers.back_32->pixels[index], 0u) << index;
            EXPECT_TRUE(buffers.far(index)) << index;
        }
        // GROUP_END + 1 catches a clear that runs one pixel past its group, LEFT_ALONE one that
        // reaches unmarked groups.
        for (std::int32_t index : {GROUP_END + 1, LEFT_ALONE}) {
            EXPECT_EQ(buffers.back_32->pixels[index], 0x00112233u) << index;
            EXPECT_FALSE(buffers.far(index)) << index;
        }
        clear_marked_32(buffers.back_32.get(), buffers.depth.get(), buffers.marks.get());
        EXPECT_EQ(buffers.back_32->pixels[LEFT_ALONE], 0x00112233u) << "the marks were cleared";
    }
    {
        Buffers buffers;
        clear_marked_24(buffers.back_24.get(), buffers.depth.get(), buffers.marks.get());
        for (std::int32_t index : {FIRST, LAST, GROUP_END}) {
            for (int byte = 0; byte < 3; ++byte) {
                EXPECT_EQ(buffers.back_24->bytes[3 * index + byte], 0) << index;
            }
            EXPECT_TRUE(buffers.far(index)) << index;
        }
        // The first byte is the one to check: for GROUP_END + 1 it directly follows the cleared
        // group's last byte, so an overrun of a single byte shows.
        for (std::int32_t index : {GROUP_END + 1, LEFT_ALONE}) {
            EXPECT_EQ(buffers.back_24->bytes[3 * index], 0x44) << index;
            EXPECT_FALSE(buffers.far(index)) << index;
        }
    }
    {
        Buffers buffers;
        reset_marked_depth(buffers.depth.get(), buffers.marks.get());
        EXPECT_TRUE(buffers.far(FIRST) && buffers.far(LAST) && buffers.far(GROUP_END));
        // Fails if either place became far; both must still be near.
        EXPECT_FALSE(buffers.far(GROUP_END + 1) || buffers.far(LEFT_ALONE));
        EXPECT_EQ(buffers.back_32->pixels[FIRST], 0x00112233u) << "the pixels stay";
    }
}

#include "packed/plot_marks.h"

#include <cstring>

#include "packed/lowest_bit.h"

static_assert(PLOT_GROUP * sizeof(std::uint32_t) == 64, "a group is a cache line of the 32-bit back buffer");
static_assert(static_cast<int>(GroupMark::PLOTTED) == 1, "a mark is one bit of its byte");

namespace {

// Eight marks, each 0 or 1, as the eight low bits of a number: the
// multiplication gathers byte i's bit into bit 56 + i.
inline std::uint64_t mark_bits(const GroupMark* eight_marks) {
    std::uint64_t eight;
    std::memcpy(&eight, eight_marks, sizeof eight);
    return (eight * 0x0102040810204080u) >> 56;
}

// Calls put_back(group) for every marked group, in order, and clears the
// marks. The marks are gathered sixty-four to a number first and its bits
// taken in turn, so that whether a group is marked, which is as good as
// random in a frame of scattered particles, is never a branch of its own.
template <typename PutBack>
void for_marked_groups(PlotMarks* marks, PutBack put_back) {
    static_assert(PLOT_GROUPS % 64 == 0, "the marks are gathered sixty-four at a time");
    for (int first = 0; first < PLOT_GROUPS; first += 64) {
        std::uint64_t bits = 0;
        for (int eight = 0; eight < 8; ++eight) {
            bits |= mark_bits(marks->marked + first + 8 * eight) << (8 * eight);
        }
        if (bits == 0) {
            continue;
        }
        std::memset(marks->marked + first, 0, 64 * sizeof marks->marked[0]);
        while (bits != 0) {
            put_back(first + lowest_bit(bits));
            bits &= bits - 1;
        }
    }
}

// A depth key of 0xFFFF in each byte pair is DEPTH_FAR.
static_assert(depth_key(DEPTH_FAR) == 0xFFFF, "DEPTH_FAR's key fills both bytes");

void far_depths(PackedDepth* depth, int group) {
    std::memset(depth->key + group * PLOT_GROUP, 0xFF, PLOT_GROUP * sizeof depth->key[0]);
}

void promise(PlotMarks* marks, bool black) {
    marks->every_depth = true;
    marks->every_pixel = black;
}

}  // namespace

void plot_marks_start(PlotMarks* marks) {
    std::memset(marks->marked, 0, sizeof marks->marked);
    marks->every_depth = false;
    marks->every_pixel = false;
}

void clear_marked_32(BackBuffer32* back, PackedDepth* depth, PlotMarks* marks) {
    for_marked_groups(marks, [back, depth](int group) {
        std::memset(back->pixels + group * PLOT_GROUP, 0, PLOT_GROUP * sizeof back->pixels[0]);
        far_depths(depth, group);
    });
    promise(marks, true);
}

void clear_marked_24(BackBuffer24* back, PackedDepth* depth, PlotMarks* marks) {
    for_marked_groups(marks, [back, depth](int group) {
        std::memset(back->bytes + 3 * group * PLOT_GROUP, 0, 3 * PLOT_GROUP);
        far_depths(depth, group);
    });
    promise(marks, true);
}

void reset_marked_depth(PackedDepth* depth, PlotMarks* marks) {
    for_marked_groups(marks, [depth](int group) { far_depths(depth, group); });
    promise(marks, false);
}

void plot_marks_cleared(PlotMarks* marks, bool black) {
    std::memset(marks->marked, 0, sizeof marks->marked);
    promise(marks, black);
}

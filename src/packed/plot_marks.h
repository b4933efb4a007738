// Where the packed walks plotted, so that a frame can be taken back to
// black, and its depths to DEPTH_FAR, by putting back only those places: a
// frame draws one pixel for each of some thousands of particles, and a fill
// of the whole back buffer and depth buffer writes over a megabyte.
//
// The frame is marked in groups of PLOT_GROUP pixels along a row (a 64-byte
// cache line of the 32-bit back buffer): a group is marked once a walk tried
// to plot any of its pixels since the marks were last cleared (a plot that
// lost the depth test counts all the same: putting back a pixel that was
// never written changes nothing). Marking is one store a plot, and putting
// back goes through the marked groups in the order of memory, whole lines
// at a time. Beside the marks go two promises, which whoever writes the
// buffers otherwise must withdraw: every depth entry nearer than DEPTH_FAR
// lies in a marked group (every_depth), and every pixel of the back buffer
// that is not black does (every_pixel).
#pragma once

#include <cstdint>

#include "packed/packed_depth.h"
#include "raster/buffers.h"

constexpr int PLOT_GROUP = 16;
constexpr int PLOT_GROUPS = SCREEN_PIXELS / PLOT_GROUP;

// A byte, but not a character type, so that the compiler need not fear a
// mark's store changing the buffers the plots read.
enum class GroupMark : std::uint8_t { CLEAR, PLOTTED };

struct PlotMarks {
    GroupMark marked[PLOT_GROUPS];
    bool every_depth;
    bool every_pixel;
};

// index is a pixel's, 0 or more.
inline void mark_plot(PlotMarks* marks, std::int32_t index) {
    marks->marked[static_cast<std::uint32_t>(index) / PLOT_GROUP] = GroupMark::PLOTTED;
}

// No group marked, and neither promise made: a frame drawn before the
// marks were kept is put back whole once, and from then on by its marks.
void plot_marks_start(PlotMarks* marks);

// Every marked group's pixels back to black and its depth entries to
// DEPTH_FAR, the marks cleared: both promises are made again.
void clear_marked_32(BackBuffer32* back, PackedDepth* depth, PlotMarks* marks);
void clear_marked_24(BackBuffer24* back, PackedDepth* depth, PlotMarks* marks);

// Every marked group's depth entries back to DEPTH_FAR, the marks cleared:
// every_depth is made again; every_pixel is withdrawn, as the back buffer
// keeps its pixels (a blurred one).
void reset_marked_depth(PackedDepth* depth, PlotMarks* marks);

// After the whole buffers were filled: no group marked, and both promises
// made, or every_depth alone where the back buffer was not made black.
void plot_marks_cleared(PlotMarks* marks, bool black);

// The software scalers: the 512 x 384 frame enlarged into a screen's pixels.
// Plain functions over plain buffers, with no SDL in them, so that the tests
// and the benchmark call them without a window.
//
// Source: 384 rows of 512 pixels, top to bottom, `pitch` bytes apart; 4 bytes
// a pixel (blue, green, red, zero) or 3 (blue, green, red).
// Screen: rows of pixels, `pitch` bytes apart, in one of the formats of
// ScreenPixelFormat; the scalers work in 32-bit pixels and store each screen
// pixel in the screen's own format, so no conversion follows them.
//
//   nearest   the largest 4:3 area, centred; every screen pixel takes the
//             frame pixel under its centre. At a scale such as 2.8125 frame
//             pixels become blocks of 2 or 3 screen pixels a side.
//   integer   the largest whole factor that fits, centred, black around:
//             every frame pixel is a k x k block.
//   sharp     the 4:3 area of nearest, where every frame pixel covers the
//             same screen area: a screen pixel inside a frame pixel takes
//             its colour, one on the edge between two mixes them by the
//             share of each, so only one row of screen pixels blends. This
//             is what enlarging by the whole factor and then linearly to the
//             4:3 size approaches, in one pass.
// Below one screen pixel per frame pixel (a screen under 512 x 384) integer
// and sharp have nothing to work with and scale as nearest does.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frame_geometry.h"

enum Scaler { SCALER_NEAREST, SCALER_INTEGER, SCALER_SHARP };

// The screen's pixels, each one a whole number in native byte order:
//   XRGB8888  uint32_t 0x00RRGGBB, the byte order of the 32-bit frame itself
//   RGB565    uint16_t rrrrrggggggbbbbb (16-bit screens: VNC, remote desktops)
//   XRGB1555  uint16_t 0rrrrrgggggbbbbb (15-bit screens)
// A 16- or 15-bit pixel keeps the high bits of each channel, as SDL's own
// conversion does.
enum ScreenPixelFormat { SCREEN_XRGB8888, SCREEN_RGB565, SCREEN_XRGB1555, SCREEN_FORMATS };

int screen_format_bytes(ScreenPixelFormat format);

// One frame column (or row) on screen: `pure` screen pixels of its own
// colour from `start`, then, when `blend` is not 0, the screen pixel after
// them, which mixes it with the next column (row) at blend / 256.
struct ScaleSpan {
    int start;
    int pure;
    int blend;
};

// Where and how the frame goes onto a screen of one size, worked out once;
// the rows are the scaler's working memory.
struct ScalePlan {
    Scaler scaler;  // as it is carried out: nearest where integer or sharp cannot be
    int screen_width;
    int screen_height;
    int left;  // the frame's area on screen
    int top;
    int width;
    int height;
    ScaleSpan columns[SCREEN_WIDTH];
    ScaleSpan rows[SCREEN_HEIGHT];
    // Each column's shares of itself and of the next column, in 1/256, once
    // for each byte of a pixel (sharp only).
    std::vector<std::uint16_t> share_of_this;
    std::vector<std::uint16_t> share_of_next;
    // The same shares of themselves, times 128, for eight-pixel lanes that
    // mix by a rounding multiply (platform/scale/scaler_steps.h): for each
    // eight columns, the bytes of columns 0, 1, 4 and 5 of them, then of 2,
    // 3, 6 and 7, as unpacking within 128-bit halves orders them.
    std::vector<std::int16_t> rounding_shares;
    // Eight screen pixels at a time, picked from eight entries of a row from
    // group_base on by group_pick: the form of rows that eight-pixel lanes
    // take (platform/scale/scaler_lanes.h). The row is the frame row, or for
    // sharp the paired row, each column beside its mix with the next
    // (entries 2x and 2x + 1), so that pure and edge pixels come from one
    // row. groups_fit is false where eight screen pixels reach over more
    // than eight entries.
    bool groups_fit;
    std::vector<std::int32_t> group_base;
    std::vector<std::int32_t> group_pick;
    std::vector<std::uint32_t> source_row;  // a 24-bit row widened
    std::vector<std::uint32_t> mixed;       // each column mixed with the next
    std::vector<std::uint32_t> paired;      // each column beside that mix
    std::vector<std::uint32_t> screen_rows[2];
};

// The largest 4:3 area that fits, centred, as SDL's logical size places it
// (its scale in single precision): the area nearest and sharp fill, and the
// one the pointer is mapped through for every scaler.
void scale_area_4_3(int screen_width, int screen_height, int* left, int* top, int* width, int* height);

// True when the screen is too small for even one pixel per frame pixel.
bool scale_plan_make(ScalePlan* plan, Scaler scaler, int screen_width, int screen_height);

// Draws the frame into the plan's area of the screen. With paint_bars the
// rest of the screen becomes black too; without, it is left as it is (a
// window surface keeps its image between frames).
void scale_frame(ScalePlan* plan, const unsigned char* source, int source_bytes_per_pixel, int source_pitch,
                 void* screen, int screen_pitch, bool paint_bars, ScreenPixelFormat format = SCREEN_XRGB8888);

// Sharp on a GPU is two steps: the frame enlarged by a whole factor
// (nearest), then linearly filtered to the area's width x height. The
// largest factor that fits leaves the frame pixels' weights uneven by up to
// 9 % at 1920 x 1080 (their edges ramp over 1.4 screen pixels); the next
// factor up, brought down, by 2.7 %. This is the one of the two whose
// weights, worked out along both axes as the GPU filters, are the most even
// (the smaller on a tie).
int sharp_whole_factor(int width, int height);

// A scaler by the name the ASHFLY_SCALER setting gives it ("nearest",
// "integer", "sharp"); false for any other name.
bool scaler_named(const char* name, Scaler* scaler);

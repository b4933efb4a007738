// A contact sheet: frames shrunk to half size, in rows of up to four, each
// with its number underneath, on a dark grey ground.
#pragma once

#include <vector>

#include "rgb_image.h"

constexpr int SHEET_COLUMNS = 4;
constexpr int SHEET_MARGIN = 8;         // around the sheet and between tiles
constexpr int SHEET_LABEL_HEIGHT = 14;  // strip under each tile for its number
constexpr int SHEET_DIGIT_SCALE = 2;

struct ContactSheet {
    std::vector<RgbImage> tiles;  // half-size frames in order
    std::vector<unsigned> labels;
};

// Adds a frame. Each tile pixel is the brightest (largest red + green + blue)
// of its 2 x 2 block of the frame, so particles one pixel wide stay visible
// and keep their colour.
void sheet_add_frame(ContactSheet* sheet, const RgbImage& frame, unsigned label);

// The sheet as a picture. Tile i is at column i % 4 of row i / 4, its top-left
// corner at (8 + column * (tile width + 8), 8 + row * (tile height + 14 + 8)),
// its label under it. A sheet without tiles is the bare margin.
RgbImage render_sheet(const ContactSheet& sheet);

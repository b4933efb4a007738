// Numbers drawn with a built-in 3 x 5 pixel font, for labelling pictures.
#pragma once

#include "rgb_image.h"
#include "settings/rgb.h"

constexpr int DIGIT_WIDTH = 3;
constexpr int DIGIT_HEIGHT = 5;
constexpr int DIGIT_SPACING = 1;  // blank columns between digits

// Width in font pixels of the number's digits, spacing included.
int number_width(unsigned number);

// Draws the decimal digits of number with their top-left corner at x, y, each
// font pixel as a scale x scale square in colour; what falls outside the
// picture is left out.
void draw_number(RgbImage* image, int x, int y, unsigned number, int scale, Rgb colour);

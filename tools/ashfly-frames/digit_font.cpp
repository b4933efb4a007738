/*
 * Draws decimal numbers into an RgbImage from a small bitmap table. draw_number takes digits off
 * the low end, looks up each glyph and paints its set bits as squares through put_pixel, which
 * drops whatever lies outside the picture.
 */
#include "digit_font.h"

#include <cstdint>

namespace {

// One row per byte, the top row first; bit 2 is the left column.
const std::uint8_t DIGITS[10][DIGIT_HEIGHT] = {
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 3, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
};

// Starts at one so that 0 still counts as a digit and gets drawn.
int digit_count(unsigned number) {
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

void put_pixel(RgbImage* image, int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) {
        return;
    }
    std::uint8_t* pixel = image->rgb.data() + (static_cast<std::size_t>(y) * image->width + x) * 3;
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
}

}  // namespace

// The result is not scaled: 407 gives 3 * 3 + 2 * 1 = 11, which is 22 pixels at scale 2.
int number_width(unsigned number) {
    int digits = digit_count(number);
    return digits * DIGIT_WIDTH + (digits - 1) * DIGIT_SPACING;
}

void draw_number(RgbImage* image, int x, int y, unsigned number, int scale, Rgb colour) {
    int digits = digit_count(number);
    // The remainder yields the last digit first, so places run right to left: in 407 at scale 2,
    // the 7 starts at x + 2 * 4 * 2 = x + 16.
    for (int place = digits - 1; place >= 0; --place) {
        const std::uint8_t* glyph = DIGITS[number % 10];
        number /= 10;
        int left = x + place * (DIGIT_WIDTH + DIGIT_SPACING) * scale;
        for (int row = 0; row < DIGIT_HEIGHT; ++row) {
            for (int column = 0; column < DIGIT_WIDTH; ++column) {
                // The mask runs 4, 2, 1 from left to right, so a row of 6 paints the left and
                // middle columns.
                if (!(glyph[row] & (4 >> column))) {
                    continue;
                }
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        put_pixel(image, left + column * scale + dx, y + row * scale + dy, colour);
                    }
                }
            }
        }
    }
}

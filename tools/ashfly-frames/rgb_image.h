// A picture as the PNG files hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows top to bottom without gaps, each pixel three bytes: red, green, blue.
struct RgbImage {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

RgbImage make_rgb_image(int width, int height);

// A presented frame (512 x 384; blue, green, red and a zero byte per pixel at
// 32 bits per pixel, blue, green, red at 24) turned into red, green, blue.
// True when size does not match the depth.
bool frame_to_rgb(const unsigned char* frame, std::size_t size, int bits_per_pixel, RgbImage* image);

// Frames as a YUV4MPEG2 video stream: a header line, then per frame the line
// "FRAME" and three full-size planes, Y', Cb and Cr (4:4:4, so a particle one
// pixel wide keeps its own colour instead of sharing it with three
// neighbours), progressive, square pixels, at the rate of the frames
// written: the saver shows 60 frames a second, and with --every K one in K
// of them is written, so the header says 60 / K, as the lowest fraction
// (F60:1, F30:1, F60:7), which is how players read the rate.
//
// The colours are ITU-R BT.601 in studio range, as players take a stream
// that says nothing else (the header also says XCOLORRANGE=LIMITED):
//   Y = 0.299 R + 0.587 G + 0.114 B,  Y' = 16 + 219 Y / 255,
//   Cb = 128 + 224 (B - Y) / (1.772 * 255),  Cr = 128 + 224 (R - Y) / (1.402 * 255)
// each rounded to the nearest step. Decoded by the same matrix, every channel
// comes back within 2 of its 255 steps (red and green within 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgb_image.h"

constexpr int Y4M_FRAMES_PER_SECOND = 60;
constexpr int Y4M_MOST_CHANNEL_ERROR = 2;
extern const char Y4M_FRAME_LINE[];  // "FRAME\n"

// The stream's first line, newline included, for one frame written in
// every frames shown.
std::string y4m_header(int width, int height, int every);

// The bytes of one frame after its FRAME line.
inline std::size_t y4m_frame_bytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

struct Ycbcr {
    std::uint8_t y, cb, cr;
};

Ycbcr ycbcr_of(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The picture as the three planes of one frame, Y' then Cb then Cr.
void y4m_planes(const RgbImage& image, std::vector<std::uint8_t>* planes);

// Frames as a lossless animated WebP picture, which browsers show inline:
// every pixel kept exactly, looping for ever. Built only with libwebp.
#pragma once

#include <cstdio>
#include <string>

#include "rgb_image.h"

struct WebPAnimEncoder;

struct WebpAnimation {
    WebPAnimEncoder* encoder;  // null until begin_animation
    int width;
    int height;
};

// True on failure, reason in error.
bool begin_animation(WebpAnimation* animation, int width, int height, std::string* error);

// Adds a frame shown from timestamp_ms on (milliseconds from the start, each
// later than the one before). True on failure, reason in error.
bool add_animation_frame(WebpAnimation* animation, const RgbImage& frame, int timestamp_ms, std::string* error);

// Ends the last frame at end_ms and writes the whole file into stream; the
// bytes written go to bytes. True on failure, reason in error.
bool write_animation(WebpAnimation* animation, int end_ms, std::FILE* stream, unsigned long long* bytes,
                     std::string* error);

// Gives back the encoder and what it holds.
void end_animation(WebpAnimation* animation);

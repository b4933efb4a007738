// PNG files of RGB pictures, through libpng.
#pragma once

#include <cstdio>
#include <string>

#include "rgb_image.h"

// Writes the picture as an 8-bit RGB PNG, whole or not at all (see
// output_files.h). True on failure, with the reason, naming path, in error.
bool write_png_file(const std::string& path, const RgbImage& image, std::string* error);

// Writes the picture as an 8-bit RGB PNG into an open stream. True on
// failure, with why in reason: the failed write's errno in the system's
// words ("No space left on device"), or what stopped the encoder.
bool write_png(std::FILE* stream, const RgbImage& image, std::string* reason);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped). True on failure. For the
// tests and for checking what was written.
bool read_png_file(const std::string& path, RgbImage* image);

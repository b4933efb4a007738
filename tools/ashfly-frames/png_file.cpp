/*
 * Turns an RgbImage into an 8-bit RGB PNG and back through libpng, with true meaning failure
 * throughout. For writing, a table of row pointers into the picture's pixels is built first and
 * then handed to the libpng calls; the version that takes a path puts this between begin_file and
 * commit_file, or discard_file when encoding fails. For reading, the row pointers aim into a newly
 * made picture, so libpng decodes straight into its final place.
 */
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "output_files.h"

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the calls that may jump.
bool write_png_stream(std::FILE* stream, const RgbImage& image, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return true;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return true;
    }
    // An error in any libpng call below comes back to this branch, which frees both structs. png
    // and info are set before setjmp and not changed until they are destroyed, so their values
    // still hold after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return true;
    }
    png_init_io(png, stream);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return false;
}

// The caller owns rows, since a jump out of libpng would skip the destructor of a vector living
// here. image is replaced once the header is accepted, so a file that breaks off later fails with
// image already resized and perhaps partly filled.
bool read_png_stream(std::FILE* stream, RgbImage* image, std::vector<png_bytep>* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return true;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return true;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_init_io(png, stream);
    png_read_info(png, info);
    // Palette, grey and 16-bit files are refused, because the row spacing below counts on three
    // 8-bit channels once alpha is gone.
    bool usable = png_get_bit_depth(png, info) == 8 && (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB ||
                                                        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA);
    if (!usable) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    int width = static_cast<int>(png_get_image_width(png, info));
    int height = static_cast<int>(png_get_image_height(png, info));
    *image = make_rgb_image(width, height);
    rows->resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        (*rows)[y] = image->rgb.data() + static_cast<std::size_t>(y) * width * 3;
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
}

}  // namespace

bool write_png(std::FILE* stream, const RgbImage& image) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // At width 512, row 2 starts at byte 2 * 512 * 3 = 3072. The cast is needed because
        // libpng's row type is not const; writing only reads the pixels.
        rows[y] = const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
    }
    return write_png_stream(stream, image, rows.data());
}

bool write_png_file(const std::string& path, const RgbImage& image, std::string* error) {
    PendingFile file;
    if (begin_file(path, &file, error)) {
        return true;
    }
    if (write_png(file.stream, image)) {
        *error = "cannot write " + path + ": the PNG could not be encoded or stored";
        discard_file(&file);
        return true;
    }
    // Bytes still buffered in the stream can fail as late as this flush and close, so a good
    // encode alone does not mean success.
    return commit_file(&file, error);
}

bool read_png_file(const std::string& path, RgbImage* image) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return true;
    }
    std::vector<png_bytep> rows;
    bool failed = read_png_stream(stream, image, &rows);
    std::fclose(stream);
    return failed;
}

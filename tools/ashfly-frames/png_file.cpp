/*
 * Encodes RGB pictures as PNG through libpng and decodes them again, with true meaning failure
 * throughout. In both directions the outer function owns the row pointers, while an inner one
 * makes every libpng call behind a setjmp. When a libpng call fails, the callbacks leave the cause
 * in a PngSink and jump back to that setjmp, and write_png turns the sink into words.
 * write_png_file puts a PendingFile around this, so the picture takes its final name only at the
 * commit.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "output_files.h"

namespace {

// Where libpng's bytes go, and why they stopped: the system's error number
// of the write that failed, or libpng's own words for a failure of its own.
// libpng's default handlers print their own line ("libpng error: Write
// Error") and lose errno; these keep both for the one line the tool says.
struct PngSink {
    std::FILE* stream;
    int error_number;
    std::string failure;
};

// errno is cleared first because a short fwrite need not set it; EIO then stands in, so
// error_number is never 0 after a failed write. It must be set before png_error, which does not
// return: on_png_error runs inside it and looks at that number.
void write_to_sink(png_structp png, png_bytep data, std::size_t length) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, sink->stream) != length) {
        sink->error_number = errno != 0 ? errno : EIO;
        png_error(png, "write");
    }
}

void flush_sink(png_structp png) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fflush(sink->stream) != 0) {
        sink->error_number = errno != 0 ? errno : EIO;
        png_error(png, "flush");
    }
}

// With a system error already in the sink, the message is only the "write" or "flush" passed by
// the callbacks, so it is dropped. The handler must not return to libpng, hence the jump.
void on_png_error(png_structp png, png_const_charp message) {
    PngSink* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink->error_number == 0) {
        sink->failure = message;
    }
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which would print on standard error; the work goes
// on after a warning.
void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; nothing with a destructor lives between
// the setjmp and the calls that may jump.
bool write_png_stream(PngSink* sink, const RgbImage& image, png_bytep* rows) {
    // A null result leaves both fields of the sink unset, which write_png reports as out of
    // memory.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_png_error, on_png_warning);
    if (png == nullptr) {
        return true;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return true;
    }
    // A failure in any libpng call below comes back here with a nonzero value, so this one branch
    // frees both structs for all of them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return true;
    }
    png_set_write_fn(png, sink, write_to_sink, flush_sink);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return false;
}

// The sink only serves the error handler here: png_init_io below makes the stream itself the
// source, and the cause of a failure is dropped. The caller owns rows, so a jump cannot skip its
// destructor.
bool read_png_stream(std::FILE* stream, RgbImage* image, std::vector<png_bytep>* rows) {
    PngSink quiet = {stream, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &quiet, on_png_error, on_png_warning);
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
    // Palette, grey and 16-bit pictures are refused, not converted, and image is still untouched
    // at this point.
    bool usable = png_get_bit_depth(png, info) == 8 && (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB ||
                                                        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA);
    if (!usable) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Dropping alpha makes each decoded row width * 3 bytes, the spacing of the row pointers
    // below. At a width of 2, an RGBA row would otherwise put 8 bytes where 6 are reserved.
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    int width = static_cast<int>(png_get_image_width(png, info));
    int height = static_cast<int>(png_get_image_height(png, info));
    *image = make_rgb_image(width, height);
    // The row pointers lead into image->rgb, so that vector must not be resized until the reading
    // is over.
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

bool write_png(std::FILE* stream, const RgbImage& image, std::string* reason) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // The cast is there because libpng's row type is not const; writing only reads the pixels.
        rows[y] = const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
    }
    PngSink sink = {stream, 0, ""};
    // A system error number takes precedence over libpng's message, and an empty message means
    // that a struct could not be created.
    if (!write_png_stream(&sink, image, rows.data())) {
        return false;
    }
    *reason = sink.error_number != 0 ? std::strerror(sink.error_number)
              : sink.failure.empty() ? "the PNG could not be encoded (out of memory)"
                                     : "the PNG could not be encoded (libpng: " + sink.failure + ")";
    return true;
}

bool write_png_file(const std::string& path, const RgbImage& image, std::string* error) {
    PendingFile file;
    if (begin_file(path, &file, error)) {
        return true;
    }
    std::string reason;
    if (write_png(file.stream, image, &reason)) {
        *error = "cannot write " + path + ": " + reason;
        discard_file(&file);
        return true;
    }
    // Bytes may still sit in the stream's buffer after write_png succeeds, so a full disk may show
    // only in the commit's flush or close.
    return commit_file(&file, error);
}

// After a failure partway through the decoding, image may already have its new size and only some
// of its rows.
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

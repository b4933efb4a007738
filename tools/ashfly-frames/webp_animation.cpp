/*
 * Collects frames in libwebp's animation encoder and writes the finished file in one go. The calls
 * go in order: begin_animation, add_animation_frame for each picture, write_animation, then
 * end_animation, which is also needed after a failure because the other functions leave the
 * encoder allocated. The encoded file is held whole in memory before its first byte reaches the
 * stream.
 */
#include "webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstring>

namespace {

// Lossless at a low effort: the higher ones cost several times the time for
// a few per cent of the size.
const float LOSSLESS_EFFORT = 25.0f;
const int LOSSLESS_METHOD = 2;

// The text belongs to the encoder, so it is copied into a string here, before end_animation can
// delete it.
std::string encoder_error(WebpAnimation* animation) {
    const char* said = WebPAnimEncoderGetError(animation->encoder);
    return std::string("the WebP encoder failed") + (said && *said ? ": " + std::string(said) : "");
}

}  // namespace

bool begin_animation(WebpAnimation* animation, int width, int height, std::string* error) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        *error = "the WebP library is not the version the tool was built with";
        return true;
    }
    options.anim_params.loop_count = 0;  // for ever
    // Each frame stored as whichever of its whole picture and its change
    // from the frame before is smaller: slower, but what a reader downloads.
    options.minimize_size = 1;
    options.anim_params.bgcolor = 0xff000000;
    animation->width = width;
    animation->height = height;
    animation->encoder = WebPAnimEncoderNew(width, height, &options);
    if (animation->encoder == nullptr) {
        *error = "the WebP encoder could not start (out of memory?)";
        return true;
    }
    return false;
}

bool add_animation_frame(WebpAnimation* animation, const RgbImage& frame, int timestamp_ms, std::string* error) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        *error = "the WebP library is not the version the tool was built with";
        return true;
    }
    config.lossless = 1;
    // In lossless mode quality sets how hard the encoder tries, not how much detail is kept.
    config.quality = LOSSLESS_EFFORT;
    config.method = LOSSLESS_METHOD;
    // Must be set before the import: otherwise the pixels would be converted to YUV, which loses
    // colour.
    picture.use_argb = 1;
    picture.width = frame.width;
    picture.height = frame.height;
    if (!WebPPictureImportRGB(&picture, frame.rgb.data(), frame.width * 3)) {
        *error = "out of memory for a WebP frame";
        return true;
    }
    bool failed = !WebPAnimEncoderAdd(animation->encoder, &picture, timestamp_ms, &config);
    WebPPictureFree(&picture);
    if (failed) {
        *error = encoder_error(animation);
    }
    return failed;
}

bool write_animation(WebpAnimation* animation, int end_ms, std::FILE* stream, unsigned long long* bytes,
                     std::string* error) {
    WebPData data;
    WebPDataInit(&data);
    // A null frame adds no picture and only gives the last one its end. With frames at 0 and 40
    // and end_ms 100, the second is shown for 60 ms.
    if (!WebPAnimEncoderAdd(animation->encoder, nullptr, end_ms, nullptr) ||
        !WebPAnimEncoderAssemble(animation->encoder, &data)) {
        *error = encoder_error(animation);
        return true;
    }
    // Cleared so that a short write does not report an error left by some earlier call; if it is
    // still 0 afterwards, the general message is used.
    errno = 0;
    bool failed = std::fwrite(data.bytes, 1, data.size, stream) != data.size;
    if (failed) {
        *error = errno != 0 ? std::strerror(errno) : "the disk refused the bytes";
    }
    *bytes = data.size;
    WebPDataClear(&data);
    return failed;
}

void end_animation(WebpAnimation* animation) {
    // The null check and the reset below let this run before a successful begin_animation,
    // provided encoder started as null, and more than once.
    if (animation->encoder) {
        WebPAnimEncoderDelete(animation->encoder);
        animation->encoder = nullptr;
    }
}

/*
 * Makes black pictures and fills them from presented frames by reversing the byte order of each
 * pixel. A frame is checked for depth and exact size before a byte is read, so a refused one
 * leaves the picture untouched.
 */
#include "rgb_image.h"

#include "platform/frame_geometry.h"

RgbImage make_rgb_image(int width, int height) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    return image;
}

bool frame_to_rgb(const unsigned char* frame, std::size_t size, int bits_per_pixel, RgbImage* image) {
    // With 512 x 384 = 196608 pixels, 786432 bytes are expected at 32 bits and 589824 at 24.
    if ((bits_per_pixel != 32 && bits_per_pixel != 24) ||
        size != static_cast<std::size_t>(SCREEN_PIXELS) * (bits_per_pixel / 8)) {
        return true;
    }
    if (image->width != SCREEN_WIDTH || image->height != SCREEN_HEIGHT) {
        *image = make_rgb_image(SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    std::size_t step = static_cast<std::size_t>(bits_per_pixel / 8);
    std::uint8_t* out = image->rgb.data();
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(SCREEN_PIXELS); ++pixel) {
        const unsigned char* in = frame + pixel * step;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out += 3;
    }
    return false;
}

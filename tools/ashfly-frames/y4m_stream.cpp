/*
 * Turns RGB pictures into the pieces of a YUV4MPEG2 stream, which it returns without writing them
 * anywhere. y4m_planes passes each pixel through ycbcr_of, which applies one fixed-point matrix
 * row per channel.
 */
#include "y4m_stream.h"

#include <numeric>

const char Y4M_FRAME_LINE[] = "FRAME\n";

namespace {

// The matrix in steps of 1/65536, each row's sum exact, so a grey has Cb and
// Cr of exactly 128.
const std::int32_t Y_ROW[3] = {16829, 33039, 6416};
// Both chroma rows sum to 0, so equal red, green and blue cancel and leave only the offset.
const std::int32_t CB_ROW[3] = {-9714, -19070, 28784};
const std::int32_t CR_ROW[3] = {28784, -24103, -4681};
const std::int32_t HALF = 1 << 15;

// For white, the Y' row gives 255 * 56284 = 14352420; adding 16 << 16 and HALF makes 15433764, and
// the shift leaves 235.
std::uint8_t apply(const std::int32_t* row, std::int32_t offset, std::int32_t red, std::int32_t green,
                   std::int32_t blue) {
    // Never below 0 (the offsets outweigh the negative terms), so the shift
    // rounds to nearest.
    return static_cast<std::uint8_t>((row[0] * red + row[1] * green + row[2] * blue + (offset << 16) + HALF) >> 16);
}

}  // namespace

std::string y4m_header(int width, int height, int every) {
    // With every at 8 the common divisor is 4, giving F15:2. every must be at least 1, as 0 would
    // give F1:0.
    int common = std::gcd(Y4M_FRAMES_PER_SECOND, every);
    return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
           std::to_string(Y4M_FRAMES_PER_SECOND / common) + ":" + std::to_string(every / common) +
           " Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
}

Ycbcr ycbcr_of(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Ycbcr{apply(Y_ROW, 16, red, green, blue), apply(CB_ROW, 128, red, green, blue),
                 apply(CR_ROW, 128, red, green, blue)};
}

void y4m_planes(const RgbImage& image, std::vector<std::uint8_t>* planes) {
    std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // The resize comes before the plane pointers are taken, since it may move the storage.
    planes->resize(pixels * 3);
    std::uint8_t* y = planes->data();
    std::uint8_t* cb = y + pixels;
    std::uint8_t* cr = cb + pixels;
    const std::uint8_t* rgb = image.rgb.data();
    for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
        Ycbcr colour = ycbcr_of(rgb[0], rgb[1], rgb[2]);
        y[i] = colour.y;
        cb[i] = colour.cb;
        cr[i] = colour.cr;
    }
}

// Frames as RGB pictures: the conversion, the PNG files and the contact sheet.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../support/scratch_directory.h"
#include "contact_sheet.h"
#include "digit_font.h"
#include "png_file.h"
#include "rgb_image.h"
#include "y4m_stream.h"

namespace {

// A frame in the presented byte order with three marked pixels in the corners
// that tell left from right and top from bottom: top-left red, top-right
// green, bottom-left blue; the rest a dim colour whose channels all differ.
std::vector<unsigned char> marked_frame(int bits_per_pixel) {
    // A pixel takes 4 bytes at 32 bits and 3 at 24, with blue, green and red first in both. The
    // fourth byte stays 0. A frame is therefore 786432 or 589824 bytes long.
    int step = bits_per_pixel / 8;
    std::vector<unsigned char> frame(512 * 384 * step, 0);
    for (int pixel = 0; pixel < 512 * 384; ++pixel) {
        unsigned char* p = &frame[pixel * step];
        p[0] = 3;  // blue
        p[1] = 2;  // green
        p[2] = 1;  // red
    }
    // Takes the channels in the order they are stored, blue first, so the call with 0, 0, 255
    // makes a red pixel. Row 0 is the top of the picture.
    auto set = [&](int x, int y, unsigned char blue, unsigned char green, unsigned char red) {
        unsigned char* p = &frame[(y * 512 + x) * step];
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    };
    set(0, 0, 0, 0, 255);
    set(511, 0, 0, 255, 0);
    set(0, 383, 255, 0, 0);
    return frame;
}

// Pixels are three bytes each, in rows without padding, so pixel (200, 100) of a picture 512 wide
// starts at byte (100 * 512 + 200) * 3 = 154200. The point must lie inside the picture.
const unsigned char* rgb_at(const RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

void expect_rgb(const RgbImage& image, int x, int y, int red, int green, int blue) {
    const unsigned char* p = rgb_at(image, x, y);
    EXPECT_EQ(p[0], red) << x << "," << y;
    EXPECT_EQ(p[1], green) << x << "," << y;
    EXPECT_EQ(p[2], blue) << x << "," << y;
}

// Counts what a directory holds, hidden files included, so a leftover temporary file is seen
// whatever its name. If the command cannot be run or read, the result is -1, which matches no
// expected count and so fails the test.
int entries(const std::string& directory) {
    std::string command = "ls -A '" + directory + "' | wc -l";
    FILE* pipe = popen(command.c_str(), "r");
    int count = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%d", &count) != 1) {
            count = -1;
        }
        pclose(pipe);
    }
    return count;
}

TEST(FramePictures, BothDepthsGiveTheSameRgbPixelsThroughAPngFile) {
    ScratchDirectory directory{"pictures"};
    // Both rounds write to the same path, so the second one also replaces an existing file, and
    // one entry must remain at the end.
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        std::vector<unsigned char> frame = marked_frame(bits);
        RgbImage image = {};
        ASSERT_FALSE(frame_to_rgb(frame.data(), frame.size(), bits, &image));
        std::string path = directory.path + "/frame.png";
        std::string error;
        ASSERT_FALSE(write_png_file(path, image, &error)) << error;
        RgbImage back = {};
        ASSERT_FALSE(read_png_file(path, &back));
        ASSERT_EQ(back.width, 512);
        ASSERT_EQ(back.height, 384);
        EXPECT_TRUE(back.rgb == image.rgb);
        // Equality with the written picture would not show channels or rows swapped before the
        // writing. The marks do, because their colours are known from the frame itself.
        expect_rgb(back, 0, 0, 255, 0, 0);
        expect_rgb(back, 511, 0, 0, 255, 0);
        expect_rgb(back, 0, 383, 0, 0, 255);
        // The dim pixel is stored as 3, 2, 1 and must read 1, 2, 3, which shows the channels being
        // turned round even where no mark is set.
        expect_rgb(back, 200, 100, 1, 2, 3);
    }
    EXPECT_EQ(entries(directory.path), 1) << "no temporary file stays beside the PNG";
}

TEST(FramePictures, RefusesAFrameOfTheWrongSize) {
    std::vector<unsigned char> frame = marked_frame(32);
    RgbImage image = {};
    // The data is 786432 bytes long where a 24 bit frame needs 589824; the next line is a single
    // byte short. The size has to match exactly, not just be large enough.
    EXPECT_TRUE(frame_to_rgb(frame.data(), frame.size(), 24, &image));
    EXPECT_TRUE(frame_to_rgb(frame.data(), frame.size() - 1, 32, &image));
}

TEST(FramePictures, AnUnwritablePngLeavesNothingBehindAndNamesThePath) {
    ScratchDirectory directory{"pictures"};
    std::string blocker = directory.path + "/plain-file";
    FILE* file = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    RgbImage image = make_rgb_image(4, 4);
    std::string error;
    std::string path = blocker + "/frame.png";  // a file is not a directory
    EXPECT_TRUE(write_png_file(path, image, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The one entry is the plain file made above.
    EXPECT_EQ(entries(directory.path), 1);
}

TEST(ContactSheet, LaysOutHalfSizeTilesInRowsOfFourWithTheirNumbers) {
    ContactSheet sheet;
    std::vector<unsigned char> frame = marked_frame(32);
    RgbImage image = {};
    ASSERT_FALSE(frame_to_rgb(frame.data(), frame.size(), 32, &image));
    // The labels run from 10 to 50. Five frames are one more than a row holds, which forces a
    // second row.
    for (unsigned label = 1; label <= 5; ++label) {
        sheet_add_frame(&sheet, image, label * 10);
    }
    RgbImage picture = render_sheet(sheet);
    // Each tile is 256 x 192 with a label strip of 14 below it and a gap of 8, and the gap also
    // runs along the left and top edges. That makes 8 + 4 * 264 = 1064 wide and 8 + 2 * 214 = 436
    // high.
    ASSERT_EQ(picture.width, 8 + 4 * (256 + 8));
    ASSERT_EQ(picture.height, 8 + 2 * (192 + 14 + 8));

    // The fifth tile starts the second row; its corners keep their marks,
    // each the brightest of its 2 x 2 block.
    int left = 8;
    int top = 8 + 192 + 14 + 8;
    // Each mark is a single pixel of the full frame. Averaging its block would turn 255 among
    // three dim values of 1 into about 64, so the full 255 here proves that the brightest pixel is
    // taken.
    expect_rgb(picture, left, top, 255, 0, 0);
    expect_rgb(picture, left + 255, top, 0, 255, 0);
    expect_rgb(picture, left + 0, top + 191, 0, 0, 255);
    expect_rgb(picture, left + 100, top + 50, 1, 2, 3);
    expect_rgb(picture, left - 1, top, 40, 40, 40);  // the ground between tiles

    // The label strip under the tile holds the number "50" and nothing wider.
    RgbImage expected_label = make_rgb_image(number_width(50) * 2, 10);
    draw_number(&expected_label, 0, 0, 50, 2, Rgb{210, 210, 210});
    int label_top = top + 192 + 2;
    for (int y = 0; y < expected_label.height; ++y) {
        for (int x = 0; x < expected_label.width + 4; ++x) {
            // The width is tested first because the loop runs 4 columns past the expected label,
            // where it has no pixels to read. Those columns must show the ground, 40, which
            // catches a further digit.
            bool lit = x < expected_label.width && rgb_at(expected_label, x, y)[0] == 210;
            EXPECT_EQ(rgb_at(picture, left + x, label_top + y)[0], lit ? 210 : 40) << x << "," << y;
        }
    }
}

TEST(DigitFont, EveryDigitHasItsOwnShape) {
    std::vector<std::vector<unsigned char>> shapes;
    for (unsigned digit = 0; digit <= 9; ++digit) {
        RgbImage image = make_rgb_image(3, 5);
        draw_number(&image, 0, 0, digit, 1, Rgb{255, 255, 255});
        // Each digit is compared with all the smaller ones before it joins the list, so every pair
        // is covered once.
        for (const std::vector<unsigned char>& other : shapes) {
            EXPECT_FALSE(other == image.rgb) << digit;
        }
        shapes.push_back(image.rgb);
    }
    // Digits run left to right: 12 is not 21.
    RgbImage twelve = make_rgb_image(7, 5);
    RgbImage twenty_one = make_rgb_image(7, 5);
    draw_number(&twelve, 0, 0, 12, 1, Rgb{255, 255, 255});
    draw_number(&twenty_one, 0, 0, 21, 1, Rgb{255, 255, 255});
    // Two digits of 3 columns with 1 column between them make 7.
    EXPECT_EQ(number_width(12), 7);
    EXPECT_FALSE(twelve.rgb == twenty_one.rgb);
    RgbImage one = make_rgb_image(3, 5);
    draw_number(&one, 0, 0, 1, 1, Rgb{255, 255, 255});
    for (int y = 0; y < 5; ++y) {
        // Nine bytes are the first 3 pixels of a row, the place of the left digit, so this shows
        // that 12 starts with its 1.
        EXPECT_EQ(0, std::memcmp(rgb_at(twelve, 0, y), rgb_at(one, 0, y), 9)) << y;
    }
}

// BT.601 studio range read back as a player reads it.
void decode_ycbcr(Ycbcr colour, int rgb[3]) {
    // Y' runs over 219 steps from 16, and the colour differences over 224 steps around 128. Red,
    // stored as 81, 90, 240, comes back as about 254.4, -0.5 and -1.0, which gives 254, 0, 0: one
    // step off from the rounding to whole bytes.
    double y = (colour.y - 16) * 255.0 / 219.0;
    double cb = (colour.cb - 128) * 255.0 / 224.0;
    double cr = (colour.cr - 128) * 255.0 / 224.0;
    double values[3] = {y + 1.402 * cr, y - 0.114 * 1.772 / 0.587 * cb - 0.299 * 1.402 / 0.587 * cr, y + 1.772 * cb};
    for (int i = 0; i < 3; ++i) {
        // The clamp comes before the rounding because decoded values can fall slightly outside 0
        // to 255, as they do for red.
        rgb[i] = static_cast<int>(std::lround(std::min(255.0, std::max(0.0, values[i]))));
    }
}

TEST(Y4mStream, EveryColourComesBackWithinTheStatedError) {
    int worst = 0;
    // Goes through all 16777216 colours, so the stated bound is proved and not sampled. The
    // counters are ints because an 8 bit one would wrap to 0 and not reach 256.
    for (int red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
            for (int blue = 0; blue < 256; ++blue) {
                int back[3];
                decode_ycbcr(ycbcr_of(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                      static_cast<std::uint8_t>(blue)),
                             back);
                // Keeps the largest error of a single channel, not a sum over the three, since
                // that is what the bound is about.
                worst = std::max({worst, std::abs(back[0] - red), std::abs(back[1] - green), std::abs(back[2] - blue)});
            }
        }
    }
    EXPECT_LE(worst, Y4M_MOST_CHANNEL_ERROR);
    // Black and white at the ends of the studio range, greys without colour.
    struct Case {
        std::uint8_t red, green, blue, y, cb, cr;
    };
    // Grey 128 gives 16 + 128 * 219 / 255 = 125.9, rounded to 126, with both colour differences at
    // their middle of 128.
    const Case cases[] = {{0, 0, 0, 16, 128, 128},    {255, 255, 255, 235, 128, 128}, {128, 128, 128, 126, 128, 128},
                          {255, 0, 0, 81, 90, 240},   {0, 255, 0, 145, 54, 34},       {0, 0, 255, 41, 240, 110},
                          {255, 255, 0, 210, 16, 146}};
    for (const Case& c : cases) {
        Ycbcr colour = ycbcr_of(c.red, c.green, c.blue);
        // The channels are 8 bit values, which a stream would print as characters without the cast
        // to int.
        EXPECT_EQ(colour.y, c.y) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
        EXPECT_EQ(colour.cb, c.cb) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
        EXPECT_EQ(colour.cr, c.cr) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

// Three whole planes, Y' then Cb then Cr, each in the picture's row order.
TEST(Y4mStream, PlanesHoldEveryPixelInRowOrder) {
    std::vector<unsigned char> frame = marked_frame(32);
    RgbImage image = {};
    ASSERT_FALSE(frame_to_rgb(frame.data(), frame.size(), 32, &image));
    std::vector<std::uint8_t> planes;
    y4m_planes(image, &planes);
    // The colour planes are as large as the Y' plane, so the total is 3 * 512 * 384 = 589824
    // bytes.
    ASSERT_EQ(planes.size(), y4m_frame_bytes(512, 384));
    const std::size_t plane = 512 * 384;
    struct Case {
        int x, y;
        std::uint8_t red, green, blue;
    };
    const Case cases[] = {{0, 0, 255, 0, 0}, {511, 0, 0, 255, 0}, {0, 383, 0, 0, 255}, {200, 100, 1, 2, 3}};
    for (const Case& c : cases) {
        // The values come from ycbcr_of, which the test above checks, so a failure here points to
        // the place of a pixel and not to its colour.
        Ycbcr colour = ycbcr_of(c.red, c.green, c.blue);
        // The same offset serves all three planes. The bottom left pixel is at 383 * 512 = 196096
        // in each, with one or two whole planes added for Cb and Cr.
        std::size_t at = static_cast<std::size_t>(c.y) * 512 + static_cast<std::size_t>(c.x);
        EXPECT_EQ(planes[at], colour.y) << c.x << "," << c.y;
        EXPECT_EQ(planes[plane + at], colour.cb) << c.x << "," << c.y;
        EXPECT_EQ(planes[2 * plane + at], colour.cr) << c.x << "," << c.y;
    }
}

// The header's rate is that of the frames written, one in every K of the 60
// shown a second, as the lowest fraction.
TEST(Y4mStream, HeaderSaysTheRateOfTheFramesWritten) {
    // The rate is 60 / K reduced by the common divisor: for 90 that is 30, which gives 2:3, while
    // 7 shares none and stays 60:7. At 3600 the rate falls below one frame a second, to 1:60, so
    // it has to be kept as a fraction.
    const std::pair<int, const char*> cases[] = {{1, "F60:1"}, {2, "F30:1"}, {3, "F20:1"},   {7, "F60:7"},
                                                 {60, "F1:1"}, {90, "F2:3"}, {3600, "F1:60"}};
    for (const auto& [every, rate] : cases) {
        EXPECT_EQ(y4m_header(512, 384, every),
                  std::string("YUV4MPEG2 W512 H384 ") + rate + " Ip A1:1 C444 XCOLORRANGE=LIMITED\n")
            << "--every " << every;
    }
}

}  // namespace

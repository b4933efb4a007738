/*
 * Builds a labelled sheet of small pictures in two stages. sheet_add_frame shrinks a frame and
 * appends the tile and its label, and render_sheet later sizes one picture for all tiles, paints
 * the ground, copies each tile into its cell and has draw_number write the label. Tiles and labels
 * are parallel lists, so both must grow together. The first tile sets the cell size for the whole
 * sheet, so its frames must all have the same size.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cstring>

#include "digit_font.h"

namespace {

const Rgb SHEET_GROUND = {40, 40, 40};
const Rgb LABEL_COLOUR = {210, 210, 210};

void fill(RgbImage* image, Rgb colour) {
    for (std::size_t i = 0; i < image->rgb.size(); i += 3) {
        image->rgb[i] = colour.red;
        image->rgb[i + 1] = colour.green;
        image->rgb[i + 2] = colour.blue;
    }
}

}  // namespace

void sheet_add_frame(ContactSheet* sheet, const RgbImage& frame, unsigned label) {
    // Halving rounds down, so an odd last column or row is left out: a frame 641 wide gives 320
    // columns, the last reading pixels 638 and 639.
    RgbImage tile = make_rgb_image(frame.width / 2, frame.height / 2);
    for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
            const std::uint8_t* brightest = nullptr;
            // Below any possible sum, so a black block still sets brightest before the copy. On a
            // tie the earlier pixel stays.
            int best = -1;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint8_t* pixel =
                        frame.rgb.data() + (static_cast<std::size_t>(2 * y + dy) * frame.width + 2 * x + dx) * 3;
                    int sum = pixel[0] + pixel[1] + pixel[2];
                    if (sum > best) {
                        best = sum;
                        brightest = pixel;
                    }
                }
            }
            std::memcpy(tile.rgb.data() + (static_cast<std::size_t>(y) * tile.width + x) * 3, brightest, 3);
        }
    }
    sheet->tiles.push_back(tile);
    sheet->labels.push_back(label);
}

RgbImage render_sheet(const ContactSheet& sheet) {
    int count = static_cast<int>(sheet.tiles.size());
    if (count == 0) {
        RgbImage bare = make_rgb_image(2 * SHEET_MARGIN, 2 * SHEET_MARGIN);
        fill(&bare, SHEET_GROUND);
        return bare;
    }
    int tile_width = sheet.tiles[0].width;
    int tile_height = sheet.tiles[0].height;
    int columns = std::min(count, SHEET_COLUMNS);
    // Rounds up, so 5 tiles give (5 + 3) / 4 = 2 rows.
    int rows = (count + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    int cell_width = tile_width + SHEET_MARGIN;
    int cell_height = tile_height + SHEET_LABEL_HEIGHT + SHEET_MARGIN;
    RgbImage image = make_rgb_image(SHEET_MARGIN + columns * cell_width, SHEET_MARGIN + rows * cell_height);
    fill(&image, SHEET_GROUND);
    for (int i = 0; i < count; ++i) {
        const RgbImage& tile = sheet.tiles[i];
        int left = SHEET_MARGIN + (i % SHEET_COLUMNS) * cell_width;
        int top = SHEET_MARGIN + (i / SHEET_COLUMNS) * cell_height;
        for (int y = 0; y < tile.height; ++y) {
            std::memcpy(image.rgb.data() + (static_cast<std::size_t>(top + y) * image.width + left) * 3,
                        tile.rgb.data() + static_cast<std::size_t>(y) * tile.width * 3,
                        static_cast<std::size_t>(tile.width) * 3);
        }
        // Centres the digits in the strip: (14 - 5 * 2) / 2 leaves 2 pixels above them.
        int label_top = top + tile_height + (SHEET_LABEL_HEIGHT - DIGIT_HEIGHT * SHEET_DIGIT_SCALE) / 2;
        draw_number(&image, left, label_top, sheet.labels[i], SHEET_DIGIT_SCALE, LABEL_COLOUR);
    }
    return image;
}

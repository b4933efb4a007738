// The block steps one particle at a time by the float rule: the form of every
// build, and the one the others are held to.
#include <cstdint>

#include "packed/block_steps.h"
#include "particles/float_rule.h"
#include "raster/plot.h"

namespace {

// Supplies the operations that block_steps::turn_and_land_run is written in, under the same names
// as the vector forms. Here a lane is a plain value and a mask is a bool, so an operation added to
// the shared steps is needed here as well.
struct ScalarLanes {
    static constexpr int WIDTH = 1;

    static double constant(double value) { return value; }

    static float load(const float* at) { return *at; }
    static std::int32_t load(const std::int32_t* at) { return *at; }
    static std::uint32_t load(const std::uint32_t* at) { return *at; }
    static void store(float* at, float value) { *at = value; }
    static void store(std::int32_t* at, std::int32_t value) { *at = value; }
    static void store(std::uint32_t* at, std::uint32_t value) { *at = value; }

    // The double arithmetic and the single rounding to float are left to the float rule's helpers;
    // a plain float expression here could differ in the last bit.
    static float sum_of_products(float a, double b, float c, double d) { return sum_of_products_rounded(a, b, c, d); }
    static float difference_of_products(float a, double b, float c, double d) {
        return difference_of_products_rounded(a, b, c, d);
    }
    static float mul_div_add(std::int32_t a, double b, float c, double d) { return mul_div_add_rounded(a, b, c, d); }
    static float add(float a, float b) { return add_rounded(a, b); }
    static std::int32_t nearest_int(float value) { return round_to_int(value); }
    static float to_float(std::int32_t value) { return static_cast<float>(value); }

    static bool above(std::int32_t value, std::int32_t bound) { return value > bound; }
    static bool within(std::int32_t value, std::int32_t low, std::int32_t high) {
        return value >= low && value <= high;
    }
    static bool both(bool a, bool b) { return a && b; }
    static std::int32_t where(bool mask, std::int32_t a, std::int32_t b) { return mask ? a : b; }
    // In unsigned arithmetic: a lane that is not drawn may hold any
    // coordinate, and its index is never used.
    static std::int32_t pixel_index(std::int32_t y, std::int32_t x) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 9) + static_cast<std::uint32_t>(x));
    }
    // Undoes pixel_index for a column inside the screen: row 2, column 5 is index 1029, and 1029 &
    // 511 is 5 again. The mask works because SCREEN_WIDTH is a power of two.
    static std::int32_t column_of(std::int32_t index) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) & (SCREEN_WIDTH - 1));
    }

    // Each of the three low bytes drops by one and stops at 0, without borrowing from its
    // neighbour: 0x00050001 becomes 0x00040000. The top byte comes back as 0.
    static std::uint32_t faded(std::uint32_t colour) {
        std::uint32_t result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t channel = colour >> shift & 0xFFu;
            result |= (channel != 0 ? channel - 1 : 0) << shift;
        }
        return result;
    }
    // Unsigned arithmetic makes the lowest life wrap round, as the vector subtraction does, where
    // a signed overflow would be undefined.
    static std::int32_t aged(std::int32_t life) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(life) - 1u);
    }
    // The single lane is bit 0. A life aged from 1 to 0 reports 1, and one aged from 2 to 1
    // reports 0.
    static unsigned run_out(std::int32_t life) { return life < 1 ? 1u : 0u; }
};

}  // namespace

void turn_and_land_run_portable(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings) {
    block_steps::turn_and_land_run<ScalarLanes>(blocks, count, turn, landings);
}

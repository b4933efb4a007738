#include "particles/sine_cosine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The method and the coefficients are fdlibm's: the angle less the nearest
// multiple n of pi/2 is a remainder of at most pi/4 held as a head and a
// tail, and n mod 4 says which polynomial of the remainder, with which sign,
// is the result.
namespace {

constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
// pi/2 in three 33-bit parts, each with the rest of pi/2 after it: a
// multiple of up to 20 bits of a part is exact in a double.
constexpr double PI_OVER_2_PART1 = 0x1.921fb544p+0;
constexpr double PI_OVER_2_REST1 = 0x1.0b4611a626331p-34;
constexpr double PI_OVER_2_PART2 = 0x1.0b4611a6p-34;
constexpr double PI_OVER_2_REST2 = 0x1.3198a2e037073p-69;
constexpr double PI_OVER_2_PART3 = 0x1.3198a2ep-69;
constexpr double PI_OVER_2_REST3 = 0x1.b839a252049c1p-104;
// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in size to a
// whole number, ties to even, with no library call.
constexpr double ROUNDER = 0x1.8p52;
constexpr double REDUCIBLE = 0x1.921fbp+20;  // just below 2^20 * pi / 2

constexpr double S1 = -0x1.5555555555549p-3;
constexpr double S2 = 0x1.111111110f8a6p-7;
constexpr double S3 = -0x1.a01a019c161d5p-13;
constexpr double S4 = 0x1.71de357b1fe7dp-19;
constexpr double S5 = -0x1.ae5e68a2b9cebp-26;
constexpr double S6 = 0x1.5d93a5acfd57cp-33;

constexpr double C1 = 0x1.555555555554cp-5;
constexpr double C2 = -0x1.6c16c16c15177p-10;
constexpr double C3 = 0x1.a01a019cb1590p-16;
constexpr double C4 = -0x1.27e4f809c52adp-22;
constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;
constexpr double C6 = -0x1.8fae9be8838d4p-37;

struct Remainder {
    int quadrant;  // n mod 4
    double head;
    double tail;
};

int binary_exponent(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF);
}

// Where the remainder has lost more than 16 of its leading bits to
// cancellation, the next part of pi/2 is taken off as well, and the third
// where it has lost more than 49.
Remainder reduce(double angle) {
    const double n = angle * TWO_OVER_PI + ROUNDER - ROUNDER;
    double rest = angle - n * PI_OVER_2_PART1;
    double taken = n * PI_OVER_2_REST1;
    double head = rest - taken;
    const int exponent = binary_exponent(angle);
    if (exponent - binary_exponent(head) > 16) {
        double before = rest;
        taken = n * PI_OVER_2_PART2;
        rest = before - taken;
        taken = n * PI_OVER_2_REST2 - ((before - rest) - taken);
        head = rest - taken;
        if (exponent - binary_exponent(head) > 49) {
            before = rest;
            taken = n * PI_OVER_2_PART3;
            rest = before - taken;
            taken = n * PI_OVER_2_REST3 - ((before - rest) - taken);
            head = rest - taken;
        }
    }
    return {static_cast<int>(static_cast<std::int32_t>(n) & 3), head, (rest - head) - taken};
}

// sin(x + y) for |x + y| <= pi/4, y much smaller than x.
double sine_polynomial(double x, double y) {
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x + y| <= pi/4, y much smaller than x.
double cosine_polynomial(double x, double y) {
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double half_z = 0.5 * z;
    const double one_less = 1.0 - half_z;
    return one_less + (((1.0 - one_less) - half_z) + (z * r - x * y));
}

}  // namespace

double sine(double angle) {
    if (!(std::fabs(angle) < REDUCIBLE)) {
        return std::sin(angle);
    }
    const Remainder r = reduce(angle);
    switch (r.quadrant) {
    case 0:
        return sine_polynomial(r.head, r.tail);
    case 1:
        return cosine_polynomial(r.head, r.tail);
    case 2:
        return -sine_polynomial(r.head, r.tail);
    default:
        return -cosine_polynomial(r.head, r.tail);
    }
}

double cosine(double angle) {
    if (!(std::fabs(angle) < REDUCIBLE)) {
        return std::cos(angle);
    }
    const Remainder r = reduce(angle);
    switch (r.quadrant) {
    case 0:
        return cosine_polynomial(r.head, r.tail);
    case 1:
        return -sine_polynomial(r.head, r.tail);
    case 2:
        return -cosine_polynomial(r.head, r.tail);
    default:
        return sine_polynomial(r.head, r.tail);
    }
}

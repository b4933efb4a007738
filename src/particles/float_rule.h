// The one way the animation computes: geometry is held in 32-bit floats, every
// sum, product, quotient, sine and cosine is carried out in double precision
// (rounding to nearest), and the result is rounded once to a 32-bit float
// when it is stored. The arguments are 32-bit floats or 32-bit integers, which
// a double holds exactly, so each function's double arithmetic starts from
// the stored values themselves.
//
// Two things keep the compiled code to this rule; both live with the build
// flags: no multiply-add is fused (-ffp-contract=off), and g++'s SLP
// vectoriser, which skips float roundings in rotation-shaped code, stays off.
// A test compares the compiled turn with a step-by-step evaluation.
//
// glibc's sinf and cosf differ from the rounded double sine and cosine in the
// last bit for about 1 % of arguments, so they are never used. The double
// sine and cosine are the system's own (particles/sine_cosine.h), the same in
// every build.
#pragma once

#include "particles/sine_cosine.h"

// a + b
inline float add_rounded(double a, double b) {
    return static_cast<float>(a + b);
}

// a * b
inline float mul_rounded(double a, double b) {
    return static_cast<float>(a * b);
}

// a * b + c, one rounding at the end
inline float mul_add_rounded(double a, double b, double c) {
    return static_cast<float>(a * b + c);
}

// a * b + c * d, one rounding at the end
inline float sum_of_products_rounded(double a, double b, double c, double d) {
    return static_cast<float>(a * b + c * d);
}

// a * b - c * d, one rounding at the end
inline float difference_of_products_rounded(double a, double b, double c, double d) {
    return static_cast<float>(a * b - c * d);
}

// a * b / c + d, one rounding at the end (the perspective projection)
inline float mul_div_add_rounded(double a, double b, double c, double d) {
    return static_cast<float>(a * b / c + d);
}

inline float sine_rounded(double angle) {
    return static_cast<float>(sine(angle));
}

inline float cosine_rounded(double angle) {
    return static_cast<float>(cosine(angle));
}

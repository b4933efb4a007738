// Sines and cosines of 32-bit angles, the one way the animation takes them:
// evaluated in double precision and rounded once to a 32-bit float. glibc's
// sinf differs from this in the last bit for about 1 % of arguments, so it is
// never used; the double values are the system's own, the same in every build.
#pragma once

#include "particles/sine_cosine.h"

inline float sine_of(float angle)
{
    return static_cast<float>(sine(static_cast<double>(angle)));
}

inline float cosine_of(float angle)
{
    return static_cast<float>(cosine(static_cast<double>(angle)));
}

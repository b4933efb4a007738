// The lowest bit set in a number that has one, where the compiler offers
// the instruction that finds it.
#pragma once

#include <cstdint>

inline int lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
    return __builtin_ctzll(bits);
#else
    int bit = 0;
    while (!(bits >> bit & 1u)) {
        ++bit;
    }
    return bit;
#endif
}

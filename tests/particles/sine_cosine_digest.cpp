// Prints a digest (64-bit FNV-1a, in hex) of the rounded sine and cosine of
// every angle the animation uses, as this build computes them; with
// --library, of the C library's sin and cos instead. The Windows build's
// digest under Wine must equal the Linux build's --library digest: then
// every sine and cosine of the Windows saver is glibc's, rounded.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "../support/animation_angles.h"
#include "particles/float_rule.h"

namespace {

std::uint64_t digest = 14695981039346656037u;

void take(float value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    for (unsigned char byte : bytes) {
        digest = (digest ^ byte) * 1099511628211u;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool library = argc > 1 && std::strcmp(argv[1], "--library") == 0;
    const std::vector<float> angles = animation_angles();
    for (float angle : angles) {
        const double wide = angle;
        take(library ? static_cast<float>(std::sin(wide)) : sine_rounded(wide));
        take(library ? static_cast<float>(std::cos(wide)) : cosine_rounded(wide));
    }
    std::printf("%zu angles %016llx\n", angles.size(), static_cast<unsigned long long>(digest));
    return 0;
}

#include "random.h"

#include <cstdlib>

// The generator's state is the C library's own; this layer only narrows its
// draws to 15 bits. The top bits are taken, which are the best-mixed ones.
static_assert(RAND_MAX >= RANDOM_MAX, "the C library's generator draws too few bits");

namespace {
constexpr int bits_above_fifteen() {
    int shift = 0;
    for (long long max = RAND_MAX; max > RANDOM_MAX; max >>= 1) {
        ++shift;
    }
    return shift;
}
}  // namespace

void seed_random(unsigned int seed) { std::srand(seed); }

int random_draw() {
    // Only exact when RAND_MAX + 1 is a power of two, as it is in glibc
    // (2^31) and wherever RAND_MAX is 32767 already.
    static_assert(((static_cast<long long>(RAND_MAX) + 1) & RAND_MAX) == 0,
                  "RAND_MAX + 1 must be a power of two for uniform 15-bit draws");
    return std::rand() >> bits_above_fifteen();
}

// The game's random numbers: one process-wide generator, seeded once, whose
// every draw is uniform in 0..32767. The game's formulas divide draws by
// 32767, so they need exactly that range whatever the C library's RAND_MAX.
#pragma once

inline constexpr int RANDOM_MAX = 32767;

void seed_random(unsigned int seed);
int random_draw();

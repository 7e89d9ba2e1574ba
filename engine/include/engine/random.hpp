#pragma once
// The one random generator of the game. Unless seeded, it seeds itself once from the wall clock on first use.

#include <cstdint>

namespace engine {

// A whole number from a to b, both included (the bounds may come in either order).
int64_t random(int64_t a, int64_t b);

// A number in [0, 1).
double random();

// Restarts the sequence: the same seed gives the same numbers.
void seedRandom(uint64_t seed);

} // namespace engine

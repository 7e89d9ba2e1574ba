#include <engine/random.hpp>

#include <engine/clock.hpp>

#include <random>
#include <utility>

namespace engine {

namespace {

struct Generator {
    std::mt19937_64 engine;
    bool seeded = false;
};

Generator& generator()
{
    static Generator g;
    return g;
}

std::mt19937_64& engine64()
{
    Generator& g = generator();
    if (!g.seeded) {
        g.engine.seed(static_cast<uint64_t>(wallClockSeconds()));
        g.seeded = true;
    }
    return g.engine;
}

// An unbiased number in [0, range] (range + 1 values), the same on every standard library.
uint64_t below(uint64_t range)
{
    auto& e = engine64();
    if (range == UINT64_MAX) {
        return e();
    }
    const uint64_t span = range + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x = e();
    while (x >= limit) {
        x = e();
    }
    return x % span;
}

} // namespace

int64_t random(int64_t a, int64_t b)
{
    if (a > b) {
        std::swap(a, b);
    }
    const uint64_t range = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    return static_cast<int64_t>(static_cast<uint64_t>(a) + below(range));
}

double random()
{
    // The top 53 bits make every double in [0, 1) with a 2^-53 step.
    return static_cast<double>(engine64()() >> 11) * 0x1.0p-53;
}

void seedRandom(uint64_t seed)
{
    Generator& g = generator();
    g.engine.seed(seed);
    g.seeded = true;
}

} // namespace engine

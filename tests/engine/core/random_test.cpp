/*
 * Checks that the random source repeats after reseeding and covers its ranges, and that the wall
 * clock can be replaced and put back. Both are state that outlives a single call, so each random
 * test seeds before it draws and the clock test restores the clock before it ends.
 */
#include <engine/clock.hpp>
#include <engine/random.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

TEST(Random, SeedRepeatsTheSequence)
{
    engine::seedRandom(42);
    std::vector<int64_t> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(engine::random(1, 1000000));
    }
    engine::seedRandom(42);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(engine::random(1, 1000000), first[static_cast<size_t>(i)]);
    }
    engine::seedRandom(43);
    std::vector<int64_t> other;
    for (int i = 0; i < 20; ++i) {
        other.push_back(engine::random(1, 1000000));
    }
    EXPECT_NE(first, other);
}

TEST(Random, RangesAreInclusiveAndCovered)
{
    engine::seedRandom(7);
    const struct {
        int64_t a, b;
    } ranges[] = {{1, 6}, {-3, 3}, {5, 5}, {0, 1}, {6, 1}};
    // The reversed pair {6, 1} has to behave as 1..6, so the bounds are sorted before comparing.
    for (const auto& r : ranges) {
        const int64_t lo = std::min(r.a, r.b);
        const int64_t hi = std::max(r.a, r.b);
        std::set<int64_t> seen;
        // With at most seven candidates, 2000 draws make a missed value practically impossible.
        for (int i = 0; i < 2000; ++i) {
            const int64_t v = engine::random(r.a, r.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1)) << r.a << ".." << r.b;
    }
    // The widest range does not overflow.
    const int64_t v = engine::random(INT64_MIN, INT64_MAX);
    (void)v;

    double lowest = 1;
    double highest = 0;
    for (int i = 0; i < 5000; ++i) {
        const double d = engine::random();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
    }
    EXPECT_LT(lowest, 0.01);
    EXPECT_GT(highest, 0.99);
}

TEST(WallClock, InjectableAndResettable)
{
    const int64_t now = engine::wallClockSeconds();
    EXPECT_GT(now, 1700000000);
    int64_t fake = 1000;
    // The lambda holds a reference, so changing fake moves the clock without installing it again.
    // It has to be uninstalled before fake goes out of scope.
    engine::setWallClock([&] { return fake; });
    EXPECT_EQ(engine::wallClockSeconds(), 1000);
    fake += 5;
    EXPECT_EQ(engine::wallClockSeconds(), 1005);
    engine::resetWallClock();
    EXPECT_GE(engine::wallClockSeconds(), now);
}

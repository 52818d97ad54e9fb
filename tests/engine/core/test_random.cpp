/*
 * These tests check the shared random generator: which ends its int and float ranges include, and
 * that a seed fixes the sequence. Each test seeds first, so its draws repeat on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/random.h"

using namespace eng;

TEST(Random, IntegerRangeExcludesItsMaximum) {
    Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::range(5, 5), 5);  // empty range gives min
    EXPECT_EQ(Random::range(5, 1), 5);
    EXPECT_EQ(Random::range(0, 1), 0);
    for (int i = 0; i < 100; ++i) {
        // The span is 2^32 - 1, more than an int can hold.
        int v = Random::range(INT_MIN, INT_MAX);  // the widest span does not overflow
        EXPECT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random::seed(11);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float r = Random::range(1.5f, 2.0f);
        ASSERT_GE(r, 1.5f);
        ASSERT_LE(r, 2.0f);
    }
    // With 200000 draws, about 20 are expected this close to each end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
    EXPECT_EQ(Random::range(3.0f, 3.0f), 3.0f);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        Random::seed(seed);
        std::vector<uint32_t> out;
        for (int i = 0; i < 16; ++i) out.push_back(static_cast<uint32_t>(Random::range(0, 1000)));
        // The raw draw comes last, so it also shows that both runs used up the same amount of
        // state.
        out.push_back(Random::next());
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    Random::seed(42);
    EXPECT_EQ(Random::currentSeed(), 42u);
}

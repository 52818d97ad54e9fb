/*
 * Draws integers and floats from one PCG32 generator held in a function-local static, seeded with
 * 1 until a caller reseeds it. The helpers advance the same sequence, so the order of calls
 * decides the results.
 */
#include "engine/core/random.h"

namespace eng {
namespace {
// PCG32 (O'Neill), small and well distributed.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
    uint64_t seedValue = 0;
    uint32_t next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // Masking with 31 keeps the left shift below 32: at rot 0 it shifts by 0, where a shift by
        // 32 would be undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    void seed(uint64_t s) {
        seedValue = s;
        state = 0;
        // The increment must be odd for the full period; seed 1 gives 3.
        inc = (s << 1u) | 1u;
        next();
        state += 0x853c49e6748fea9bULL ^ s;
        next();
    }
};
Pcg32& gen() {
    static Pcg32 g = [] {
        Pcg32 p;
        p.seed(1);
        return p;
    }();
    return g;
}
}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }
uint64_t Random::currentSeed() { return gen().seedValue; }
uint32_t Random::next() { return gen().next(); }

int Random::range(int min, int max) {
    // Returns before drawing, so an empty range does not advance the sequence.
    if (max <= min) return min;
    // For range(-3, 3) the span is 6; a raw 2147483648 scales to 3 and gives 0.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Lemire's multiply-shift; span fits in 32 bits for any int range.
    uint64_t r = (static_cast<uint64_t>(next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace eng

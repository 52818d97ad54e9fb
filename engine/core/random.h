#pragma once
// The one random generator of the game. Everything random draws from it, so a
// seed plus the same input replays a run exactly. The mapping from raw bits to
// ranges is our own (not the standard library's distributions), so results are
// the same with every compiler.
#include <cstdint>

namespace eng {

class Random {
public:
    static void seed(uint64_t s);
    static uint64_t currentSeed();
    // Integer in [min, max); an empty or inverted range gives min.
    static int range(int min, int max);
    // Float in [min, max], both ends included.
    static float range(float min, float max);
    // Float in [0, 1], both ends included.
    static float value();
    // Raw 32 bits.
    static uint32_t next();
};

}  // namespace eng

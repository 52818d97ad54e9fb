#pragma once
// The arc a thrown missile or a rocket flies: launched so that, under a
// constant vertical acceleration, it would reach the target after
// distance / shot speed seconds, then advanced one physics step at a time.
#include "engine/core/math.h"

namespace game {

struct BallisticFlight {
    float g = -10;           // vertical acceleration
    float time = 0;          // planned flight time
    float dTime = 0;         // flight time elapsed
    eng::Vector3 speed;      // launch velocity
    eng::Vector3 Gravity;    // velocity gained from gravity so far (only y)

    // The flight time for a distance: never below one physics step, so a
    // target at the launch point gives a finite launch velocity.
    static float flightTime(float distance, float shotSpeed, float minTime);
    // Plans the flight from a to b.
    void launch(const eng::Vector3& a, const eng::Vector3& b, float shotSpeed, float minTime);
    // Advances by one step of dt seconds: the displacement to add to the position.
    eng::Vector3 advance(float dt);
};

}  // namespace game

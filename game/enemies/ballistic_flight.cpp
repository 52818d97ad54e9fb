/*
 * Solves for the launch velocity that fits a planned flight time, then integrates it; launch must
 * run before advance, since it resets the elapsed time.
 */
#include "game/enemies/ballistic_flight.h"

#include <algorithm>
#include <cmath>

namespace game {

float BallisticFlight::flightTime(float distance, float shotSpeed, float minTime) {
    float t = shotSpeed > 0 && std::isfinite(distance) ? distance / shotSpeed : minTime;
    // minTime must be above 0, because launch divides by this result.
    return std::max(t, minTime);
}

void BallisticFlight::launch(const eng::Vector3& a, const eng::Vector3& b, float shotSpeed, float minTime) {
    time = flightTime(eng::Vector3::distance(a, b), shotSpeed, minTime);
    // With g = -10, a level target 20 away and shotSpeed 10, time is 2 and the upward speed is 0 -
    // 0.5 * -10 * 2 = 10.
    speed = {(b.x - a.x) / time, (b.y - a.y) / time - 0.5f * g * time, (b.z - a.z) / time};
    Gravity = {};
    dTime = 0;
}

eng::Vector3 BallisticFlight::advance(float dt) {
    dTime += dt;
    Gravity.y = g * dTime;
    return (speed + Gravity) * dt;
}

}  // namespace game

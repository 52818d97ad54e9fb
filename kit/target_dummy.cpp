/*
 * Takes damage through receiveDamage, which counts hits and knocks the dummy down at zero hit
 * points; onFrame stands it up again after the delay.
 */
#include "kit/target_dummy.h"

#include <cmath>

#include "engine/core/time.h"

namespace kit {

void TargetDummy::receiveDamage(const DamageInfo& info) {
    if (!std::isfinite(info.amount)) return;
    ++hits;
    if (info.isExplosion) ++explosionHits;
    lastDamage = info.amount;
    totalDamage += info.amount;
    // Hits on a fallen dummy still count above, but neither take hit points nor restart the delay.
    // The counters take the full amount: 45 against 30 left adds 45 to totalDamage.
    if (down) return;
    hitPoints -= info.amount;
    if (hitPoints <= 0) {
        hitPoints = 0;
        down = true;
        ++knockdowns;
        downTime_ = eng::Time::time();
    }
}

void TargetDummy::resetCounters() {
    hitPoints = maxHitPoints;
    hits = knockdowns = explosionHits = 0;
    totalDamage = lastDamage = 0;
    down = false;
}

void TargetDummy::onFrame() {
    if (down && eng::Time::time() - downTime_ >= resetDelay) {
        down = false;
        hitPoints = maxHitPoints;
    }
}

void TargetDummy::inspect(eng::Inspector& in) {
    in("maxHitPoints", maxHitPoints);
    in("hitPoints", hitPoints);
    in("resetDelay", resetDelay);
    in("hits", hits);
    in("knockdowns", knockdowns);
    in("explosionHits", explosionHits);
    in("totalDamage", totalDamage);
    in("lastDamage", lastDamage);
    in.readOnly("down", down);
}

}  // namespace kit

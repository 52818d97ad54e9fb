/*
 * Pure yes-or-no rules for the autopilot, worked out from the arguments alone with no scene
 * access.
 */
#include "game/battle/bot_choices.h"

#include "game/enemies/drop_item_unit.h"

namespace game::bot {

namespace {
float groundDistance(const eng::Vector3& a, const eng::Vector3& b) {
    return eng::Vector3::distance({a.x, 0, a.z}, {b.x, 0, b.z});
}
}  // namespace

bool worthBlasting(const eng::Vector3& centre, float radius, const eng::Vector3& playerFoot,
                   std::span<const eng::Vector3> enemyFeet) {
    // For radius 5 a player closer than 6 rules the shot out, and enemies count only within 3.5.
    if (groundDistance(playerFoot, centre) < radius + 1) return false;
    const float reach = kBlastReachShare * radius;
    int near = 0;
    for (const eng::Vector3& e : enemyFeet)
        if (groundDistance(e, centre) < reach && ++near >= 2) return true;
    return false;
}

bool PickupNeeds::wants(int pickupType) const {
    return (health && pickupType == dropItemUnit::HEALTH) || (ammo && pickupType == dropItemUnit::AMMO);
}

PickupNeeds pickupNeeds(const Supplies& s, float healBelow) {
    PickupNeeds n;
    n.health = s.hitPoints < healBelow * s.maximumHitPoints;
    // Strictly less: a reserve equal to one clip is enough, and without a gun ammunition is not
    // wanted.
    n.ammo = s.gun && s.reserve < s.clip;
    return n;
}

}  // namespace game::bot

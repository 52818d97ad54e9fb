#pragma once
// The autopilot's errands besides the fight, as plain rules over what it
// knows: whether an explosive is worth a shot, and which pickups it would walk
// for. The autopilot gathers the situation from the scene (what is in view, on
// the walkable mesh) and asks these.
#include <span>

#include "engine/core/math.h"

namespace game::bot {

// Where a blast still hurts well, as a share of its radius.
inline constexpr float kBlastReachShare = 0.7f;

// True when setting off an explosive (its middle `centre`, reach `radius`) is
// worth a shot: two or more enemies stand within kBlastReachShare of its radius
// and the player stands a metre or more beyond it. Distances are measured
// on the ground (feet positions; heights are ignored).
bool worthBlasting(const eng::Vector3& centre, float radius, const eng::Vector3& playerFoot,
                   std::span<const eng::Vector3> enemyFeet);

// What the player has on it, for the pickups it needs.
struct Supplies {
    float hitPoints = 0;
    float maximumHitPoints = 0;
    bool gun = false;  // a weapon that fires rounds in hand (not a knife, not empty-handed)
    int reserve = 0;   // rounds left beyond the magazine
    int clip = 0;      // rounds a full magazine holds
};

struct PickupNeeds {
    bool health = false;
    bool ammo = false;
    bool any() const { return health || ammo; }
    // True for a pickup of dropItemUnit's `type` the player needs.
    bool wants(int pickupType) const;
};

// Health below `healBelow` of its hit points; ammunition when the gun in
// hand has less than one magazine in reserve.
PickupNeeds pickupNeeds(const Supplies& s, float healBelow);

}  // namespace game::bot

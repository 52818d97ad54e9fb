#pragma once
// The layer masks the kit uses by default (layer numbers: engine/physics/layers.h).
#include "engine/physics/layers.h"

namespace kit::layers {

using eng::LayerMask;
namespace L = eng::Layers;

// What the player's bullets stop at: the world, props, enemy hit boxes. Not the
// player, the player's weapons, thrown grenades, NPC body capsules (their hit
// boxes are inside them), triggers or pickups.
inline constexpr int kBulletMask = LayerMask::bit(L::Default) | LayerMask::bit(L::TransparentFX) |
                                   LayerMask::bit(L::Water) | LayerMask::bit(L::Enemy) |
                                   LayerMask::bit(L::Environment) | LayerMask::bit(L::EnemyHead);

// What a blast looks for: everything that may take damage or be pushed.
inline constexpr int kBlastMask = LayerMask::bit(L::Default) | LayerMask::bit(L::TransparentFX) |
                                  LayerMask::bit(L::Enemy) | LayerMask::bit(L::EnemyHead) |
                                  LayerMask::bit(L::Player) | LayerMask::bit(L::Ragdoll) |
                                  LayerMask::bit(L::Environment) | LayerMask::bit(L::Items);

// What stands between a blast and its target (line of sight): solid things,
// not the grenade itself or the weapons.
inline constexpr int kBlastSightMask =
    ~(LayerMask::bit(L::IgnoreRaycast) | LayerMask::bit(L::Gun) | LayerMask::bit(L::Triggers) |
      LayerMask::bit(L::PlayerTrigger) | LayerMask::bit(L::Pickup) | LayerMask::bit(L::Grenade));

// What keeps a crouched player down (ceilings and props, not the player or NPCs' hit boxes).
inline constexpr int kWalkerBlockMask =
    ~(LayerMask::bit(L::IgnoreRaycast) | LayerMask::bit(L::Gun) | LayerMask::bit(L::Player) |
      LayerMask::bit(L::PlayerLean) | LayerMask::bit(L::Enemy) | LayerMask::bit(L::EnemyHead) |
      LayerMask::bit(L::Triggers) | LayerMask::bit(L::PlayerTrigger) | LayerMask::bit(L::Pickup) |
      LayerMask::bit(L::Grenade) | LayerMask::bit(L::Items));

// What an NPC looks through for its target by default.
inline constexpr int kNpcSearchMask = LayerMask::bit(L::Default) | LayerMask::bit(L::Player) |
                                      LayerMask::bit(L::Environment) | LayerMask::bit(L::TransparentFX);

}  // namespace kit::layers

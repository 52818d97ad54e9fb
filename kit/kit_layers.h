#pragma once
// The game's physics layers, the one table of them, and the layer masks the
// kit uses by default. The engine knows its own few layers (eng::Layers);
// nameLayers() gives the rest their names in the engine's registry at
// start-up (content::installKit), so LayerMask::getMask({"Enemy"}) finds them.
#include "engine/physics/layers.h"

namespace kit::layers {

using eng::LayerMask;

inline constexpr int Default = eng::Layers::Default;
inline constexpr int TransparentFX = eng::Layers::TransparentFX;
inline constexpr int IgnoreRaycast = eng::Layers::IgnoreRaycast;
inline constexpr int Water = eng::Layers::Water;
inline constexpr int UI = eng::Layers::UI;
inline constexpr int Gun = 8;  // the weapons in the player's hands and thrown grenades ("Weapon" is accepted too)
inline constexpr int NPCs = 9;
inline constexpr int Ragdoll = 10;
inline constexpr int Player = 11;  // the player's body
inline constexpr int Items = 12;
inline constexpr int Enemy = 13;  // enemy hit boxes, head included: weapons and blasts damage this layer
inline constexpr int Triggers = 14;
inline constexpr int PlayerTrigger = 15;
inline constexpr int Environment = 16;
inline constexpr int EnemyHead = 17;
inline constexpr int Grenade = 18;
inline constexpr int Pickup = 19;
inline constexpr int PlayerLean = 20;  // the player's lean collider

// Names the layers above in the engine's registry (again is harmless).
void nameLayers();

// What the player's bullets stop at: the world, props, enemy hit boxes. Not the
// player, the player's weapons, thrown grenades, NPC body capsules (their hit
// boxes are inside them), triggers or pickups.
inline constexpr int kBulletMask = LayerMask::bit(Default) | LayerMask::bit(TransparentFX) |
                                   LayerMask::bit(Water) | LayerMask::bit(Enemy) |
                                   LayerMask::bit(Environment) | LayerMask::bit(EnemyHead);

// What a blast looks for: everything that may take damage or be pushed.
inline constexpr int kBlastMask = LayerMask::bit(Default) | LayerMask::bit(TransparentFX) |
                                  LayerMask::bit(Enemy) | LayerMask::bit(EnemyHead) | LayerMask::bit(Player) |
                                  LayerMask::bit(Ragdoll) | LayerMask::bit(Environment) | LayerMask::bit(Items);

// What stands between a blast and its target (line of sight): solid things,
// not the grenade itself or the weapons.
inline constexpr int kBlastSightMask =
    ~(LayerMask::bit(IgnoreRaycast) | LayerMask::bit(Gun) | LayerMask::bit(Triggers) |
      LayerMask::bit(PlayerTrigger) | LayerMask::bit(Pickup) | LayerMask::bit(Grenade));

// What keeps a crouched player down (ceilings and props, not the player or NPCs' hit boxes).
inline constexpr int kWalkerBlockMask =
    ~(LayerMask::bit(IgnoreRaycast) | LayerMask::bit(Gun) | LayerMask::bit(Player) | LayerMask::bit(PlayerLean) |
      LayerMask::bit(Enemy) | LayerMask::bit(EnemyHead) | LayerMask::bit(Triggers) |
      LayerMask::bit(PlayerTrigger) | LayerMask::bit(Pickup) | LayerMask::bit(Grenade) | LayerMask::bit(Items));

// What an NPC looks through for its target by default.
inline constexpr int kNpcSearchMask = LayerMask::bit(Default) | LayerMask::bit(Player) |
                                      LayerMask::bit(Environment) | LayerMask::bit(TransparentFX);

}  // namespace kit::layers

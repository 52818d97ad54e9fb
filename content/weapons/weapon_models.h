#pragma once
// Low-poly first-person weapon models made by code. Each model's origin is
// where the hand holds it, its barrel points along +z; sizes are in metres.
#include <memory>

#include "content/weapons/weapon_order.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"

namespace content::weapons {

// The model of a weapon in view, with the hands and forearms holding it (one
// mesh per weapon, shared).
std::shared_ptr<eng::Mesh> weaponMesh(const WeaponDef& w);
// The weapon alone (its silhouette makes the weapon's icon).
std::shared_ptr<eng::Mesh> weaponShape(const WeaponDef& w);
// Where the barrel ends in the model's space (the muzzle flash goes there).
eng::Vector3 muzzlePoint(const WeaponDef& w);
// The thrown grenade and the muzzle flash (a flat star facing -z and +z).
std::shared_ptr<eng::Mesh> grenadeMesh();
std::shared_ptr<eng::Mesh> muzzleFlashMesh();

}  // namespace content::weapons

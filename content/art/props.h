#pragma once
// Scenery and prop meshes, each built around its base centre (y = 0 at the
// bottom) so the scene object sits on the ground where it is placed.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/mesh.h"

namespace content::art {

using MeshOut = std::shared_ptr<eng::Mesh>;

MeshOut blockMesh(const eng::Vector3& size, const eng::Color& c);
// The arena floor: a slab of `size` centred on the origin, its top in square
// tiles of `tile` metres in slightly varying shades.
MeshOut groundMesh(const eng::Vector3& size, const eng::Color& c, float tile, unsigned seed);
MeshOut rampMesh(const eng::Vector3& size, const eng::Color& c);
MeshOut crateMesh(const eng::Vector3& size, const eng::Color& wood);
MeshOut barrelMesh(float diameter, float height, const eng::Color& c);
// The red explosive can: a barrel with a hazard band and a cap.
MeshOut explosiveCanMesh();
// The supply crate the boss breaks open: a crate with a green cross.
MeshOut supplyCrateMesh();
MeshOut sandbagsMesh(const eng::Vector3& size, const eng::Color& c);
MeshOut treeMesh(float crown, float height, const eng::Color& foliage, const eng::Color& trunk);
MeshOut rockMesh(const eng::Vector3& size, const eng::Color& c, unsigned seed);
MeshOut fenceMesh(float length, float height, const eng::Color& c);
MeshOut containerMesh(const eng::Vector3& size, const eng::Color& c);
MeshOut tankMesh(float diameter, float height, const eng::Color& c);
// The post and arm of a light post; its bulb is lampBulbMesh.
MeshOut lampMesh(float height, const eng::Color& pole, const eng::Color& light);
MeshOut lampBulbMesh(float height, const eng::Color& light);
// A building's wall slab of `size` centred on the origin: a darker plinth and
// framed windows on both long faces, panes in `glass`; about a third are
// "lit" in `light` (their own mesh in `lit`, to be drawn unlit at night; null
// when none). Deterministic for a seed.
void buildingWall(const eng::Vector3& size, const eng::Color& c, const eng::Color& glass, const eng::Color& light,
                  unsigned seed, MeshOut& wall, MeshOut& lit);
// A wall slab with a darker base course.
MeshOut wallMesh(const eng::Vector3& size, const eng::Color& c);

// Pickups and small templates.
MeshOut coinMesh();
MeshOut ammoBoxMesh();
MeshOut medkitMesh();
MeshOut gunPickupMesh();
MeshOut buffOrbMesh(const eng::Color& c);
MeshOut missileMesh(const eng::Color& c);  // zombie throw: a lump of rot
MeshOut rocketMesh();
// Flat disc on the ground (blob shadow), facing up.
MeshOut shadowDiscMesh(float radius);

}  // namespace content::art

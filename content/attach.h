#pragma once
// The one place where content code meets the optional engine modules: each
// helper adds the component of its module when that module is built
// (VS_HAVE_ENGINE_GFX, VS_HAVE_ENGINE_PHYSICS, ...) and does nothing
// otherwise, so scenes and templates keep their object trees, names, tags and
// layers in every build.
#include <memory>
#include <string>

#include "content/maps/map_layout.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"

namespace eng {
class SceneObject;
}

namespace content {

// Physics layers by number (the project's layer settings).
namespace layer {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int UI = 5;
inline constexpr int NPCs = 9;
inline constexpr int Player = 11;
inline constexpr int Enemy = 13;  // enemy hit boxes
inline constexpr int PlayerLean = 20;
}  // namespace layer

// Rendering.
void attachMesh(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh, bool castShadows = true);
void attachCamera(eng::SceneObject* o, float fieldOfView, float nearClip, float farClip, int depth);
void attachSun(eng::SceneObject* o, const maps::Sky& sky);
void applySky(const maps::Sky& sky);
void attachBlobShadow(eng::SceneObject* o, float radius);

// Physics.
void attachBox(eng::SceneObject* o, const eng::Vector3& size, const eng::Vector3& center = {}, bool trigger = false);
void attachSphere(eng::SceneObject* o, float radius, const eng::Vector3& center = {}, bool trigger = false);
void attachCapsule(eng::SceneObject* o, float radius, float height, const eng::Vector3& center = {});
void attachMeshCollider(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh);
// A kinematic body (moved by code, collides with dynamic bodies).
void attachKinematicBody(eng::SceneObject* o);
// A dynamic body with gravity switched on or off.
void attachDynamicBody(eng::SceneObject* o, float mass, bool gravity);

// Navigation: marks an object's solid as input of the scene's navigation mesh.
void markNavigationSource(eng::SceneObject* o, std::shared_ptr<eng::Mesh> collisionMesh, bool walkable);
// Builds the active scene's navigation mesh from its sources now (no-op without the module).
void buildSceneNavigation();
void attachNavAgent(eng::SceneObject* o, float radius, float height, float speed);

// Audio.
void attachAudioSource(eng::SceneObject* o, bool spatial);

// Modules present in this build, for the validator's report.
bool haveGraphics();
bool havePhysics();
bool haveNavigation();
bool haveAnimation();
bool haveAudio();
bool haveInterface();

}  // namespace content

namespace content {
namespace anim {
enum class Kind;
}
// The enemy kind's animator (controller with "AniState" states and the clips' events).
void attachAnimator(eng::SceneObject* model, anim::Kind kind);
}  // namespace content

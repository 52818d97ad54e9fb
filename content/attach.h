#pragma once
// The one place where content code meets the engine modules' components: each
// helper adds one component (mesh, collider, body, agent, audio source, canvas,
// animator) with the settings the game's scenes and templates use.
#include <memory>
#include <string>

#include "content/maps/map_layout.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"

namespace eng {
class SceneObject;
}

namespace content {

// ---- Rendering ----
// Which shared material a mesh is drawn with. Colours live in the vertex
// colours; the material sets the lighting (lit or unlit) and groups the draws.
enum class Look {
    Character,  // enemy rigs and weapons
    Prop,       // pickups, cans, crates, missiles
    Glow,       // unlit: lamp bulbs, buff orbs
};
void attachMesh(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh, bool castShadows = true,
                Look look = Look::Prop);
// Map geometry: a static renderer (batched, never moves) with the map's own
// material ("Materials/Map/<mapId>").
// `glow` draws it unlit (lamp bulbs).
void attachMapMesh(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh, const std::string& mapId,
                   bool glow = false);

enum class CameraRole {
    World,   // clears to the sky and draws every layer but the weapons
    Weapon,  // drawn over the world: clears depth only, draws the weapon layer
};
void attachCamera(eng::SceneObject* o, float fieldOfView, float nearClip, float farClip, CameraRole role);
// The directional light of a scene (sun or moon) and the scene's sky, fog and ambient light.
void attachSun(eng::SceneObject* o, const maps::Sky& sky);
void applySky(const maps::Sky& sky);
void attachPointLight(eng::SceneObject* o, const eng::Color& color, float intensity, float range);
void attachBlobShadow(eng::SceneObject* o, float radius);

// ---- Physics ----
void attachBox(eng::SceneObject* o, const eng::Vector3& size, const eng::Vector3& center = {},
               bool trigger = false);
void attachSphere(eng::SceneObject* o, float radius, const eng::Vector3& center = {}, bool trigger = false);
void attachCapsule(eng::SceneObject* o, float radius, float height, const eng::Vector3& center = {});
void attachMeshCollider(eng::SceneObject* o, std::shared_ptr<eng::Mesh> mesh);
// A kinematic body (moved by code, collides with dynamic bodies).
void attachKinematicBody(eng::SceneObject* o);
// A dynamic body with gravity switched on or off.
void attachDynamicBody(eng::SceneObject* o, float mass, bool gravity);
// A ragdoll over the humanoid rig under `root`: a kinematic body on every
// limb bone (its hit box is the body's shape) that follows the animation while
// the enemy lives; switched on, physics takes the bones over. The head rides
// on the chest's body.
void attachRagdoll(eng::SceneObject* root, float mass);

// ---- Navigation ----
// The walking character the scenes' navigation meshes are built for.
namespace nav {
inline constexpr float kAgentRadius = 0.4f;
inline constexpr float kAgentHeight = 1.8f;
inline constexpr float kStepHeight = 0.4f;
}  // namespace nav
// Marks an object's solid as input of the scene's navigation mesh.
void markNavigationSource(eng::SceneObject* o, std::shared_ptr<eng::Mesh> collisionMesh, bool walkable);
// Puts a navigation surface on `holder` that builds the scene's mesh from every
// source as soon as the scene wakes up (after its builder returns). No-op
// without the module.
void buildSceneNavigation(eng::SceneObject* holder);
void attachNavAgent(eng::SceneObject* o, float radius, float height, float speed);

// ---- Audio ----
void attachAudioSource(eng::SceneObject* o, bool spatial);

// ---- Interface ----
// A canvas: over the screen (scaled from the 1280 x 720 reference) or placed in the world.
void attachCanvas(eng::SceneObject* o, bool worldSpace);
// An image over a rectangle of `size` canvas units, with a code-made sprite by short name ("circle").
void attachImage(eng::SceneObject* o, const eng::Vector2& size, const std::string& sprite,
                 const eng::Color& color);
// A centred label that may run past its rectangle.
void attachText(eng::SceneObject* o, const eng::Vector2& size, int fontSize, const eng::Color& color,
                const std::string& text);

// Lets blob shadows find the floor under a body by a ray cast on the Default
// layer (map geometry and props; hit boxes and bodies are on other layers).
void installGroundProbe();

}  // namespace content

namespace content {
namespace anim {
enum class Kind;
}
// The enemy kind's animator (controller with "AniState" states and the clips' events).
void attachAnimator(eng::SceneObject* model, anim::Kind kind);
}  // namespace content

#pragma once
// Scene queries and world settings of the running engine's physics world.
//
//   if (auto hit = eng::Physics::raycast(eye, dir, 20.0f, eng::LayerMask::getMask({"Default", "Enemy"})))
//       hit->collider->...
//
// Queries see every transform change made so far (moved objects are brought
// up to date first) and skip trigger colliders unless asked. Distances are
// clamped to Physics::kMaxDistance; a zero direction finds nothing.
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/layers.h"

namespace eng {

class Collider;
class Rigidbody;
class SceneObject;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Vector3 point;       // where the ray (or the swept sphere) touched
    Vector3 normal;      // surface normal there, facing the query
    float distance = 0;  // along the direction from the origin
    Collider* collider = nullptr;
    SceneObject* sceneObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;      // the collider's body, if any
};

class Physics {
  public:
    static constexpr int kAllLayers = -1;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << Layers::IgnoreRaycast);
    static constexpr float kMaxDistance = 10000.0f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = kInfinity,
                                             int layerMask = kDefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
    // A raycast whose answer the caller finds it does not need: the world is
    // brought up to date along the ray just as `raycast` with these arguments
    // would (moved transforms, the held bodies near it), so later queries and
    // steps meet the same world whether or not the answer was asked for; no hit
    // is looked for. `what` names the query it stands in for ("raycast",
    // "raycastAll"), which is the name a warning about a bad ray gives.
    static void skipRaycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                            int layerMask = kDefaultRaycastLayers, const char* what = "raycast");
    // Whether a raycast (or skipRaycast) with these arguments would change the
    // world: moved transforms to bring in, or held bodies near the ray to
    // place. When it would not, leaving the ray out altogether is the same.
    static bool rayChangesWorld(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                int layerMask = kDefaultRaycastLayers);
    // Every collider on the ray (one hit each, the nearest), nearest first.
    static std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
    // The first hit between two points.
    static std::optional<RaycastHit> linecast(const Vector3& start, const Vector3& end,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere swept along the ray; the distance is how far its centre travelled.
    // Colliders the sphere already overlaps at the start are not reported.
    static std::optional<RaycastHit> sphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance = kInfinity,
                                                int layerMask = kDefaultRaycastLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere cast whose answer the caller knows it does not need: the world
    // is brought up to date along the sweep just as `sphereCast` with these
    // arguments would; no hit is looked for.
    static void skipSphereCast(const Vector3& origin, float radius, const Vector3& direction,
                               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
    // Colliders touching or inside the sphere, each once.
    static std::vector<Collider*> overlapSphere(const Vector3& center, float radius,
                                                int layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);

    // Layer collision matrix: whether bodies on the two layers pass through
    // each other (contacts and triggers alike). Queries are not affected.
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    // The same for one pair of colliders.
    static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);

    static Vector3 gravity();
    static void setGravity(const Vector3& g);
    // Brings the world up to date with moved transforms (queries do this themselves).
    static void syncTransforms();
};

}  // namespace eng

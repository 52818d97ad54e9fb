#pragma once
// The Bullet side of the physics world. Only the physics module's .cpp files
// include this header.
//
// Every enabled collider has a ColliderRec and every enabled rigid body a
// BodyRec. A collider is either a child of its body's compound shape (solid
// colliders under a Rigidbody) or has a collision object of its own: static
// colliders, triggers and meshes (which follow their object every sync) and
// character capsules. The world observes the transforms its records follow:
// a change queues that transform, and the records are brought up to date
// lazily, before each step and each query, by going over the queued ones only
// (static scenery that never moves costs nothing).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/ball_columns.h"
#include "engine/physics/internal/convex_cast_memo.h"
#include "engine/physics/internal/slot_set.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace eng {
class CharacterBody;
}

namespace eng::detail {

inline btVector3 toBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(const Vector3& p, const Quaternion& q) {
    return btTransform(toBt(q), toBt(p));
}

struct BodyRec;
struct ColliderRec;
class WorldImpl;

// The records that follow one scene object's transform, queued when it changes.
struct TransformWatch {
    Transform* transform = nullptr;
    std::vector<ColliderRec*> colliders;
    BodyRec* body = nullptr;
    bool queued = false;
};

// What a Bullet collision object's user pointer points at.
struct Proxy {
    enum class Kind { Collider, Body };
    explicit Proxy(Kind k) : kind(k) {}
    Kind kind;
};

// Collision tree of one mesh, shared by all colliders using it.
struct MeshShapeData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// Something a character capsule ran into during a move.
struct Touch {
    Ref<Collider> other;
    Vector3 point;
    Vector3 normal;  // out of the other collider
};

// What the sync reads of every changed record comes first, so a visit
// touches few cache lines.
struct alignas(64) ColliderRec : Proxy {
    ColliderRec() : Proxy(Kind::Collider) {}
    size_t index = 0;  // in WorldImpl::colliders_
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // its object's
    BodyRec* body = nullptr;  // the body it belongs to (member or follower)
    std::unique_ptr<btCollisionObject> object;  // own object (not a member)
    // Its object's parent as the last sync saw it, and Transform::scaleStamp
    // then (no object has changed parent while that stands; 0: never seen).
    const SceneObject* parent = nullptr;
    uint64_t parentSeen = 0;
    uint64_t scaleSeen = 0;  // Transform::scaleStamp when its scale last matched cachedScale (0: never)
    bool member = false;     // a child of the body's compound shape
    bool inWorld = false;
    bool character = false;
    Matrix4 cachedWorld;  // its object's world matrix as the last sync saw it
    Vector3 cachedScale{1, 1, 1};
    WorldImpl* world = nullptr;
    Ref<Collider> ref;
    int childIndex = -1;
    std::unique_ptr<btCollisionShape> shape;  // null: nothing usable (bad mesh)
    std::shared_ptr<MeshShapeData> mesh;
    btTransform localInBody = btTransform::getIdentity();
    float volume = 0;
    // Character capsules: what the moves since the last dispatch touched.
    bool moved = false;
    std::vector<Touch> touches;
    std::vector<Touch> lastTouches;
    bool listedTrigger = false;  // in WorldImpl::triggers_, at triggerSlot
    size_t triggerSlot = 0;
    uint64_t serial = 0;  // registration order: orders the two sides of a pair the same way every run
    TransformWatch* watch = nullptr;
};

struct JointRec;

struct alignas(64) BodyRec : Proxy {
    BodyRec() : Proxy(Kind::Body) {}
    // Set while a sync collects the bodies it has to visit.
    bool syncRebuild = false;       // a member's scale changed
    bool syncMembersMoved = false;  // a member moved relative to the body
    bool inWorld = false;
    // A kinematic body whose object moved while nothing that could meet it
    // looked or stepped near it: Bullet still holds the pose it had (see
    // WorldImpl::settleNear and settleForStep).
    bool deferred = false;
    bool heldThroughStep = false;  // deferred since before the last step
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    bool kinematicInWorld = false;
    Rigidbody* rb = nullptr;
    const Transform* transform = nullptr;  // its object's
    size_t index = 0;  // in WorldImpl::bodies_
    size_t deferredSlot = 0;
    float reach = 0;  // from its object's origin to the far side of its bounds
    float heldRadius = 0;
    std::vector<ColliderRec*> members;  // compound children, in child order
    Matrix4 cachedWorld;
    btVector3 heldCenter{0, 0, 0};  // the bounds Bullet holds, as a ball (with heldRadius)
    WorldImpl* world = nullptr;
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRec*> followers;  // triggers and meshes of this body
    Vector3 com;                          // centre of mass in the object's unscaled local frame
    Vector3 movePosition;
    Quaternion moveRotation;
    Vector3 preStepVelocity;
    std::vector<JointRec*> joints;
    TransformWatch* watch = nullptr;
    // What Bullet's kinematic velocity pass last read (the body's
    // interpolation and world transforms, the step) and made (its velocities).
    struct KinematicPass {
        btTransform from, to;
        btVector3 linear, angular;
        btScalar dt = 0;
    } lastKinematicPass;
};

struct JointRec {
    enum class Type { ConeTwist, Hinge };
    int id = 0;
    Type type = Type::ConeTwist;
    Ref<Rigidbody> a, b;
    btTransform frameInObjA, frameInObjB;                        // joint frame relative to each object's pose
    float swing = 30, twist = 20, minAngle = 0, maxAngle = 130;  // degrees
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRec* recA = nullptr;
    BodyRec* recB = nullptr;
};

// Hits of a capsule sweep used by CharacterBody.
struct SweepHit {
    float distance = 0;
    Vector3 point;
    Vector3 normal;
    Collider* collider = nullptr;
};

class WorldImpl final : public TransformObserver {
  public:
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Registration (components call these from onEnable/onDisable and setters).
    void registerCollider(Collider* c);
    void unregisterCollider(Collider* c);
    void colliderShapeChanged(Collider* c);
    void colliderMaterialChanged(Collider* c);
    void reregisterCollider(Collider* c);
    void registerBody(Rigidbody* rb);
    void unregisterBody(Rigidbody* rb);
    void bodySettingsChanged(Rigidbody* rb);
    void bodyKinematicChanged(Rigidbody* rb);
    void setCollisionGroup(Collider* c, int group);
    void setCollisionGroup(Rigidbody* rb, int group);
    int collisionGroup(const Collider* c) const { return c->collisionGroup_; }
    int newCollisionGroup() { return ++lastGroup_; }

    // Joints (ragdolls). The joint frame is given in world space at the current pose.
    int addJoint(Rigidbody& a, Rigidbody& b, const Vector3& pivot, const Quaternion& frame,
                 JointRec::Type type, float swing, float twist, float minAngle, float maxAngle);
    void removeJoint(int id);

    void step(float dt);
    void syncTransforms();
    // Kinematic bodies that only followed their objects are placed in Bullet
    // when something could meet them: a query along the segment a-b (a point
    // for an overlap) grown by `radius` whose mask has one of their layers,
    // a step with a moving body or a trigger near them, or a read of the body.
    void settleNear(const Vector3& a, const Vector3& b, float radius, unsigned mask);
    // Whether settleNear with these arguments would place a body (each one
    // into `found` when given; none is placed here).
    bool heldNear(const Vector3& a, const Vector3& b, float radius, unsigned mask, std::vector<BodyRec*>* found);
    void settle(BodyRec& b);
    size_t deferredBodies() const { return deferred_.size(); }

    // Queries.
    std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& dir, float maxDistance, int mask,
                                      QueryTriggers triggers);
    void skipRaycast(const Vector3& origin, const Vector3& dir, float maxDistance, int mask, const char* what);
    bool rayChangesWorld(const Vector3& origin, const Vector3& dir, float maxDistance, int mask);
    bool readyRay(const char* what, const Vector3& origin, const Vector3& dir, float& maxDistance, int mask,
                  Vector3& unit);
    std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, int mask,
                                       QueryTriggers triggers);
    std::optional<RaycastHit> sphereCast(const Vector3& origin, float radius, const Vector3& dir,
                                         float maxDistance, int mask, QueryTriggers triggers);
    void skipSphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, int mask);
    // A sphere sweep's checks and what it does to the world before it looks:
    // nothing to look for, a ray's query to ask instead (no radius), or a walk.
    enum class SweepStart { None, Ray, Walk };
    SweepStart readySweep(const Vector3& origin, float radius, const Vector3& dir, float& maxDistance, int mask,
                          Vector3& unit);
    std::vector<Collider*> overlapSphere(const Vector3& center, float radius, int mask,
                                         QueryTriggers triggers);

    // Character support: a capsule sweep and the push out of overlaps, both
    // seen by the character `self` (its own hierarchy, triggers and ignored
    // layers and pairs are skipped).
    // `ground`, when given, receives the nearest hit whose normal has a y of
    // at least `minGroundY` (that may be farther than the nearest hit).
    std::optional<SweepHit> sweepCharacter(const CharacterBody& self, const Vector3& from, const Vector3& to,
                                           float minGroundY = 2.0f,
                                           std::optional<SweepHit>* ground = nullptr);
    // The normal of the first surface a short ray down from `origin` meets.
    std::optional<Vector3> probeSurface(const CharacterBody& self, const Vector3& origin, float length);
    Vector3 depenetrateCharacter(const CharacterBody& self, const Vector3& center);
    void placeCharacter(CharacterBody& self);
    void noteTouch(CharacterBody& self, const SweepHit& hit);

    // Settings.
    void ignoreLayerCollision(int a, int b, bool ignore);
    bool layersIgnored(int a, int b) const {
        if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
        return (layerIgnore_[static_cast<size_t>(a)] >> b & 1u) != 0;
    }
    void ignoreCollision(Collider& a, Collider& b, bool ignore);
    bool pairIgnored(const Collider* a, const Collider* b) const;
    Vector3 gravity() const { return gravity_; }
    void setGravity(const Vector3& g);

    size_t colliderCount() const { return colliders_.size(); }
    // Transforms changed since the last sync (what the next one will visit).
    size_t queuedTransforms() const { return dirty_.size(); }
    size_t bodyCount() const { return bodies_.size(); }

    // Used by the components.
    Bounds bounds(const ColliderRec& r);
    Vector3 bodyVelocity(const BodyRec& b) const;
    void applyForce(BodyRec& b, const Vector3& force, const Vector3* at, ForceMode mode);
    void applyTorque(BodyRec& b, const Vector3& torque, ForceMode mode);
    void teleportBody(BodyRec& b);

    // Used by the Bullet callbacks.
    Collider* resolve(const btCollisionObject* o, int childIndex) const;
    int layerOf(const Proxy* p) const;
    bool broadphaseAccepts(const btCollisionObject* a, const btCollisionObject* b) const;
    bool narrowphaseAccepts(const btCollisionObject* a, const btCollisionObject* b) const;

    btDiscreteDynamicsWorld& dynamics() { return *world_; }

  private:
    struct PairKey {
        const Collider* a;
        const Collider* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairKeyHash {
        size_t operator()(const PairKey& k) const {
            return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
        }
    };
    struct PairState {
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        uint64_t seq = 0;  // creation order, for a repeatable order of exits
        uint64_t round = 0;  // the last step whose contacts held it
        // Neither side had receivers at this SceneObject::structureStamp with these bodies.
        bool quiet = false;
        uint64_t quietStamp = 0;
        const Rigidbody* quietBodyA = nullptr;
        const Rigidbody* quietBodyB = nullptr;
        bool trigger = false;
        bool announced = false;  // enter delivered
        bool removed = false;    // one side left the world
        Vector3 point;
        Vector3 normal;  // out of b towards a
        Vector3 velocityA, velocityB;
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        std::shared_ptr<PairState> pair;
    };
    struct Contact {
        Collider* a;
        Collider* b;
        bool trigger;
        Vector3 pointSum;
        Vector3 normalSum;
        int count;
    };

    // Records.
    ColliderRec* recOf(const Collider* c) const;
    BodyRec* nearestBody(const Collider* c) const;
    void attach(ColliderRec& r, BodyRec* body);
    void detach(ColliderRec& r);
    void buildShape(ColliderRec& r, const Vector3& scale);
    std::shared_ptr<MeshShapeData> meshShape(const MeshPtr& mesh);
    btTransform colliderPose(const ColliderRec& r) const;
    void addStandalone(ColliderRec& r);
    void removeStandalone(ColliderRec& r);
    // Wakes the moving bodies in contact with `o` (it moves or goes away).
    void wakeTouching(const btCollisionObject* o);
    void wakeTouching(std::vector<const btCollisionObject*>& objects);  // sorts them
    void rebuildBody(BodyRec& b);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void applyBodySettings(BodyRec& b);
    btTransform bodyFrame(const BodyRec& b) const;
    void writeBack(BodyRec& b);
    void deferBody(BodyRec& b, const Matrix4& world);
    void undefer(BodyRec& b);
    void noteHeldBounds(BodyRec& b);
    void settleForStep();
    void settleList(std::vector<BodyRec*>& list);
    void wakeMovedSolids();
    unsigned membersLayers(const BodyRec& b) const;
    void reattachSubtree(SceneObject* root);

    // Joints.
    void createConstraint(JointRec& j);
    void destroyConstraint(JointRec& j);
    void updateJointFrames(JointRec& j);
    void jointsOnBodyAdded(BodyRec& b);

    // Events.
    void collectContacts(std::vector<Contact>& out);
    void updatePairs(const std::vector<Contact>& contacts);
    void dispatch();
    void deliver(const Event& e);
    // Whether `self`'s side has receivers of the pair's sort.
    bool deliverTo(Collider* self, Collider* other, const Ref<Rigidbody>& selfBody, const PairState& p,
                   bool selfIsA, EventKind kind);
    void endPairsOf(const Collider* c);
    static void sortBySeq(std::vector<Event>& events);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    // The character sweeps' answers against primitives, by their inputs.
    ConvexCastMemo castMemo_;

    // Transform watches.
    void transformChanged(Transform& t, void* data) override;
    TransformWatch& watch(Transform& t);
    void unwatch(TransformWatch* w);
    static Matrix4& cachedWorld(ColliderRec& r) { return r.cachedWorld; }

    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<ColliderRec*> triggers_;    // trigger objects in the world, in no order
    std::vector<ColliderRec*> characters_;  // character capsules' records
    std::unordered_map<const Transform*, std::unique_ptr<TransformWatch>> watches_;
    std::vector<TransformWatch*> dirty_;  // changed since the last sync, each once
    // The slots of the changed records.
    SlotSet syncColliders_, syncBodies_;
    std::vector<BodyRec*> deferred_;  // kinematic bodies Bullet holds at an old pose
    // Beside each, slot for slot: where its object is now and how far it
    // reaches from there, the ball of the bounds Bullet holds, and a ball
    // around both with its layers as bits (a query's first look).
    BallColumns deferredOrigins_, deferredHelds_, deferredLooks_;
    uint64_t deferredLayerStamp_ = 0;  // SceneObject::layerStamp when their layers were read
    unsigned deferredLayers_ = 0;  // their layers (a query on none of them places nothing)
    std::vector<BodyRec*> settleScratch_;
    BallColumns nearScratch_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::map<int, std::unique_ptr<JointRec>> joints_;  // ordered: constraints are added in a fixed order
    int nextJoint_ = 1;
    int lastGroup_ = 0;
    std::unordered_map<const Mesh*, std::weak_ptr<MeshShapeData>> meshCache_;

    std::vector<const btCollisionObject*> movedSolids_;  // static and kinematic objects moved by this sync
    std::array<uint32_t, kLayerCount> layerIgnore_{};
    std::unordered_set<PairKey, PairKeyHash> ignoredPairs_;
    std::unordered_map<const Collider*, int> ignoredColliders_;  // how many ignored pairs each is in
    Vector3 gravity_{0, -9.81f, 0};
    float stepDt_ = 0.02f;
    float lastStepDt_ = 0;  // of the last stepSimulation

    std::unordered_map<PairKey, std::shared_ptr<PairState>, PairKeyHash> pairs_;
    uint64_t pairRound_ = 0;
    // Kept between steps for their room.
    std::unordered_map<PairKey, size_t, PairKeyHash> contactIndex_;
    std::vector<Contact> contactScratch_;
    std::vector<Event> exitScratch_, enterScratch_;
    std::vector<std::pair<int, BodyRec*>> movingScratch_;
    std::vector<Event> pendingExits_;
    uint64_t nextSerial_ = 1;
    uint64_t nextPairSeq_ = 1;
    bool dispatching_ = false;
};

}  // namespace eng::detail

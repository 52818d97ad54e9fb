#include "engine/physics/internal/world_impl.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_body.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace eng::detail {
namespace {

constexpr float kMinExtent = 1e-4f;
constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.15f;
// How far ahead (in own half sizes) a moving object's broadphase box reaches.
constexpr float kTreePrediction = 1.0f;

// Game-engine style drag (v /= 1 + drag * dt each step) as Bullet damping
// (v *= (1 - damping)^dt).
float dampingFor(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    return mathf::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameMatrix(const Matrix4& a, const Matrix4& b) {
    return sameBytes(a.m, b.m);
}

float absMax(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

int depthOf(const SceneObject* o) {
    int d = 0;
    for (const SceneObject* p = o->parent(); p; p = p->parent()) ++d;
    return d;
}

btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Pair filtering that never changes while both objects stay in the world.
struct Filter : btOverlapFilterCallback {
    explicit Filter(const WorldImpl& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.broadphaseAccepts(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                       static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const WorldImpl& world;
};

// Filtering that may change from step to step (layers, groups, ignored pairs).
class Dispatcher : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* c, WorldImpl& w) : btCollisionDispatcher(c), world(w) {
        setNearCallback(&Dispatcher::nearCallback);
    }
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(d);
        auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!self.world.narrowphaseAccepts(a, b)) {
            // Forget contacts made before the pair was switched off.
            if (pair.m_algorithm) {
                btManifoldArray manifolds;
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }
    WorldImpl& world;
};

// Whether Bullet's kinematic velocity pass over `body` would leave it as it
// is: it reads the same transforms and step as last time (so it makes the same
// velocities), the body holds those velocities, and its interpolation
// transform is already the world transform the pass copies into it.
bool passRepeats(const btRigidBody& body, const BodyRec::KinematicPass& last, btScalar dt) {
    const btTransform& from = body.getInterpolationWorldTransform();
    return dt == last.dt && dt != 0 && sameBytes(from, last.from) &&
           sameBytes(body.getWorldTransform(), last.to) && sameBytes(from, last.to) &&
           sameBytes(body.getLinearVelocity(), last.linear) &&
           sameBytes(body.getAngularVelocity(), last.angular) &&
           sameBytes(body.getInterpolationLinearVelocity(), last.linear) &&
           sameBytes(body.getInterpolationAngularVelocity(), last.angular);
}

// The dynamics world without the per-step bounds refresh of kinematic
// objects (bodies, character capsules, colliders following a body): they only
// move when the sync, a character move or a step's kinematic move places them,
// and each of those refreshes their bounds right there (as does adding them to
// the world), so the refresh Bullet would make of every always-active
// kinematic object at every step, moved or not, found nothing new.
// Static colliders are kept asleep (nothing wakes a static object), so what
// is left to refresh is the awake moving bodies, in the world's own order.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c, const std::vector<std::unique_ptr<BodyRec>>& bodies)
        : btDiscreteDynamicsWorld(d, b, s, c), bodies_(bodies) {}
    void updateAabbs() override {
        awake_.clear();
        for (const auto& b : bodies_) {
            btRigidBody* body = b->body.get();
            if (b->inWorld && !body->isKinematicObject() && body->isActive()) awake_.push_back(body);
        }
        std::sort(awake_.begin(), awake_.end(), [](const btCollisionObject* x, const btCollisionObject* y) {
            return x->getWorldArrayIndex() < y->getWorldArrayIndex();
        });
        for (btCollisionObject* o : awake_) updateSingleAabb(o);
    }
    // A kinematic body's velocity comes from its last two poses; one held at
    // the same pose since before the last step would get the same again.
    // Every rigid body in the world has a record, so the records are the
    // list to go over (each body's velocity is its own: the order is free).
    // A body whose poses, velocities and step are, bit for bit, what the
    // pass last read and left would be given the values it has again.
    void saveKinematicState(btScalar timeStep) override {
        for (const auto& b : bodies_) {
            btRigidBody* body = b->body.get();
            if (!b->inWorld || b->heldThroughStep || body->getActivationState() == ISLAND_SLEEPING ||
                !body->isKinematicObject())
                continue;
            BodyRec::KinematicPass& last = b->lastKinematicPass;
            if (passRepeats(*body, last, timeStep)) continue;
            last.from = body->getInterpolationWorldTransform();
            last.to = body->getWorldTransform();
            last.dt = timeStep;
            body->saveKinematicState(timeStep);
            last.linear = body->getLinearVelocity();
            last.angular = body->getAngularVelocity();
        }
    }

  private:
    const std::vector<std::unique_ptr<BodyRec>>& bodies_;
    std::vector<btCollisionObject*> awake_;  // kept between steps for its room
};

}  // namespace

// ---------------------------------------------------------------- world ----

WorldImpl::WorldImpl() {
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    // A moving object's tree box reaches ahead in the direction it moves, so a
    // walker's bodies are re-filed in the tree every few frames, not each one.
    broadphase_->m_prediction = kTreePrediction;
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get(), bodies_);
    world_->setGravity(toBt(gravity_));
    // Static objects only get new bounds when they move (see syncTransforms).
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

WorldImpl::~WorldImpl() {
    for (auto& [id, j] : joints_) destroyConstraint(*j);
    for (auto& r : colliders_) {
        if (r->inWorld && r->object) world_->removeCollisionObject(r->object.get());
        r->inWorld = false;
        r->collider->rec_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        b->inWorld = false;
        b->rb->rec_ = nullptr;
    }
    for (auto& [t, w] : watches_) w->transform->setObserver(nullptr, nullptr);
    colliders_.clear();
    watches_.clear();
    dirty_.clear();
    bodies_.clear();
    joints_.clear();
}

void WorldImpl::setGravity(const Vector3& g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (auto& b : bodies_) {
        if (!b->rb->useGravity()) continue;
        b->body->setGravity(toBt(g));
        if (!b->rb->isKinematic()) b->body->activate(true);
    }
}

void WorldImpl::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log::error("ignoreLayerCollision: layer out of range (", a, ", ", b, ")");
        return;
    }
    auto set = [&](int x, int y) {
        if (ignore)
            layerIgnore_[static_cast<size_t>(x)] |= 1u << y;
        else
            layerIgnore_[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    for (auto& bd : bodies_)
        if (!bd->rb->isKinematic()) bd->body->activate(true);
}

void WorldImpl::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    PairKey k{std::min(&a, &b), std::max(&a, &b)};
    if (ignore ? ignoredPairs_.insert(k).second : ignoredPairs_.erase(k) != 0)
        for (const Collider* c : {k.a, k.b}) {
            int& n = ignoredColliders_[c];
            n += ignore ? 1 : -1;
            if (n == 0) ignoredColliders_.erase(c);
        }
    for (Collider* c : {&a, &b})
        if (ColliderRec* r = recOf(c); r && r->body && !r->body->rb->isKinematic())
            r->body->body->activate(true);
}

bool WorldImpl::pairIgnored(const Collider* a, const Collider* b) const {
    if (ignoredPairs_.empty()) return false;
    return ignoredPairs_.count(PairKey{std::min(a, b), std::max(a, b)}) != 0;
}

// -------------------------------------------------------------- filters ----

int WorldImpl::layerOf(const Proxy* p) const {
    if (p->kind == Proxy::Kind::Collider)
        return static_cast<const ColliderRec*>(p)->collider->gameObject()->layer();
    return static_cast<const BodyRec*>(p)->rb->gameObject()->layer();
}

bool WorldImpl::broadphaseAccepts(const btCollisionObject* oa, const btCollisionObject* ob) const {
    auto* pa = static_cast<const Proxy*>(oa->getUserPointer());
    auto* pb = static_cast<const Proxy*>(ob->getUserPointer());
    if (!pa || !pb) return false;
    struct Side {
        const BodyRec* body = nullptr;
        bool isStatic = false;
        bool trigger = false;
        bool dynamic = false;
    };
    auto side = [](const Proxy* p) {
        Side s;
        if (p->kind == Proxy::Kind::Body) {
            s.body = static_cast<const BodyRec*>(p);
            s.dynamic = !s.body->rb->isKinematic();
        } else {
            auto* r = static_cast<const ColliderRec*>(p);
            s.body = r->body;
            s.isStatic = !r->body && !r->character;
            s.trigger = r->collider->isTrigger();
        }
        return s;
    };
    Side a = side(pa), b = side(pb);
    if (a.isStatic && b.isStatic) return false;
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return true;
    return a.dynamic || b.dynamic;
}

bool WorldImpl::narrowphaseAccepts(const btCollisionObject* oa, const btCollisionObject* ob) const {
    auto* pa = static_cast<const Proxy*>(oa->getUserPointer());
    auto* pb = static_cast<const Proxy*>(ob->getUserPointer());
    if (!pa || !pb) return false;
    // The group first: most pairs that come here are two bones of one ragdoll.
    auto group = [](const Proxy* p) {
        return p->kind == Proxy::Kind::Body ? static_cast<const BodyRec*>(p)->rb->collisionGroup_
                                            : static_cast<const ColliderRec*>(p)->collider->collisionGroup_;
    };
    int ga = group(pa), gb = group(pb);
    if (ga != 0 && ga == gb) return false;
    if (layersIgnored(layerOf(pa), layerOf(pb))) return false;
    if (!ignoredColliders_.empty()) {
        // Any ignored pair between the colliders of the two sides (a body's
        // side is its compound's members); most colliders are in none.
        auto anyOf = [](const Proxy* p, auto&& test) {
            if (p->kind == Proxy::Kind::Collider) return test(static_cast<const ColliderRec*>(p)->collider);
            for (ColliderRec* m : static_cast<const BodyRec*>(p)->members)
                if (test(m->collider)) return true;
            return false;
        };
        bool ignored = anyOf(pa, [&](const Collider* x) {
            return ignoredColliders_.count(x) != 0 &&
                   anyOf(pb, [&](const Collider* y) { return pairIgnored(x, y); });
        });
        if (ignored) return false;
    }
    return true;
}

Collider* WorldImpl::resolve(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    auto* p = static_cast<const Proxy*>(o->getUserPointer());
    if (!p) return nullptr;
    if (p->kind == Proxy::Kind::Collider) return static_cast<const ColliderRec*>(p)->collider;
    auto* b = static_cast<const BodyRec*>(p);
    if (b->members.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->members.size()))
        return b->members[static_cast<size_t>(childIndex)]->collider;
    return b->members.front()->collider;
}

// -------------------------------------------------------------- records ----

ColliderRec* WorldImpl::recOf(const Collider* c) const {
    return c ? c->rec_ : nullptr;
}

BodyRec* WorldImpl::nearestBody(const Collider* c) const {
    if (c->shape() == Collider::Shape::Character) return nullptr;
    for (SceneObject* o = c->gameObject(); o; o = o->parent())
        if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->rec_ && rb->rec_->world == this)
            return rb->rec_;
    return nullptr;
}

btTransform WorldImpl::colliderPose(const ColliderRec& r) const {
    const Transform& t = *r.transform;
    Vector3 pos = t.position();
    if (r.character) return toBt(pos + r.collider->center(), Quaternion::identity());
    Quaternion rot = t.rotation();
    if (r.collider->shape() == Collider::Shape::Mesh) return toBt(pos, rot);
    return toBt(pos + rot * Vector3::scale(r.cachedScale, r.collider->center()), rot);
}

std::shared_ptr<MeshShapeData> WorldImpl::meshShape(const MeshPtr& mesh) {
    if (!mesh) return nullptr;
    auto it = meshCache_.find(mesh.get());
    if (it != meshCache_.end())
        if (auto d = it->second.lock()) return d;
    auto d = std::make_shared<MeshShapeData>();
    const auto& pos = mesh->positions;
    size_t bad = 0;
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        if (a >= pos.size() || b >= pos.size() || c >= pos.size()) {
            ++bad;
            continue;
        }
        d->indices.insert(d->indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (bad)
        log::error("mesh collider: mesh \"", mesh->name, "\" has ", bad,
                   " triangles with indices out of range");
    if (mesh->indices.size() % 3 != 0)
        log::warning("mesh collider: mesh \"", mesh->name,
                     "\" has an index count that is not a multiple of 3");
    bool finite = true;
    for (const Vector3& p : pos) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) finite = false;
        d->vertices.insert(d->vertices.end(), {p.x, p.y, p.z});
    }
    if (!finite || d->indices.empty()) {
        log::error("mesh collider: mesh \"", mesh->name, "\" ",
                   finite ? "has no triangles" : "has non-finite positions", "; it collides with nothing");
        return nullptr;
    }
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(d->indices.size() / 3);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(pos.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(d->vertices.data());
    im.m_vertexStride = 3 * sizeof(btScalar);
    im.m_indexType = PHY_INTEGER;
    im.m_vertexType = PHY_FLOAT;
    d->array = std::make_unique<btTriangleIndexVertexArray>();
    d->array->addIndexedMesh(im, PHY_INTEGER);
    d->bvh = std::make_unique<btBvhTriangleMeshShape>(d->array.get(), true);
    meshCache_[mesh.get()] = d;
    return d;
}

// Never called while the old shape is in use by Bullet: the collider's own
// object or its body is out of the world, or the collider is new.
void WorldImpl::buildShape(ColliderRec& r, const Vector3& scale) {
    r.cachedScale = scale;
    r.mesh.reset();
    Collider* c = r.collider;
    Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0;
    switch (c->shape()) {
        case Collider::Shape::Box: {
            Vector3 size = Vector3::scale(static_cast<BoxCollider*>(c)->size(), s);
            Vector3 half{std::max(size.x * 0.5f, kMinExtent), std::max(size.y * 0.5f, kMinExtent),
                         std::max(size.z * 0.5f, kMinExtent)};
            auto box = std::make_unique<btBoxShape>(toBt(half));
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            volume = 8 * half.x * half.y * half.z;
            break;
        }
        case Collider::Shape::Sphere: {
            float rad = std::max(static_cast<SphereCollider*>(c)->radius() * absMax(s), kMinExtent);
            shape = std::make_unique<btSphereShape>(rad);
            volume = 4.18879f * rad * rad * rad;
            break;
        }
        case Collider::Shape::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            int axis = cap->direction();
            float along = s[axis];
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float rad = std::max(cap->radius() * across, kMinExtent);
            float cyl = std::max(cap->height() * along - 2 * rad, 0.0f);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
            else if (axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
            else
                shape = std::make_unique<btCapsuleShape>(rad, cyl);
            volume = 3.14159265f * rad * rad * cyl + 4.18879f * rad * rad * rad;
            break;
        }
        case Collider::Shape::Mesh: {
            r.mesh = meshShape(static_cast<MeshCollider*>(c)->mesh());
            if (r.mesh)
                shape = std::make_unique<btScaledBvhTriangleMeshShape>(r.mesh->bvh.get(), toBt(scale));
            break;
        }
        case Collider::Shape::Character: {
            auto* ch = static_cast<CharacterBody*>(c);
            float rad = std::max(ch->radius(), kMinExtent);
            shape = std::make_unique<btCapsuleShape>(rad, std::max(ch->height() - 2 * rad, 0.0f));
            break;
        }
    }
    r.volume = volume;
    r.shape = std::move(shape);
}

void WorldImpl::addStandalone(ColliderRec& r) {
    if (!r.shape) return;  // nothing usable to collide with
    if (!r.object) {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setUserPointer(static_cast<Proxy*>(&r));
    }
    btCollisionObject& o = *r.object;
    o.setCollisionShape(r.shape.get());
    int flags = 0;
    if (r.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (r.character || r.body) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    o.setFriction(r.collider->friction());
    o.setRestitution(r.collider->bounciness());
    o.setWorldTransform(colliderPose(r));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Bounds with the contact margin at once (see DynamicsWorld).
    if (o.isKinematicObject()) world_->updateSingleAabb(&o);
    r.inWorld = true;
    if (r.collider->isTrigger() && !r.listedTrigger) {
        r.listedTrigger = true;
        r.triggerSlot = triggers_.size();
        triggers_.push_back(&r);
    }
}

void WorldImpl::wakeTouching(const btCollisionObject* o) {
    std::vector<const btCollisionObject*> one{o};
    wakeTouching(one);
}

void WorldImpl::wakeTouching(std::vector<const btCollisionObject*>& objects) {
    if (objects.empty()) return;
    std::sort(objects.begin(), objects.end());
    auto moved = [&](const btCollisionObject* x) {
        return std::binary_search(objects.begin(), objects.end(), x);
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (moved(a) && !b->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(b)->activate(true);
        if (moved(b) && !a->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(a)->activate(true);
    }
}

void WorldImpl::removeStandalone(ColliderRec& r) {
    if (r.inWorld && r.object) {
        wakeTouching(r.object.get());  // what rested on it falls
        world_->removeCollisionObject(r.object.get());
    }
    r.inWorld = false;
    if (r.listedTrigger) {
        // Its trigger flag may already be the new one (a collider switched kind).
        r.listedTrigger = false;
        ColliderRec* last = triggers_.back();
        triggers_[r.triggerSlot] = last;
        last->triggerSlot = r.triggerSlot;
        triggers_.pop_back();
    }
}

void WorldImpl::attach(ColliderRec& r, BodyRec* body) {
    r.body = body;
    Collider* c = r.collider;
    bool member = body && !c->isTrigger() && c->shape() != Collider::Shape::Mesh;
    r.member = member;
    if (!r.shape || r.cachedScale != c->gameObject()->transform().lossyScale())
        buildShape(r, c->gameObject()->transform().lossyScale());
    if (member) {
        body->members.push_back(&r);
        rebuildBody(*body);
        return;
    }
    if (body) {
        body->followers.push_back(&r);
        if (c->shape() == Collider::Shape::Mesh && !body->rb->isKinematic())
            log::warning(
                "mesh collider on ", c->gameObject()->name(),
                " belongs to a moving body: it follows the object but takes no part in the simulation");
    }
    addStandalone(r);
}

void WorldImpl::detach(ColliderRec& r) {
    BodyRec* body = r.body;
    if (r.member && body) {
        std::erase(body->members, &r);
        r.member = false;
        r.body = nullptr;
        r.childIndex = -1;
        rebuildBody(*body);
        return;
    }
    if (body) std::erase(body->followers, &r);
    r.body = nullptr;
    removeStandalone(r);
}

void WorldImpl::registerCollider(Collider* c) {
    if (!c || c->rec_) return;
    auto owned = std::make_unique<ColliderRec>();
    ColliderRec& r = *owned;
    r.world = this;
    r.collider = c;
    r.ref = c;
    r.character = c->shape() == Collider::Shape::Character;
    r.index = colliders_.size();
    r.serial = nextSerial_++;
    colliders_.push_back(std::move(owned));
    if (r.character) characters_.push_back(&r);
    c->rec_ = &r;
    Transform& t = c->gameObject()->transform();
    r.transform = &t;
    r.watch = &watch(t);
    r.watch->colliders.push_back(&r);
    r.parent = c->gameObject()->parent();
    r.cachedWorld = t.localToWorldMatrix();
    buildShape(r, t.lossyScale());
    attach(r, nearestBody(c));
}

void WorldImpl::unregisterCollider(Collider* c) {
    ColliderRec* r = recOf(c);
    if (!r) return;
    endPairsOf(c);
    detach(*r);
    if (ignoredColliders_.count(c))
        for (auto it = ignoredPairs_.begin(); it != ignoredPairs_.end();) {
            if (it->a != c && it->b != c) {
                ++it;
                continue;
            }
            for (const Collider* side : {it->a, it->b})
                if (auto n = ignoredColliders_.find(side); n != ignoredColliders_.end() && --n->second == 0)
                    ignoredColliders_.erase(n);
            it = ignoredPairs_.erase(it);
        }
    c->rec_ = nullptr;
    if (r->character) std::erase(characters_, r);
    std::erase(r->watch->colliders, r);
    unwatch(r->watch);
    size_t i = r->index;
    if (i + 1 != colliders_.size()) {
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
}

void WorldImpl::reregisterCollider(Collider* c) {
    if (!recOf(c)) return;
    unregisterCollider(c);
    registerCollider(c);
}

void WorldImpl::colliderShapeChanged(Collider* c) {
    ColliderRec* r = recOf(c);
    if (!r) return;
    if (r->member) {
        removeBodyFromWorld(*r->body);
        buildShape(*r, c->gameObject()->transform().lossyScale());
        rebuildBody(*r->body);
    } else {
        removeStandalone(*r);
        buildShape(*r, c->gameObject()->transform().lossyScale());
        addStandalone(*r);
    }
}

void WorldImpl::colliderMaterialChanged(Collider* c) {
    ColliderRec* r = recOf(c);
    if (!r) return;
    if (r->member) {
        applyBodySettings(*r->body);
    } else if (r->object) {
        r->object->setFriction(c->friction());
        r->object->setRestitution(c->bounciness());
    }
}

void WorldImpl::setCollisionGroup(Collider* c, int group) {
    c->collisionGroup_ = group;
}
void WorldImpl::setCollisionGroup(Rigidbody* rb, int group) {
    rb->collisionGroup_ = group;
}

void WorldImpl::reattachSubtree(SceneObject* root) {
    for (Collider* c : root->getComponentsInChildren<Collider>(true)) {
        ColliderRec* r = recOf(c);
        if (!r || r->character) continue;
        BodyRec* nb = nearestBody(c);
        if (nb == r->body) continue;
        detach(*r);
        attach(*r, nb);
    }
}

void WorldImpl::registerBody(Rigidbody* rb) {
    if (!rb || rb->rec_) return;
    auto owned = std::make_unique<BodyRec>();
    BodyRec& b = *owned;
    b.world = this;
    b.rb = rb;
    b.ref = rb;
    b.index = bodies_.size();
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &b.empty, btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserPointer(static_cast<Proxy*>(&b));
    bodies_.push_back(std::move(owned));
    rb->rec_ = &b;
    b.transform = &rb->gameObject()->transform();
    b.watch = &watch(rb->gameObject()->transform());
    b.watch->body = &b;
    rebuildBody(b);
    reattachSubtree(rb->gameObject());
    if (!rb->isKinematic()) {
        b.body->setLinearVelocity(toBt(rb->velocity_));
        b.body->setAngularVelocity(toBt(rb->angularVelocity_));
    }
    jointsOnBodyAdded(b);
}

void WorldImpl::unregisterBody(Rigidbody* rb) {
    BodyRec* b = rb ? rb->rec_ : nullptr;
    if (!b) return;
    for (JointRec* j : std::vector<JointRec*>(b->joints)) destroyConstraint(*j);
    removeBodyFromWorld(*b);
    rb->rec_ = nullptr;
    rb->velocity_ = {};
    rb->angularVelocity_ = {};
    // Its colliders move to the next body up the hierarchy or become static.
    std::vector<ColliderRec*> attached = b->members;
    attached.insert(attached.end(), b->followers.begin(), b->followers.end());
    b->members.clear();
    b->followers.clear();
    for (ColliderRec* r : attached) {
        r->body = nullptr;
        r->member = false;
        r->childIndex = -1;
        removeStandalone(*r);
        attach(*r, nearestBody(r->collider));
    }
    b->watch->body = nullptr;
    unwatch(b->watch);
    size_t i = b->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

btTransform WorldImpl::bodyFrame(const BodyRec& b) const {
    const Transform& t = b.rb->gameObject()->transform();
    // The position first: it brings the world matrix up to date, so the
    // rotation asked next is kept for the next reader (a collider on the same
    // object, the game) until something at or above it moves.
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    return toBt(pos + rot * b.com, rot);
}

void WorldImpl::rebuildBody(BodyRec& b) {
    undefer(b);  // placed afresh below
    bool was = b.inWorld;
    if (was) removeBodyFromWorld(b);
    const Transform& t = b.rb->gameObject()->transform();
    Vector3 objPos = t.position();
    Quaternion objRot = t.rotation();
    // Centre of mass: the volume centre of the member shapes.
    Vector3 sum;
    float vol = 0;
    for (ColliderRec* m : b.members) {
        Vector3 p = fromBt(colliderPose(*m).getOrigin());
        float v = std::max(m->volume, 1e-9f);
        sum += p * v;
        vol += v;
    }
    Vector3 comWorld = vol > 0 ? sum / vol : objPos;
    b.com = objRot.inverse() * (comWorld - objPos);
    btTransform frame = toBt(comWorld, objRot);
    btTransform inv = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    for (size_t i = 0; i < b.members.size(); ++i) {
        ColliderRec* m = b.members[i];
        m->localInBody = inv * colliderPose(*m);
        m->childIndex = static_cast<int>(i);
        cachedWorld(*m) = m->collider->gameObject()->transform().localToWorldMatrix();
        compound->addChildShape(m->localInBody, m->shape.get());
    }
    b.body->setCollisionShape(b.members.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get());
    b.compound = std::move(compound);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.cachedWorld = t.localToWorldMatrix();
    applyBodySettings(b);
    addBodyToWorld(b);
    for (JointRec* j : b.joints) updateJointFrames(*j);
}

void WorldImpl::applyBodySettings(BodyRec& b) {
    b.heldThroughStep = false;  // its velocities are set afresh
    Rigidbody* rb = b.rb;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags();
    if (rb->isKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((flags | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = rb->mass();
        btVector3 inertia(1, 1, 1);
        if (b.members.empty())
            inertia *= mass * 0.1f;
        else
            b.compound->calculateLocalInertia(mass, inertia);
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.setAngularFactor(rb->freezeRotation() ? 0.0f : 1.0f);
    body.setDamping(dampingFor(rb->drag(), stepDt_), dampingFor(rb->angularDrag(), stepDt_));
    if (rb->useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    float friction = 0.6f, bounce = 0.0f;
    if (!b.members.empty()) {
        friction = bounce = 0;
        for (ColliderRec* m : b.members) {
            friction += m->collider->friction();
            bounce += m->collider->bounciness();
        }
        friction /= static_cast<float>(b.members.size());
        bounce /= static_cast<float>(b.members.size());
    }
    body.setFriction(friction);
    body.setRestitution(bounce);
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
    // Continuous collision for bodies that move more than half their size in a step.
    if (!b.members.empty()) {
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        float minHalf = std::max(std::min({half.x(), half.y(), half.z()}), kMinExtent);
        body.setCcdMotionThreshold(minHalf);
        body.setCcdSweptSphereRadius(minHalf * 0.8f);
    }
}

void WorldImpl::addBodyToWorld(BodyRec& b) {
    if (b.inWorld) return;
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (b.body->isKinematicObject()) {
        world_->updateSingleAabb(b.body.get());
        noteHeldBounds(b);
    }
    // addRigidBody applies the world's gravity to every body it thinks uses it.
    if (!b.rb->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.kinematicInWorld = b.rb->isKinematic();
    for (JointRec* j : b.joints) createConstraint(*j);
}

void WorldImpl::removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    settle(b);
    wakeTouching(b.body.get());
    for (JointRec* j : b.joints) destroyConstraint(*j);
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void WorldImpl::bodySettingsChanged(Rigidbody* rb) {
    if (BodyRec* b = rb ? rb->rec_ : nullptr) applyBodySettings(*b);
}

void WorldImpl::bodyKinematicChanged(Rigidbody* rb) {
    BodyRec* b = rb ? rb->rec_ : nullptr;
    if (!b) return;
    // Leaving and re-entering the world lets the pair filter see the new kind.
    removeBodyFromWorld(*b);
    b->hasMovePosition = b->hasMoveRotation = false;
    applyBodySettings(*b);
    addBodyToWorld(*b);
    // Triggers and meshes of the body change kind with it.
    for (ColliderRec* f : std::vector<ColliderRec*>(b->followers)) {
        removeStandalone(*f);
        addStandalone(*f);
    }
}

void WorldImpl::teleportBody(BodyRec& b) {
    if (b.deferred) undefer(b);
    btTransform frame = bodyFrame(b);
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    if (!b.rb->isKinematic()) b.body->activate(true);
    b.cachedWorld = b.rb->gameObject()->transform().localToWorldMatrix();
    if (b.inWorld) {
        world_->updateSingleAabb(b.body.get());
        if (b.rb->isKinematic()) {
            movedSolids_.push_back(b.body.get());
            noteHeldBounds(b);
        }
    }
}

// ------------------------------------------------------ deferred bodies ----
// A kinematic body that only follows its object (a limb's hit box on a
// walking soldier) is not placed in Bullet at each move. Its record keeps
// where its object is and how far its shape reaches from it, and the pose
// Bullet holds as a ball; it is placed (settled) before anything could tell
// the held pose from the true one: a query that could meet either, a step
// with a moving body or a trigger within reach of either (pairs form between
// fat tree boxes, which stay within twice a body's size), or a read of it.

void WorldImpl::noteHeldBounds(BodyRec& b) {
    const btBroadphaseProxy* p = b.body->getBroadphaseHandle();
    if (!p) return;
    b.heldCenter = (p->m_aabbMin + p->m_aabbMax) * 0.5f;
    b.heldRadius = (p->m_aabbMax - p->m_aabbMin).length() * 0.5f;
    const Matrix4& m = b.cachedWorld;
    b.reach = (b.heldCenter - btVector3(m.m[3][0], m.m[3][1], m.m[3][2])).length() + b.heldRadius;
}

unsigned WorldImpl::membersLayers(const BodyRec& b) const {
    unsigned layers = 0;
    for (ColliderRec* m : b.members) {
        layers |= static_cast<unsigned>(LayerMask::bit(m->collider->gameObject()->layer()));
    }
    return layers;
}

void WorldImpl::deferBody(BodyRec& b, const Matrix4& world) {
    if (deferred_.empty()) deferredLayerStamp_ = SceneObject::layerStamp();
    // A body held already keeps its members (a rebuild places it first).
    bool known = b.deferred && deferredLayerStamp_ == SceneObject::layerStamp();
    unsigned layers = known ? deferredLooks_.bits(b.deferredSlot) : membersLayers(b);
    deferredLayers_ |= layers;
    if (!b.deferred) {
        b.deferred = true;
        b.deferredSlot = deferred_.size();
        deferred_.push_back(&b);
        for (BallColumns* c : {&deferredOrigins_, &deferredHelds_, &deferredLooks_}) c->push(0, 0, 0, 0);
    }
    const size_t slot = b.deferredSlot;
    const btVector3 origin(world.m[3][0], world.m[3][1], world.m[3][2]);
    const btVector3& held = b.heldCenter;
    const float reach = b.reach, heldRadius = b.heldRadius;
    deferredOrigins_.set(slot, origin.x(), origin.y(), origin.z(), reach);
    deferredHelds_.set(slot, held.x(), held.y(), held.z(), heldRadius);
    // The smallest ball around both.
    btVector3 both;
    float bothRadius;
    float d = (held - origin).length();
    if (d + heldRadius <= reach) {
        both = origin;
        bothRadius = reach;
    } else if (d + reach <= heldRadius) {
        both = held;
        bothRadius = heldRadius;
    } else {
        bothRadius = (d + reach + heldRadius) * 0.5f;
        both = origin + (held - origin) * ((bothRadius - reach) / d);
    }
    deferredLooks_.set(slot, both.x(), both.y(), both.z(), bothRadius);
    deferredLooks_.setBits(slot, layers);
}

void WorldImpl::undefer(BodyRec& b) {
    if (!b.deferred) return;
    size_t i = b.deferredSlot;
    if (i + 1 != deferred_.size()) {
        deferred_[i] = deferred_.back();
        deferred_[i]->deferredSlot = i;
    }
    deferred_.pop_back();
    for (BallColumns* c : {&deferredOrigins_, &deferredHelds_, &deferredLooks_}) c->removeSwap(i);
    b.deferred = b.heldThroughStep = false;
    if (deferred_.empty()) deferredLayers_ = 0;
}

void WorldImpl::wakeMovedSolids() {
    if (movedSolids_.empty()) return;
    wakeTouching(movedSolids_);
    movedSolids_.clear();  // keeps its room for the next sync
}

void WorldImpl::settle(BodyRec& b) {
    if (!b.deferred) return;
    teleportBody(b);
    wakeMovedSolids();
}

void WorldImpl::settleList(std::vector<BodyRec*>& list) {
    if (list.empty()) return;
    // In registration-slot order, as a sync would have placed them.
    std::sort(list.begin(), list.end(),
              [](const BodyRec* a, const BodyRec* b) { return a->index < b->index; });
    for (BodyRec* b : list)
        if (b->deferred) teleportBody(*b);
    list.clear();
    wakeMovedSolids();
}

namespace {
// The segment's box, for passing over balls that lie clear of it on some
// axis before the exact test. Its room covers that test's roundings (a few
// units in the last place of the largest coordinate, a few in the radius)
// many times over, so a ball it passes over is one the test would refuse.
struct SegmentBox {
    btVector3 lo, hi;
    float room;
    SegmentBox(const btVector3& a, const btVector3& ab) : lo(a), hi(a) {
        btVector3 b = a + ab;
        lo.setMin(b);
        hi.setMax(b);
        float big = std::max({std::fabs(lo.x()), std::fabs(lo.y()), std::fabs(lo.z()), std::fabs(hi.x()),
                              std::fabs(hi.y()), std::fabs(hi.z())});
        room = big * 1e-5f + 1e-6f;
    }
};
}  // namespace

bool WorldImpl::heldNear(const Vector3& from, const Vector3& to, float radius, unsigned mask,
                         std::vector<BodyRec*>* found) {
    if (deferred_.empty()) return false;
    if (SceneObject::layerStamp() != deferredLayerStamp_) {
        // Some object changed layer: read the held bodies' layers again.
        deferredLayerStamp_ = SceneObject::layerStamp();
        deferredLayers_ = 0;
        for (size_t i = 0; i < deferred_.size(); ++i) {
            const unsigned layers = membersLayers(*deferred_[i]);
            deferredLooks_.setBits(i, layers);
            deferredLayers_ |= layers;
        }
    }
    if ((deferredLayers_ & mask) == 0) return false;
    btVector3 a = toBt(from), ab = toBt(to - from);
    float abLength2 = ab.length2();
    float inv = abLength2 > 0 ? 1.0f / abLength2 : 0.0f;
    const SegmentBox box(a, ab);
    const SegmentTerms segment{{a.x(), a.y(), a.z()}, {ab.x(), ab.y(), ab.z()}, inv};
    // The ball around both places first (on the query's layers, not clear of
    // its box, met by it), then either place.
    bool any = false;
    for (size_t block = 0; block < deferredLooks_.blocks(); ++block) {
        unsigned lanes = deferredLooks_.inBox(block, &box.lo.x(), &box.hi.x(), radius, box.room, mask);
        if (lanes) lanes &= deferredLooks_.meetsSegment(block, segment, radius);
        if (lanes)
            lanes &= deferredOrigins_.meetsSegment(block, segment, radius) |
                     deferredHelds_.meetsSegment(block, segment, radius);
        if (!lanes) continue;
        if (!found) return true;
        any = true;
        for (size_t i = block * 4; lanes; ++i, lanes >>= 1)
            if (lanes & 1u) found->push_back(deferred_[i]);
    }
    return any;
}

void WorldImpl::settleNear(const Vector3& from, const Vector3& to, float radius, unsigned mask) {
    if (heldNear(from, to, radius, mask, &settleScratch_)) settleList(settleScratch_);
}

void WorldImpl::settleForStep() {
    if (deferred_.empty()) return;
    std::vector<BodyRec*>& hit = settleScratch_;
    // What a kinematic body pairs with: bodies that move (awake or not) and triggers.
    BallColumns& near = nearScratch_;
    near.clear();
    constexpr float kSlack = 0.25f;
    auto add = [&](const btCollisionObject* o, float slack) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) return;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo.setMin(p->m_aabbMin);
        hi.setMax(p->m_aabbMax);
        const btVector3 c = (lo + hi) * 0.5f;
        near.push(c.x(), c.y(), c.z(), (hi - lo).length() * 0.5f + slack);
    };
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (b.inWorld && !b.rb->isKinematic())
            add(b.body.get(), b.body->getLinearVelocity().length() * stepDt_ * 2 + kSlack);
    }
    for (ColliderRec* r : triggers_) add(r->object.get(), kSlack);
    // Held bodies within twice their reach of where their object is, or twice
    // the held ball's radius of that ball, of one of them.
    for (size_t block = 0; block < deferredOrigins_.blocks(); ++block) {
        unsigned lanes =
            deferredOrigins_.withinAny(block, near, 2) | deferredHelds_.withinAny(block, near, 2);
        for (size_t j = block * 4; j < std::min(block * 4 + 4, deferred_.size()); ++j, lanes >>= 1) {
            BodyRec* b = deferred_[j];
            if ((lanes & 1u) || b->hasMovePosition || b->hasMoveRotation) hit.push_back(b);
        }
    }
    settleList(hit);
}

Vector3 WorldImpl::bodyVelocity(const BodyRec& b) const {
    return fromBt(b.body->getLinearVelocity());
}

void WorldImpl::applyForce(BodyRec& b, const Vector3& force, const Vector3* at, ForceMode mode) {
    if (b.rb->isKinematic()) return;
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
        log::warning("rigid body ", b.rb->gameObject()->name(), ": ignoring a non-finite force");
        return;
    }
    btRigidBody& body = *b.body;
    body.activate(true);
    btVector3 f = toBt(force);
    float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
    btVector3 rel = at ? toBt(*at) - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
    switch (mode) {
        case ForceMode::Force:
            at ? body.applyForce(f, rel) : body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            at ? body.applyForce(f * mass, rel) : body.applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            at ? body.applyImpulse(f, rel) : body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            at ? body.applyImpulse(f * mass, rel) : body.applyCentralImpulse(f * mass);
            break;
    }
}

void WorldImpl::applyTorque(BodyRec& b, const Vector3& torque, ForceMode mode) {
    if (b.rb->isKinematic()) return;
    btRigidBody& body = *b.body;
    body.activate(true);
    btVector3 t = toBt(torque) * body.getAngularFactor();
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
            body.setAngularVelocity(body.getAngularVelocity() + t * stepDt_);
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + t);
            break;
    }
}

Bounds WorldImpl::bounds(const ColliderRec& r) {
    if (r.member && r.body) settle(*r.body);
    btVector3 lo, hi;
    if (!r.shape) {
        return Bounds{r.collider->gameObject()->transform().position(), {}};
    } else if (r.member && r.body) {
        r.shape->getAabb(r.body->body->getWorldTransform() * r.localInBody, lo, hi);
    } else if (r.object) {
        r.shape->getAabb(r.object->getWorldTransform(), lo, hi);
    } else {
        return Bounds{r.collider->gameObject()->transform().position(), {}};
    }
    return Bounds{fromBt((lo + hi) * 0.5f), fromBt((hi - lo) * 0.5f)};
}

// ----------------------------------------------------------------- sync ----

TransformWatch& WorldImpl::watch(Transform& t) {
    auto& slot = watches_[&t];
    if (!slot) {
        slot = std::make_unique<TransformWatch>();
        slot->transform = &t;
        t.setObserver(this, slot.get());
    }
    return *slot;
}

void WorldImpl::unwatch(TransformWatch* w) {
    if (!w || !w->colliders.empty() || w->body) return;
    if (w->queued) std::erase(dirty_, w);
    w->transform->setObserver(nullptr, nullptr);
    watches_.erase(w->transform);
}

void WorldImpl::transformChanged(Transform&, void* data) {
    auto* w = static_cast<TransformWatch*>(data);
    if (w->queued) return;
    w->queued = true;
    dirty_.push_back(w);
}

void WorldImpl::syncTransforms() {
    if (dirty_.empty()) return;
    // Visit the changed records in registration-slot order, colliders first
    // and then bodies, so Bullet sees the same sequence of updates whatever
    // order the transforms changed in.
    // The slot sets are kept between syncs (taken, so a nested sync would start afresh).
    SlotSet changed = std::move(syncColliders_), visit = std::move(syncBodies_);
    for (TransformWatch* w : dirty_) {
        w->queued = false;
        (void)w->transform->localToWorldMatrix();  // re-arms its report
        for (ColliderRec* r : w->colliders) changed.insert(r->index);
        if (w->body) visit.insert(w->body->index);
    }
    dirty_.clear();
    // While no scale or parent changed anywhere, a scale that matched still does.
    const uint64_t scaleStamp = Transform::scaleStamp();
    changed.drain([&](size_t slot) {
        ColliderRec& r = *colliders_[slot];
        const Transform& t = *r.transform;
        const Matrix4& m = t.localToWorldMatrix();
        // While no object changed parent, its parent is the one last seen.
        if (r.parentSeen != scaleStamp) {
            r.parentSeen = scaleStamp;
            if (const SceneObject* parent = t.owner()->parent(); parent != r.parent) {
                r.parent = parent;
                if (BodyRec* nb = nearestBody(r.collider); nb != r.body) {
                    detach(r);
                    attach(r, nb);
                }
            }
        }
        if (sameMatrix(m, r.cachedWorld)) return;
        r.cachedWorld = m;
        bool scaled = false;
        Vector3 scale;
        if (r.scaleSeen != scaleStamp) {
            scale = t.lossyScale();
            scaled = scale != r.cachedScale;
            if (!scaled) r.scaleSeen = scaleStamp;
        }
        if (r.member) {
            if (scaled)
                r.body->syncRebuild = true;
            else if (&t != r.body->transform)
                r.body->syncMembersMoved = true;  // a collider on the body's own object keeps its place in it
            visit.insert(r.body->index);
            return;
        }
        if (scaled && !r.character) {
            removeStandalone(r);
            buildShape(r, scale);
            addStandalone(r);
            return;
        }
        if (r.object && r.inWorld) {
            r.object->setWorldTransform(colliderPose(r));
            world_->updateSingleAabb(r.object.get());
            if (!r.body) movedSolids_.push_back(r.object.get());
        }
    });
    visit.drain([&](size_t slot) {
        BodyRec& b = *bodies_[slot];
        bool rebuild = b.syncRebuild, membersMoved = b.syncMembersMoved;
        b.syncRebuild = b.syncMembersMoved = false;
        if (rebuild) {
            removeBodyFromWorld(b);
            for (ColliderRec* m : b.members)
                if (Vector3 s = m->collider->gameObject()->transform().lossyScale(); s != m->cachedScale)
                    buildShape(*m, s);
            rebuildBody(b);
            return;
        }
        const Matrix4& m = b.transform->localToWorldMatrix();
        if (sameMatrix(m, b.cachedWorld)) {
            undefer(b);  // back where Bullet holds it
        } else if (!membersMoved && b.inWorld && b.rb->isKinematic() && !b.members.empty()) {
            deferBody(b, m);
            return;
        } else {
            teleportBody(b);
        }
        if (!membersMoved) return;
        // Colliders that moved relative to their body (animated children).
        btTransform inv = b.body->getWorldTransform().inverse();
        bool moved = false;
        for (size_t i = 0; i < b.members.size(); ++i) {
            ColliderRec& mr = *b.members[i];
            btTransform local = inv * colliderPose(mr);
            if ((local.getOrigin() - mr.localInBody.getOrigin()).length2() < 1e-10f &&
                std::fabs(local.getRotation().dot(mr.localInBody.getRotation())) > 1 - 1e-7f)
                continue;
            mr.localInBody = local;
            b.compound->updateChildTransform(static_cast<int>(i), local, false);
            moved = true;
        }
        if (moved) {
            b.compound->recalculateLocalAabb();
            if (b.inWorld) {
                world_->updateSingleAabb(b.body.get());
                if (b.rb->isKinematic()) noteHeldBounds(b);
            }
        }
    });
    // Bodies resting on static or kinematic things that moved wake up.
    wakeMovedSolids();
    syncColliders_ = std::move(changed);
    syncBodies_ = std::move(visit);
}

void WorldImpl::writeBack(BodyRec& b) {
    const btTransform& t = b.body->getWorldTransform();
    Quaternion rot = fromBt(t.getRotation()).normalized();
    Vector3 pos = fromBt(t.getOrigin()) - rot * b.com;
    Transform& tr = b.rb->gameObject()->transform();
    tr.setPositionAndRotation(pos, rot);
}

// ----------------------------------------------------------------- step ----

void WorldImpl::step(float dt) {
    if (!(dt > 0)) return;
    if (std::fabs(dt - stepDt_) > 1e-6f) {
        stepDt_ = dt;
        for (auto& b : bodies_) applyBodySettings(*b);
    }
    syncTransforms();
    settleForStep();
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (b.rb->isKinematic() && (b.hasMovePosition || b.hasMoveRotation)) {
            const Transform& t = b.rb->gameObject()->transform();
            Vector3 pos = b.hasMovePosition ? b.movePosition : t.position();
            Quaternion rot = b.hasMoveRotation ? b.moveRotation : t.rotation();
            // The interpolation transform keeps the old pose: Bullet derives the
            // body's velocity from the difference, so the move pushes.
            b.body->setWorldTransform(toBt(pos + rot * b.com, rot));
            // Its reach is noted once its object is there (after the step).
            if (b.inWorld) world_->updateSingleAabb(b.body.get());
        }
        b.preStepVelocity = fromBt(b.body->getLinearVelocity());
    }
    // A held body's velocities stay as the last step made them, for steps as long.
    if (dt != lastStepDt_)
        for (BodyRec* k : deferred_) k->heldThroughStep = false;
    lastStepDt_ = dt;
    world_->stepSimulation(dt, 0, dt);
    for (BodyRec* k : deferred_) k->heldThroughStep = true;

    // Move the scene objects, parents before children. (Scratch lists are
    // taken, so a step run from a callback would start afresh.)
    std::vector<std::pair<int, BodyRec*>> moving = std::move(movingScratch_);
    moving.clear();
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        bool kinematicMove = b.rb->isKinematic() && (b.hasMovePosition || b.hasMoveRotation);
        if (!kinematicMove && (b.rb->isKinematic() || !b.body->isActive() || !b.inWorld)) continue;
        moving.emplace_back(depthOf(b.rb->gameObject()), &b);
    }
    std::stable_sort(moving.begin(), moving.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moving) {
        writeBack(*b);
        b->hasMovePosition = b->hasMoveRotation = false;
        // Its place is final (the bodies after it are not above it), so its
        // world matrix is made now: the limbs written next under it then find
        // its rotation kept instead of folding their parents' each.
        (void)b->transform->localToWorldMatrix();
    }
    for (auto& [depth, b] : moving) {
        b->cachedWorld = b->transform->localToWorldMatrix();
        for (ColliderRec* m : b->members) cachedWorld(*m) = m->transform->localToWorldMatrix();
        // A kinematic move's reach is measured from where the move took the object.
        if (b->rb->isKinematic() && b->inWorld) noteHeldBounds(*b);
    }

    movingScratch_ = std::move(moving);

    std::vector<Contact> contacts = std::move(contactScratch_);
    contacts.clear();
    collectContacts(contacts);
    updatePairs(contacts);
    contactScratch_ = std::move(contacts);
}

// --------------------------------------------------------------- joints ----

int WorldImpl::addJoint(Rigidbody& a, Rigidbody& b, const Vector3& pivot, const Quaternion& frame,
                        JointRec::Type type, float swing, float twist, float minAngle, float maxAngle) {
    auto j = std::make_unique<JointRec>();
    j->id = nextJoint_++;
    j->type = type;
    j->a = &a;
    j->b = &b;
    btTransform world = toBt(pivot, frame);
    const Transform& ta = a.gameObject()->transform();
    const Transform& tb = b.gameObject()->transform();
    j->frameInObjA = toBt(ta.position(), ta.rotation()).inverse() * world;
    j->frameInObjB = toBt(tb.position(), tb.rotation()).inverse() * world;
    j->swing = swing;
    j->twist = twist;
    j->minAngle = minAngle;
    j->maxAngle = maxAngle;
    JointRec* raw = j.get();
    int id = j->id;
    joints_.emplace(id, std::move(j));
    if (a.rec_) a.rec_->joints.push_back(raw);
    if (b.rec_) b.rec_->joints.push_back(raw);
    createConstraint(*raw);
    return id;
}

void WorldImpl::removeJoint(int id) {
    auto it = joints_.find(id);
    if (it == joints_.end()) return;
    JointRec& j = *it->second;
    destroyConstraint(j);
    for (Rigidbody* rb : {j.a.get(), j.b.get()})
        if (rb && rb->rec_) std::erase(rb->rec_->joints, &j);
    joints_.erase(it);
}

void WorldImpl::jointsOnBodyAdded(BodyRec& b) {
    for (auto& [id, j] : joints_) {
        if (j->a.get() != b.rb && j->b.get() != b.rb) continue;
        if (std::find(b.joints.begin(), b.joints.end(), j.get()) == b.joints.end())
            b.joints.push_back(j.get());
        createConstraint(*j);
    }
}

void WorldImpl::createConstraint(JointRec& j) {
    if (j.constraint) return;
    Rigidbody* a = j.a.get();
    Rigidbody* b = j.b.get();
    if (!a || !b || !a->rec_ || !b->rec_ || !a->rec_->inWorld || !b->rec_->inWorld) return;
    j.recA = a->rec_;
    j.recB = b->rec_;
    btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(j.recA->com)).inverse() * j.frameInObjA;
    btTransform fb = btTransform(btQuaternion::getIdentity(), toBt(j.recB->com)).inverse() * j.frameInObjB;
    const float d2r = mathf::kDeg2Rad;
    if (j.type == JointRec::Type::Hinge) {
        auto h = std::make_unique<btHingeConstraint>(*j.recA->body, *j.recB->body, fa, fb, false);
        h->setLimit(j.minAngle * d2r, j.maxAngle * d2r);
        j.constraint = std::move(h);
    } else {
        auto c = std::make_unique<btConeTwistConstraint>(*j.recA->body, *j.recB->body, fa, fb);
        c->setLimit(j.swing * d2r, j.swing * d2r, j.twist * d2r);
        j.constraint = std::move(c);
    }
    world_->addConstraint(j.constraint.get(), true);
}

void WorldImpl::destroyConstraint(JointRec& j) {
    if (!j.constraint) return;
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.recA = j.recB = nullptr;
}

void WorldImpl::updateJointFrames(JointRec& j) {
    if (!j.constraint || !j.recA || !j.recB) return;
    btTransform fa = btTransform(btQuaternion::getIdentity(), toBt(j.recA->com)).inverse() * j.frameInObjA;
    btTransform fb = btTransform(btQuaternion::getIdentity(), toBt(j.recB->com)).inverse() * j.frameInObjB;
    if (j.type == JointRec::Type::Hinge)
        static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(fa, fb);
    else
        static_cast<btConeTwistConstraint*>(j.constraint.get())->setFrames(fa, fb);
}

}  // namespace eng::detail

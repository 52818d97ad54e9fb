// Ray casts, sphere casts, overlaps and the capsule sweeps of character bodies.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/character_body.h"
#include "engine/physics/internal/world_impl.h"

namespace eng::detail {
namespace {

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Shared filtering of query callbacks.
struct QueryFilter {
    const WorldImpl& world;
    unsigned mask;
    bool triggers;

    bool accepts(const Collider* c) const {
        if (!c) return false;
        if (c->isTrigger() && !triggers) return false;
        int layer = c->gameObject()->layer();
        return layer >= 0 && layer < kLayerCount && (mask >> layer & 1u) != 0;
    }
    // Objects of one collider are decided here; bodies per child in the result.
    bool acceptsObject(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* p = static_cast<const Proxy*>(o->getUserPointer());
        if (!p) return false;
        if (p->kind == Proxy::Kind::Body) return true;
        return accepts(static_cast<const ColliderRec*>(p)->collider);
    }
};

int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    // The GJK ray test is exact to well under a millimetre on capsules (the
    // default one is off by half a centimetre).
    explicit ClosestRay(QueryFilter f) : filter(f) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = filter.world.resolve(r.m_collisionObject, childIndexOf(r.m_localShapeInfo));
        if (!filter.accepts(c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    QueryFilter filter;
    Collider* collider = nullptr;
    btVector3 normal;
};

struct AllRays : btCollisionWorld::RayResultCallback {
    explicit AllRays(QueryFilter f) : filter(f) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = filter.world.resolve(r.m_collisionObject, childIndexOf(r.m_localShapeInfo));
        if (!filter.accepts(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // One hit per collider: the nearest (a mesh reports every triangle crossed).
        auto [it, fresh] = nearest.emplace(c, Hit{r.m_hitFraction, n});
        if (!fresh && r.m_hitFraction < it->second.fraction) it->second = Hit{r.m_hitFraction, n};
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
    struct Hit {
        btScalar fraction;
        btVector3 normal;
    };
    QueryFilter filter;
    std::unordered_map<Collider*, Hit> nearest;
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(QueryFilter f, const btVector3& d) : filter(f), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Collider* c = filter.world.resolve(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
        if (!filter.accepts(c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Shapes overlapping the sphere at the start are not hits.
        if (r.m_hitFraction <= 0 && n.dot(dir) >= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    QueryFilter filter;
    btVector3 dir;
    Collider* collider = nullptr;
    btVector3 normal, point;
};

RaycastHit makeHit(Collider* c, const Vector3& point, const Vector3& normal, float distance) {
    RaycastHit h;
    h.point = point;
    h.normal = normal.normalized();
    h.distance = distance;
    h.collider = c;
    h.sceneObject = c->gameObject();
    h.rigidbody = c->attachedRigidbody();
    return h;
}

// Validates a query ray; false when it can find nothing.
bool prepareRay(const char* what, const Vector3& origin, const Vector3& dir, float& maxDistance,
                Vector3& unit) {
    if (!finite(origin) || !finite(dir) || std::isnan(maxDistance)) {
        log::warning("Physics::", what, ": non-finite origin, direction or distance");
        return false;
    }
    unit = dir.normalized();
    if (unit.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, Physics::kMaxDistance);
    return true;
}

}  // namespace

std::optional<RaycastHit> WorldImpl::raycast(const Vector3& origin, const Vector3& dir, float maxDistance,
                                             int mask, QueryTriggers triggers) {
    Vector3 unit;
    if (!prepareRay("raycast", origin, dir, maxDistance, unit)) return std::nullopt;
    syncTransforms();
    ClosestRay cb(QueryFilter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide});
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    world_->rayTest(from, to, cb);
    if (!cb.collider) return std::nullopt;
    float distance = cb.m_closestHitFraction * maxDistance;
    return makeHit(cb.collider, origin + unit * distance, fromBt(cb.normal), distance);
}

std::vector<RaycastHit> WorldImpl::raycastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                                              int mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vector3 unit;
    if (!prepareRay("raycastAll", origin, dir, maxDistance, unit)) return out;
    syncTransforms();
    AllRays cb(QueryFilter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide});
    world_->rayTest(toBt(origin), toBt(origin + unit * maxDistance), cb);
    out.reserve(cb.nearest.size());
    for (auto& [c, h] : cb.nearest) {
        float distance = h.fraction * maxDistance;
        out.push_back(makeHit(c, origin + unit * distance, fromBt(h.normal), distance));
    }
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

std::optional<RaycastHit> WorldImpl::sphereCast(const Vector3& origin, float radius, const Vector3& dir,
                                                float maxDistance, int mask, QueryTriggers triggers) {
    Vector3 unit;
    if (!prepareRay("sphereCast", origin, dir, maxDistance, unit)) return std::nullopt;
    if (!std::isfinite(radius)) {
        log::warning("Physics::sphereCast: non-finite radius");
        return std::nullopt;
    }
    if (radius <= 0) return raycast(origin, dir, maxDistance, mask, triggers);
    syncTransforms();
    btSphereShape sphere(radius);
    ClosestSweep cb(QueryFilter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide},
                    toBt(unit));
    btTransform from = toBt(origin, Quaternion::identity());
    btTransform to = toBt(origin + unit * maxDistance, Quaternion::identity());
    world_->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.collider) return std::nullopt;
    float distance = cb.m_closestHitFraction * maxDistance;
    return makeHit(cb.collider, fromBt(cb.point), fromBt(cb.normal), distance);
}

std::vector<Collider*> WorldImpl::overlapSphere(const Vector3& center, float radius, int mask,
                                                QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!finite(center) || !std::isfinite(radius)) {
        log::warning("Physics::overlapSphere: non-finite centre or radius");
        return out;
    }
    if (radius < 0) return out;
    syncTransforms();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(toBt(center, Quaternion::identity()));

    struct Overlaps : btCollisionWorld::ContactResultCallback {
        Overlaps(QueryFilter f, const btCollisionObject* p, std::vector<Collider*>& o)
            : filter(f), probe(p), out(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > 1e-4f) return 0;
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = filter.world.resolve(other, firstIsProbe ? i1 : i0);
            if (!filter.accepts(c)) return 0;
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
            return 0;
        }
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<Collider*>& out;
    };
    Overlaps cb(QueryFilter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide}, &probe,
                out);
    world_->contactTest(&probe, cb);
    return out;
}

// ------------------------------------------------------------ characters ----

namespace {

// What blocks a character: solid colliders outside its own hierarchy on
// layers that collide with its own.
struct CharacterFilter {
    const WorldImpl& world;
    const CharacterBody& self;

    bool accepts(const Collider* c) const {
        if (!c || c == &self || c->isTrigger()) return false;
        const SceneObject* me = self.gameObject();
        for (const SceneObject* o = c->gameObject(); o; o = o->parent())
            if (o == me) return false;
        if (world.layersIgnored(me->layer(), c->gameObject()->layer())) return false;
        return !world.pairIgnored(&self, c);
    }
    bool acceptsObject(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* p = static_cast<const Proxy*>(o->getUserPointer());
        if (!p) return false;
        if (p->kind == Proxy::Kind::Body) return true;
        return accepts(static_cast<const ColliderRec*>(p)->collider);
    }
};

}  // namespace

std::optional<SweepHit> WorldImpl::sweepCharacter(const CharacterBody& self, const Vector3& from,
                                                  const Vector3& to, float minGroundY,
                                                  std::optional<SweepHit>* ground) {
    if (ground) ground->reset();
    Vector3 d = to - from;
    float len = d.magnitude();
    if (len < 1e-6f) return std::nullopt;
    struct Found {
        float fraction = 2;
        Collider* collider = nullptr;
        btVector3 normal, point;
    };
    // Every object is reported (the closest fraction is never lowered), so
    // the nearest walkable hit can be told apart from the nearest hit.
    struct Sweep : btCollisionWorld::ConvexResultCallback {
        Sweep(CharacterFilter f, const btVector3& d, float g) : filter(f), dir(d), minGroundY(g) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            Collider* c = filter.world.resolve(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
            if (!filter.accepts(c)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Surfaces we move away from do not hold us back.
            if (n.dot(dir) >= 0) return m_closestHitFraction;
            auto keep = [&](Found& f) {
                if (r.m_hitFraction >= f.fraction) return;
                f = Found{r.m_hitFraction, c, n, r.m_hitPointLocal};
            };
            keep(nearest);
            if (n.normalized().y() >= minGroundY) keep(ground);
            return m_closestHitFraction;
        }
        CharacterFilter filter;
        btVector3 dir;
        float minGroundY;
        Found nearest, ground;
    };
    float radius = std::max(self.radius(), 1e-3f);
    btCapsuleShape capsule(radius, std::max(self.height() - 2 * radius, 0.0f));
    Sweep cb(CharacterFilter{*this, self}, toBt(d / len), minGroundY);
    world_->convexSweepTest(&capsule, toBt(from, Quaternion::identity()), toBt(to, Quaternion::identity()),
                            cb, 0);
    auto make = [&](const Found& f) {
        SweepHit h;
        h.distance = f.fraction * len;
        h.point = fromBt(f.point);
        h.normal = fromBt(f.normal).normalized();
        h.collider = f.collider;
        return h;
    };
    if (ground && cb.ground.collider) *ground = make(cb.ground);
    if (!cb.nearest.collider) return std::nullopt;
    return make(cb.nearest);
}

std::optional<Vector3> WorldImpl::probeSurface(const CharacterBody& self, const Vector3& origin,
                                               float length) {
    struct Probe : btCollisionWorld::RayResultCallback {
        explicit Probe(CharacterFilter f) : filter(f) {
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            Collider* c = filter.world.resolve(r.m_collisionObject, childIndexOf(r.m_localShapeInfo));
            if (!filter.accepts(c)) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
        CharacterFilter filter;
        btVector3 normal;
    };
    Probe cb(CharacterFilter{*this, self});
    world_->rayTest(toBt(origin), toBt(origin - Vector3::up() * length), cb);
    if (!cb.hasHit()) return std::nullopt;
    return fromBt(cb.normal).normalized();
}

Vector3 WorldImpl::depenetrateCharacter(const CharacterBody& self, const Vector3& center) {
    float radius = std::max(self.radius(), 1e-3f);
    btCapsuleShape capsule(radius, std::max(self.height() - 2 * radius, 0.0f));
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    struct Push : btCollisionWorld::ContactResultCallback {
        Push(CharacterFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.acceptsObject(proxy); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            float depth = -cp.getDistance();
            if (depth <= 1e-4f) return 0;
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            if (!filter.accepts(filter.world.resolve(other, firstIsProbe ? i1 : i0))) return 0;
            // The normal on B points from B towards A.
            btVector3 n = firstIsProbe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            if (depth > deepest) {
                deepest = depth;
                push = n * depth;
            }
            return 0;
        }
        CharacterFilter filter;
        const btCollisionObject* probe;
        float deepest = 0;
        btVector3 push{0, 0, 0};
    };
    Vector3 c = center;
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(toBt(c, Quaternion::identity()));
        Push cb(CharacterFilter{*this, self}, &probe);
        world_->contactTest(&probe, cb);
        if (cb.deepest <= 1e-4f) break;
        c += fromBt(cb.push) * 1.01f;
    }
    return c;
}

void WorldImpl::placeCharacter(CharacterBody& self) {
    ColliderRec* r = self.rec_;
    if (!r) return;
    r->cachedWorld = self.gameObject()->transform().localToWorldMatrix();
    if (r->object && r->inWorld) {
        r->object->setWorldTransform(colliderPose(*r));
        world_->updateSingleAabb(r->object.get());
    }
}

void WorldImpl::noteTouch(CharacterBody& self, const SweepHit& hit) {
    ColliderRec* r = self.rec_;
    if (!r) return;
    if (!r->moved) {
        r->touches.clear();
        r->moved = true;
    }
    if (!hit.collider) return;
    for (const Touch& t : r->touches)
        if (t.other.get() == hit.collider) return;
    r->touches.push_back(Touch{hit.collider, hit.point, hit.normal});
}

}  // namespace eng::detail

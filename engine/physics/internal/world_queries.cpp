// Ray casts, sphere casts, overlaps and the capsule sweeps of character bodies.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ---- exact ray tests for the primitive shapes ----
// The shapes carry the object's scale in their sizes, so the tests run in the
// shape's unscaled frame and distances stay in metres. Rays starting inside a
// shape do not hit it.

bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n) {
    float t0 = -BT_LARGE_FLOAT, t1 = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float ta = (-half[i] - o[i]) * inv, tb = (half[i] - o[i]) * inv;
        float s = -1;
        if (ta > tb) {
            std::swap(ta, tb);
            s = 1;
        }
        if (ta > t0) {
            t0 = ta;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    if (axis < 0 || t0 < 0) return false;
    t = t0;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Where a ray from `o` along `d` is inside an axis-aligned box, as a span
// t0..t1 of its parameter clipped to 0..limit; false when it misses that part.
bool slabSpan(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi, float limit,
              float& t0, float& t1) {
    t0 = 0;
    t1 = limit;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float ta = (lo[i] - o[i]) * inv, tb = (hi[i] - o[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Where a ray enters an axis-aligned box (0 when it starts inside); false when
// it misses it or leaves it before it starts.
bool slabEntry(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi, float& t) {
    float out;
    return slabSpan(o, d, lo, hi, BT_LARGE_FLOAT, t, out);
}

// Slack for comparing a distance met on a bounding box with one met on the
// shape inside it (computed in another frame, so a few ulps apart).
float slackFor(float distance) {
    return 1e-4f + 1e-5f * distance;
}

// The root tests below take the line's squared distance from the axis or
// centre at its closest point, r^2 - |p|^2, rather than b^2 - c: from far off
// the two large squares of the textbook form cancel, and a small ball 100 m
// away came out centimetres (a box edge in a sphere sweep, half a metre) off.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n) {
    btVector3 oc = o - c;
    float b = oc.dot(d);
    float k = oc.length2() - r * r;
    if (k < 0) return false;                      // starts inside
    float disc = r * r - (oc - d * b).length2();  // d is a unit vector
    if (disc < 0) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0) return false;
    t = hit;
    n = (o + d * hit - c) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, int axis, float halfHeight, float r, float& t,
                btVector3& n) {
    // Inside: within r of the axis segment.
    btVector3 onAxis(0, 0, 0);
    onAxis[axis] = std::clamp(o[axis], -halfHeight, halfHeight);
    if ((o - onAxis).length2() < r * r) return false;
    bool found = false;
    float best = BT_LARGE_FLOAT;
    btVector3 o2 = o, d2 = d;
    o2[axis] = 0;
    d2[axis] = 0;
    float a = d2.length2();
    if (a > 1e-12f) {
        float b = o2.dot(d2);
        float disc = a * (r * r - (o2 - d2 * (b / a)).length2());
        if (disc >= 0) {
            float hit = (-b - std::sqrt(disc)) / a;
            float y = o[axis] + d[axis] * hit;
            if (hit >= 0 && std::fabs(y) <= halfHeight) {
                best = hit;
                n = (o2 + d2 * hit) / r;
                found = true;
            }
        }
    }
    for (float side : {-1.0f, 1.0f}) {
        btVector3 c(0, 0, 0);
        c[axis] = side * halfHeight;
        float hit;
        btVector3 nn;
        if (raySphere(o, d, c, r, hit, nn) && hit < best) {
            best = hit;
            n = nn;
            found = true;
        }
    }
    t = best;
    return found;
}

// Distance along the unit ray to a primitive, or false; `handled` false for
// shapes without an exact test here (meshes).
bool rayPrimitive(const btCollisionShape* s, const btTransform& tr, const btVector3& from,
                  const btVector3& dir, float& t, btVector3& normal, bool& handled) {
    handled = true;
    btVector3 o = tr.invXform(from);
    btVector3 d = tr.getBasis().transpose() * dir;
    btVector3 n;
    bool hit = false;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(o, d, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit =
                raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(s)->getRadius(), t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            hit = rayCapsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), t, n);
            break;
        }
        case EMPTY_SHAPE_PROXYTYPE:
            return false;
        default:
            handled = false;
            return false;
    }
    if (hit) normal = tr.getBasis() * n;
    return hit;
}

#if defined(__SSE2__)
__m128 load(const btVector3& v) {
    return _mm_loadu_ps(&v.x());
}

// btRayAabb2's answer for the walk's ray, the three axes at once: the
// same differences and products, the entry the largest of the three
// entries and the exit the smallest exit (the order of its pairwise
// checks changes nothing: each axis enters before it leaves). Its entry on
// an axis is the product with the side the ray meets first, which is the
// smaller of the two products (the inverse's sign orders them; a zero's
// sign may differ, which no comparison sees). Not used when an inverse is
// not finite, where the two would part on NaN.
struct SlabTest {
    SlabTest(const btVector3& origin, const btVector3& inv, float lambda)
        : from(_mm_set_ps(0, origin.z(), origin.y(), origin.x())),
          inverse(_mm_set_ps(0, inv.z(), inv.y(), inv.x())),
          lambdaMax(lambda),
          usable(std::isfinite(inv.x()) && std::isfinite(inv.y()) && std::isfinite(inv.z())) {}
    bool enters(__m128 mins, __m128 maxs, float& t) const {
        const __m128 a = _mm_mul_ps(_mm_sub_ps(mins, from), inverse);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(maxs, from), inverse);
        const __m128 enter = _mm_min_ps(a, b), leave = _mm_max_ps(a, b);
        const __m128 in =
            _mm_max_ss(_mm_max_ss(enter, _mm_shuffle_ps(enter, enter, 1)), _mm_shuffle_ps(enter, enter, 2));
        const __m128 out =
            _mm_min_ss(_mm_min_ss(leave, _mm_shuffle_ps(leave, leave, 1)), _mm_shuffle_ps(leave, leave, 2));
        t = _mm_cvtss_f32(in);
        const float exit = _mm_cvtss_f32(out);
        return t <= exit && t < lambdaMax && exit > 0;
    }
    // The same for two boxes side by side: bit 0 set when the ray meets the
    // first, bit 1 the second.
    int entersPair(__m128 mins0, __m128 maxs0, __m128 mins1, __m128 maxs1, float& t0, float& t1) const {
        const __m128 a0 = _mm_mul_ps(_mm_sub_ps(mins0, from), inverse);
        const __m128 b0 = _mm_mul_ps(_mm_sub_ps(maxs0, from), inverse);
        const __m128 a1 = _mm_mul_ps(_mm_sub_ps(mins1, from), inverse);
        const __m128 b1 = _mm_mul_ps(_mm_sub_ps(maxs1, from), inverse);
        const __m128 enter0 = _mm_min_ps(a0, b0), leave0 = _mm_max_ps(a0, b0);
        const __m128 enter1 = _mm_min_ps(a1, b1), leave1 = _mm_max_ps(a1, b1);
        // Lanes x0 y0 x1 y1 against z0 z0 z1 z1, then each pair's two lanes:
        // the first box's answer in lane 0, the second's in lane 2.
        __m128 in = _mm_max_ps(_mm_shuffle_ps(enter0, enter1, _MM_SHUFFLE(1, 0, 1, 0)),
                               _mm_shuffle_ps(enter0, enter1, _MM_SHUFFLE(2, 2, 2, 2)));
        in = _mm_max_ps(in, _mm_shuffle_ps(in, in, _MM_SHUFFLE(2, 3, 0, 1)));
        __m128 out = _mm_min_ps(_mm_shuffle_ps(leave0, leave1, _MM_SHUFFLE(1, 0, 1, 0)),
                                _mm_shuffle_ps(leave0, leave1, _MM_SHUFFLE(2, 2, 2, 2)));
        out = _mm_min_ps(out, _mm_shuffle_ps(out, out, _MM_SHUFFLE(2, 3, 0, 1)));
        const __m128 met =
            _mm_and_ps(_mm_and_ps(_mm_cmple_ps(in, out), _mm_cmplt_ps(in, _mm_set1_ps(lambdaMax))),
                       _mm_cmpgt_ps(out, _mm_setzero_ps()));
        t0 = _mm_cvtss_f32(in);
        t1 = _mm_cvtss_f32(_mm_movehl_ps(in, in));
        const int bits = _mm_movemask_ps(met);
        return (bits & 1) | (bits >> 1 & 2);
    }
    __m128 from, inverse;
    float lambdaMax;
    bool usable;
};

// The slab test of broadphase nodes, their volumes grown by the extents
// lo..hi of a swept shape, or as they are (Grown false).
template <bool Grown>
struct NodeSlabs {
    const SlabTest& slabs;
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();

    __m128 mins(const btDbvtNode* n) const {
        return Grown ? _mm_sub_ps(load(n->volume.Mins()), hi) : load(n->volume.Mins());
    }
    __m128 maxs(const btDbvtNode* n) const {
        return Grown ? _mm_sub_ps(load(n->volume.Maxs()), lo) : load(n->volume.Maxs());
    }
    bool one(const btDbvtNode* n, float& t) const { return slabs.enters(mins(n), maxs(n), t); }
    // Of a node's two children: bit 0 the first, bit 1 the second.
    int children(const btDbvtNode* n, float& t0, float& t1) const {
        const btDbvtNode* c0 = n->childs[0];
        const btDbvtNode* c1 = n->childs[1];
        return slabs.entersPair(mins(c0), maxs(c0), mins(c1), maxs(c1), t0, t1);
    }
};

// Hands `visit` the proxies of both broadphase trees whose volumes `nodes`
// accepts, in the order Bullet's rayTest hands them to its callback (the
// first tree, then the second; the second child of a node before the first).
// Stops when `visit` answers false.
template <class Nodes, class Visit>
void walkInTreeOrder(const btDbvtBroadphase& broadphase, const Nodes& nodes, Visit visit) {
    thread_local std::vector<const btDbvtNode*> stack(128);
    for (const btDbvt& tree : broadphase.m_sets) {
        float t, t1;
        if (!tree.m_root || !nodes.one(tree.m_root, t)) continue;
        size_t depth = 0;
        stack[depth++] = tree.m_root;
        while (depth) {
            const btDbvtNode* node = stack[--depth];
            if (node->isleaf()) {
                if (!visit(static_cast<const btBroadphaseProxy*>(node->data))) return;
                continue;
            }
            if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
            const int met = nodes.children(node, t, t1);
            if (met & 1) stack[depth++] = node->childs[0];
            if (met & 2) stack[depth++] = node->childs[1];
        }
    }
}

// The nodes whose volumes overlap the box lo..hi (touching counts), as
// Bullet's aabbTest tests them, for walkInTreeOrder.
struct BoxOverlapNodes {
    __m128 lo, hi;
    bool one(const btDbvtNode* n, float&) const {
        const __m128 in =
            _mm_and_ps(_mm_cmple_ps(load(n->volume.Mins()), hi), _mm_cmpge_ps(load(n->volume.Maxs()), lo));
        return (_mm_movemask_ps(in) & 7) == 7;
    }
    int children(const btDbvtNode* n, float& t0, float& t1) const {
        return (one(n->childs[0], t0) ? 1 : 0) | (one(n->childs[1], t1) ? 2 : 0);
    }
};
#endif

// Walks the colliders whose bounds a ray or a sweep from `from` along `dir`
// crosses, and hands each one the filter accepts (compound children one by
// one) to Derived::test.
template <class Derived>
class BroadphaseWalker : public btBroadphaseRayCallback {
  public:
    BroadphaseWalker(QueryFilter f, const btVector3& from, const btVector3& dir, float maxDistance)
        : filter_(f), from_(from), dir_(dir), max_(maxDistance) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = maxDistance;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter_.acceptsObject(proxy)) return true;
        // The tree is walked in its own order, not front to back: a collider
        // whose bounds begin past the nearest hit so far cannot come nearer.
        if (pruneBeyond_ != kNowhere) {
            const btVector3 grow(self().inflation(), self().inflation(), self().inflation());
            float enter;
            if (!slabEntry(from_, dir_, proxy->m_aabbMin - grow, proxy->m_aabbMax + grow, enter) ||
                enter > pruneBeyond_)
                return true;
        }
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = co->getCollisionShape();
        const btTransform& tr = co->getWorldTransform();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* cs = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                Collider* c = filter_.world.resolve(co, i);
                if (filter_.accepts(c))
                    self().test(c, co, cs->getChildShape(i), tr * cs->getChildTransform(i));
            }
            return true;
        }
        Collider* c = filter_.world.resolve(co, -1);
        if (filter_.accepts(c)) self().test(c, co, shape, tr);
        return true;
    }

    // Walks both of the broadphase's trees as its own rayTest does (the same
    // bounds test on every node, so the same colliders are met), but the
    // nearer child first and without going down a node that begins past the
    // nearest hit so far. Only the order differs, which decides nothing but a
    // tie: Derived::tied() tells when two colliders were hit at the same
    // distance, and the caller then asks the tree in its own order. A ray
    // without extents tests the node volumes as they are (Bullet takes zero
    // extents from them, which changes no bit).
    void walkNearestFirst(const btDbvtBroadphase& broadphase) {
#if defined(__SSE2__)
        if (const SlabTest slabs(from_, m_rayDirectionInverse, m_lambda_max); slabs.usable) {
            walkNearestFirst(broadphase, NodeSlabs<false>{slabs});
            return;
        }
#endif
        walkNearestFirst(broadphase, RayAabbNodes{*this, btVector3(0, 0, 0), btVector3(0, 0, 0)});
    }
    void walkNearestFirst(const btDbvtBroadphase& broadphase, const btVector3& aabbMin,
                          const btVector3& aabbMax) {
#if defined(__SSE2__)
        if (const SlabTest slabs(from_, m_rayDirectionInverse, m_lambda_max); slabs.usable) {
            walkNearestFirst(broadphase, NodeSlabs<true>{slabs, load(aabbMin), load(aabbMax)});
            return;
        }
#endif
        walkNearestFirst(broadphase, RayAabbNodes{*this, aabbMin, aabbMax});
    }

    // Every candidate, in the order Bullet's rayTest gives them (a ray without
    // extents).
    void walkInTreeOrder(btDbvtBroadphase& broadphase) {
#if defined(__SSE2__)
        if (const SlabTest slabs(from_, m_rayDirectionInverse, m_lambda_max); slabs.usable) {
            eng::detail::walkInTreeOrder(broadphase, NodeSlabs<false>{slabs},
                                         [&](const btBroadphaseProxy* proxy) {
                                             process(proxy);
                                             return true;
                                         });
            return;
        }
#endif
        broadphase.rayTest(from_, from_ + dir_ * max_, *this);
    }

  private:
    // Bullet's own node test, where the three-axis one cannot be used.
    struct RayAabbNodes {
        const BroadphaseWalker& walk;
        btVector3 aabbMin, aabbMax;
        bool one(const btDbvtNode* n, float& t) const {
            const btVector3 bounds[2] = {n->volume.Mins() - aabbMax, n->volume.Maxs() - aabbMin};
            return btRayAabb2(walk.from_, walk.m_rayDirectionInverse, walk.m_signs, bounds, t, 0,
                              walk.m_lambda_max);
        }
        int children(const btDbvtNode* n, float& t0, float& t1) const {
            return (one(n->childs[0], t0) ? 1 : 0) | (one(n->childs[1], t1) ? 2 : 0);
        }
    };

    template <class Nodes>
    void walkNearestFirst(const btDbvtBroadphase& broadphase, const Nodes& nodes) {
        auto& stack = walkStack();
        for (const btDbvt& tree : broadphase.m_sets) {
            float t;
            if (!tree.m_root || !nodes.one(tree.m_root, t)) continue;
            size_t depth = 0;
            stack[depth++] = {tree.m_root, t};
            while (depth) {
                const Pending p = stack[--depth];
                if (p.enter > pruneBeyond_) continue;
                if (p.node->isleaf()) {
                    process(static_cast<const btBroadphaseProxy*>(p.node->data));
                    continue;
                }
                if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
                float t0, t1;
                const int met = nodes.children(p.node, t0, t1);
                const bool in0 = met & 1, in1 = met & 2;
                // The nearer one goes on top.
                if (in0 && in1 && t0 > t1) {
                    stack[depth++] = {p.node->childs[0], t0};
                    stack[depth++] = {p.node->childs[1], t1};
                } else {
                    if (in1) stack[depth++] = {p.node->childs[1], t1};
                    if (in0) stack[depth++] = {p.node->childs[0], t0};
                }
            }
        }
    }

  protected:
    Derived& self() {
        return static_cast<Derived&>(*this);
    }

    struct Pending {
        const btDbvtNode* node;
        float enter;
    };
    static std::vector<Pending>& walkStack() {
        thread_local std::vector<Pending> stack(128);
        return stack;
    }

    // Where a candidate must begin to be passed over: just past the nearest
    // hit so far (nowhere while there is none, or it lies at the very end).
    void nearestIs(float near) {
        pruneBeyond_ = near < max_ ? near + slackFor(near) : kNowhere;
    }
    static constexpr float kNowhere = std::numeric_limits<float>::infinity();

    QueryFilter filter_;
    btVector3 from_, dir_;
    float max_;
    float pruneBeyond_ = kNowhere;
};

// Keeps the nearest hit of a ray (or the nearest hit on each collider).
class RayWalker : public BroadphaseWalker<RayWalker> {
  public:
    struct Hit {
        float distance;
        btVector3 normal;
    };

    RayWalker(QueryFilter f, const btVector3& from, const btVector3& dir, float maxDistance, bool all)
        : BroadphaseWalker(f, from, dir, maxDistance), all_(all) {}

    Collider* nearestCollider() const { return best_; }
    // Another collider was hit at the nearest distance too (or a distance
    // was not a number): which one is the answer depends on the order.
    bool tied() const { return tied_ || unordered_; }
    const Hit& nearestHit() const { return bestHit_; }
    // Each collider once, in the order the tree met them.
    const std::vector<std::pair<Collider*, Hit>>& hits() const { return hits_; }

  private:
    friend class BroadphaseWalker<RayWalker>;
    float inflation() const { return 0; }
    void test(Collider* c, btCollisionObject* co, const btCollisionShape* s, const btTransform& tr) {
        float t;
        btVector3 n;
        bool handled;
        if (rayPrimitive(s, tr, from_, dir_, t, n, handled)) {
            add(c, t, n);
        } else if (!handled) {
            btVector3 to = from_ + dir_ * max_;
            btCollisionWorld::ClosestRayResultCallback cb(from_, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                            btTransform(btQuaternion::getIdentity(), to), co, s, tr, cb);
            if (cb.hasHit()) add(c, cb.m_closestHitFraction * max_, cb.m_hitNormalWorld);
        }
    }
    // Every hit is kept for a list of all (which passes nothing over); the
    // nearest only otherwise.
    void add(Collider* c, float t, const btVector3& n) {
        if (t > max_) return;
        if (all_) {
            auto it = std::find_if(hits_.begin(), hits_.end(), [&](const auto& h) { return h.first == c; });
            if (it == hits_.end())
                hits_.emplace_back(c, Hit{t, n});
            else if (t < it->second.distance)
                it->second = Hit{t, n};
        } else {
            if (std::isnan(t)) unordered_ = true;
            if (!best_ || t < bestHit_.distance) {
                best_ = c;
                bestHit_ = Hit{t, n};
                tied_ = false;
                nearestIs(t);
            } else if (t == bestHit_.distance && c != best_) {
                tied_ = true;
            }
        }
    }

    bool all_;
    bool tied_ = false, unordered_ = false;
    Collider* best_ = nullptr;
    Hit bestHit_{0, btVector3(0, 0, 0)};
    std::vector<std::pair<Collider*, Hit>> hits_;
};

// Whether a sphere touches a primitive; `handled` false for shapes without an
// exact test here (meshes).
bool spherePrimitive(const btCollisionShape* s, const btTransform& tr, const btVector3& center, float radius,
                     bool& handled) {
    handled = true;
    btVector3 p = tr.invXform(center);
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                        std::clamp(p.z(), -h.z(), h.z()));
            return (p - q).length2() <= radius * radius;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = radius + static_cast<const btSphereShape*>(s)->getRadius();
            return p.length2() <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            btVector3 q(0, 0, 0);
            q[c->getUpAxis()] = std::clamp(p[c->getUpAxis()], -c->getHalfHeight(), c->getHalfHeight());
            float r = radius + c->getRadius();
            return (p - q).length2() <= r * r;
        }
        case EMPTY_SHAPE_PROXYTYPE:
            return false;
        default:
            handled = false;
            return false;
    }
}

// ---- exact sphere sweeps for the primitive shapes ----
// A sphere of radius r swept against a shape is a ray against the shape grown
// by r: a sphere or capsule of radius R + r, or a box with rounded edges (the
// box grown along each axis in turn plus a capsule along each edge). A sphere
// that already touches the shape at the start does not hit it.

bool sweepBox(const btVector3& o, const btVector3& d, const btVector3& h, float r, float& t, btVector3& n) {
    // The nearest of the fifteen pieces wins, the first in the order faces
    // and edges of x, of y, of z when two are equally near. The faces go
    // first; an edge whose capsule's box (with room for rounding) the ray
    // misses, or enters past the nearest so far, cannot win and is not tested.
    float best = BT_LARGE_FLOAT;
    int bestOrder = -1;
    auto keep = [&](bool hit, float ti, const btVector3& ni, int order) {
        if (hit && (ti < best || (ti == best && order < bestOrder))) {
            best = ti;
            bestOrder = order;
            n = ni;
        }
    };
    float ti;
    btVector3 ni;
    for (int a = 0; a < 3; ++a) {
        btVector3 grown = h;
        grown[a] += r;
        const bool hit = rayBox(o, d, grown, ti, ni);
        keep(hit, ti, ni, 5 * a);
    }
    // An edge's box is, along each axis, either the whole grown box or the
    // slab of r (and room) about one side: where the ray is within each of
    // those, per axis.
    const float room = 0.01f + 1e-4f * (o.length() + h.length());
    struct Span {
        float in = 0, out = BT_LARGE_FLOAT;
    };
    auto span = [&](int i, float lo, float hi) {
        Span s;
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo || o[i] > hi) s.in = BT_LARGE_FLOAT, s.out = -1;
            return s;
        }
        float inv = 1.0f / d[i];
        float ta = (lo - o[i]) * inv, tb = (hi - o[i]) * inv;
        if (ta > tb) std::swap(ta, tb);
        s.in = ta;
        s.out = tb;
        return s;
    };
    Span along[3], side[3][2];
    for (int i = 0; i < 3; ++i) {
        const float w = r + room;
        along[i] = span(i, -h[i] - w, h[i] + w);
        side[i][0] = span(i, -h[i] - w, -h[i] + w);
        side[i][1] = span(i, h[i] - w, h[i] + w);
    }
    for (int a = 0; a < 3; ++a) {
        // The four edges along axis a.
        int b = (a + 1) % 3, c = (a + 2) % 3;
        int order = 5 * a;
        for (int sb = 0; sb < 2; ++sb)
            for (int sc = 0; sc < 2; ++sc) {
                ++order;
                const float enter = std::max({0.0f, along[a].in, side[b][sb].in, side[c][sc].in});
                const float leave = std::min({along[a].out, side[b][sb].out, side[c][sc].out});
                if (enter > leave || (bestOrder >= 0 && enter > best)) continue;
                btVector3 edge(0, 0, 0);
                edge[b] = sb ? h[b] : -h[b];
                edge[c] = sc ? h[c] : -h[c];
                const bool hit = rayCapsule(o - edge, d, a, h[a], r, ti, ni);
                keep(hit, ti, ni, order);
            }
    }
    t = best;
    return bestOrder >= 0;
}

// Distance the sphere centre travels along the unit ray before touching a
// primitive; `handled` false for shapes without an exact test here (meshes).
bool sweepPrimitive(const btCollisionShape* s, const btTransform& tr, const btVector3& from,
                    const btVector3& dir, float r, float& t, btVector3& normal, bool& handled) {
    if (spherePrimitive(s, tr, from, r, handled)) return false;  // overlapping at the start
    if (!handled) return false;
    btVector3 o = tr.invXform(from);
    btVector3 d = tr.getBasis().transpose() * dir;
    btVector3 n;
    bool hit = false;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            // The rounded box lies inside the box grown by r (and a little more) on every side.
            const btVector3 grown = h + btVector3(r, r, r) * 1.001f + btVector3(1e-4f, 1e-4f, 1e-4f);
            float enter;
            hit = slabEntry(o, d, -grown, grown, enter) && sweepBox(o, d, h, r, t, n);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(s)->getRadius() + r,
                            t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            hit = rayCapsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius() + r, t, n);
            break;
        }
        default:
            return false;
    }
    if (hit) normal = tr.getBasis() * n;
    return hit;
}

// Whether the part of a sweep's centre path from `a` along `d` (up to `limit`
// of it) that passes a triangle's bounds (grown by `reach`) comes within
// `reach` of its plane.
bool pathNearsTriangle(const btVector3* tri, const btVector3& a, const btVector3& d, float reach,
                       float limit) {
    btVector3 lo = tri[0], hi = tri[0];
    lo.setMin(tri[1]);
    lo.setMin(tri[2]);
    hi.setMax(tri[1]);
    hi.setMax(tri[2]);
    const btVector3 grow(reach, reach, reach);
    float t0, t1;
    if (!slabSpan(a, d, lo - grow, hi + grow, limit, t0, t1)) return false;
    btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
    const float len = n.length();
    if (len <= 1e-12f) return true;
    n /= len;
    const float s0 = n.dot(a + d * t0 - tri[0]), s1 = n.dot(a + d * t1 - tri[0]);
    return !((s0 > reach && s1 > reach) || (s0 < -reach && s1 < -reach));
}

// A sphere swept against a scaled triangle mesh, as Bullet's
// objectQuerySingle sweeps it (the same triangles in the same order, each
// cast the same way, hits reported to `cb` the same way), but a triangle the
// sphere's path does not come within a centimetre of is not cast at: Bullet's
// cast reports only triangles it comes within a millimetre of. Nor is one the
// path does not come that near before the nearest hit so far: its hit could
// not be reported. Bullet casts at every triangle in the bounds of the whole
// sweep, which for a long sweep is most of the mesh.
void sweepMesh(const btConvexShape& sphere, float r, const btTransform& from, const btTransform& to,
               const btCollisionObject* co, const btConcaveShape& mesh, const btTransform& tr,
               btCollisionWorld::ConvexResultCallback& cb) {
    struct Cast : btTriangleConvexcastCallback {
        Cast(const btConvexShape& s, const btTransform& from, const btTransform& to, const btTransform& tr,
             float margin, btCollisionWorld::ConvexResultCallback& cb, const btCollisionObject* co)
            : btTriangleConvexcastCallback(&s, from, to, tr, margin), result(cb), object(co) {}
        void processTriangle(btVector3* tri, int part, int index) override {
            const float limit = std::min({1.0f, m_hitFraction, result.m_closestHitFraction});
            if (pathNearsTriangle(tri, a, d, reach, limit))
                btTriangleConvexcastCallback::processTriangle(tri, part, index);
        }
        btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                           int index) override {
            btCollisionWorld::LocalShapeInfo info;
            info.m_shapePart = part;
            info.m_triangleIndex = index;
            if (fraction > result.m_closestHitFraction) return fraction;
            btCollisionWorld::LocalConvexResult hit(object, &info, normal, point, fraction);
            return result.addSingleResult(hit, true);
        }
        btCollisionWorld::ConvexResultCallback& result;
        const btCollisionObject* object;
        btVector3 a, d;
        float reach = 0;
    };
    const btTransform toLocal = tr.inverse();
    const btVector3 fromLocal = toLocal * from.getOrigin(), toLocalEnd = toLocal * to.getOrigin();
    Cast cast(sphere, from, to, tr, mesh.getMargin(), cb, co);
    cast.m_hitFraction = cb.m_closestHitFraction;
    cast.m_allowedPenetration = 0;
    cast.a = fromLocal;
    cast.d = toLocalEnd - fromLocal;
    cast.reach = r + mesh.getMargin() + 0.01f;
    btVector3 boxMin, boxMax;
    sphere.getAabb(btTransform(toLocal.getBasis() * to.getBasis()), boxMin, boxMax);
    btVector3 lo = fromLocal, hi = fromLocal;
    lo.setMin(toLocalEnd);
    hi.setMax(toLocalEnd);
    mesh.processAllTriangles(&cast, lo + boxMin, hi + boxMax);
}

// The nearest hit of a swept sphere, over the colliders whose bounds the
// sweep crosses.
class SweepWalker : public BroadphaseWalker<SweepWalker> {
  public:
    SweepWalker(QueryFilter f, const btVector3& from, const btVector3& dir, float maxDistance, float radius)
        : BroadphaseWalker(f, from, dir, maxDistance), radius_(radius), sphere_(radius) {}

    Collider* collider = nullptr;
    float distance = 0;
    btVector3 normal{0, 0, 0};
    bool tied() const { return tied_ || unordered_; }

  private:
    friend class BroadphaseWalker<SweepWalker>;
    bool tied_ = false, unordered_ = false;
    float inflation() const { return radius_; }
    void test(Collider* c, btCollisionObject* co, const btCollisionShape* s, const btTransform& tr) {
        float t;
        btVector3 n;
        bool handled = false;
        if (sweepPrimitive(s, tr, from_, dir_, radius_, t, n, handled)) {
            add(c, t, n);
        } else if (!handled && s->getShapeType() != EMPTY_SHAPE_PROXYTYPE && !s->isConvex()) {
            // Meshes: Bullet's sweep.
            struct Nearest : btCollisionWorld::ConvexResultCallback {
                explicit Nearest(const btVector3& d) : dir(d) {}
                btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                         bool normalInWorldSpace) override {
                    btVector3 nn =
                        normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                    // Touching at the start and moving away is no hit.
                    if (r.m_hitFraction <= 0 && nn.dot(dir) >= 0) return m_closestHitFraction;
                    m_closestHitFraction = r.m_hitFraction;
                    normal = nn;
                    found = true;
                    return r.m_hitFraction;
                }
                btVector3 dir;
                btVector3 normal{0, 0, 0};
                bool found = false;
            } cb(dir_);
            const btTransform start(btQuaternion::getIdentity(), from_),
                end(btQuaternion::getIdentity(), from_ + dir_ * max_);
            if (s->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
                sweepMesh(sphere_, radius_, start, end, co, *static_cast<const btConcaveShape*>(s), tr, cb);
            else
                btCollisionWorld::objectQuerySingle(&sphere_, start, end, co, s, tr, cb, 0);
            if (cb.found) add(c, cb.m_closestHitFraction * max_, cb.normal);
        }
    }
    void add(Collider* c, float t, const btVector3& n) {
        if (std::isnan(t)) unordered_ = true;
        if (t > max_) return;
        if (collider && t >= distance) {
            if (t == distance && c != collider) tied_ = true;
            return;
        }
        collider = c;
        distance = t;
        normal = n.normalized();
        tied_ = false;
        nearestIs(t);
    }

    float radius_;
    btSphereShape sphere_;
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

// What the checks make of a query ray: not finite (which warns), nothing to
// find (no direction or no length), or a unit direction and a distance within
// the world's reach.
enum class RayCheck { Bad, Empty, Ok };

RayCheck checkRay(const Vector3& origin, const Vector3& dir, float& maxDistance, Vector3& unit) {
    if (!finite(origin) || !finite(dir) || std::isnan(maxDistance)) return RayCheck::Bad;
    unit = dir.normalized();
    if (unit.sqrMagnitude() == 0 || !(maxDistance > 0)) return RayCheck::Empty;
    maxDistance = std::min(maxDistance, Physics::kMaxDistance);
    return RayCheck::Ok;
}

// Validates a query ray; false when it can find nothing.
bool prepareRay(const char* what, const Vector3& origin, const Vector3& dir, float& maxDistance,
                Vector3& unit) {
    const RayCheck check = checkRay(origin, dir, maxDistance, unit);
    if (check == RayCheck::Bad) log::warning("Physics::", what, ": non-finite origin, direction or distance");
    return check == RayCheck::Ok;
}

}  // namespace

// What a ray does to the world before it looks: the moved transforms brought
// in, the held bodies along it placed.
bool WorldImpl::readyRay(const char* what, const Vector3& origin, const Vector3& dir, float& maxDistance,
                         int mask, Vector3& unit) {
    if (!prepareRay(what, origin, dir, maxDistance, unit)) return false;
    syncTransforms();
    settleNear(origin, origin + unit * maxDistance, 0, static_cast<unsigned>(mask));
    return true;
}

void WorldImpl::skipRaycast(const Vector3& origin, const Vector3& dir, float maxDistance, int mask,
                            const char* what) {
    Vector3 unit;
    readyRay(what, origin, dir, maxDistance, mask, unit);
}

bool WorldImpl::rayChangesWorld(const Vector3& origin, const Vector3& dir, float maxDistance, int mask) {
    // A ray the checks turn away changes nothing, but one that warns is said to (the warning is its effect).
    Vector3 unit;
    const RayCheck check = checkRay(origin, dir, maxDistance, unit);
    if (check != RayCheck::Ok) return check == RayCheck::Bad;
    return !dirty_.empty() ||
           heldNear(origin, origin + unit * maxDistance, 0, static_cast<unsigned>(mask), nullptr);
}

std::optional<RaycastHit> WorldImpl::raycast(const Vector3& origin, const Vector3& dir, float maxDistance,
                                             int mask, QueryTriggers triggers) {
    Vector3 unit;
    if (!readyRay("raycast", origin, dir, maxDistance, mask, unit)) return std::nullopt;
    const QueryFilter filter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide};
    std::optional<RayWalker> walk(std::in_place, filter, toBt(origin), toBt(unit), maxDistance, false);
    walk->walkNearestFirst(*broadphase_);
    if (walk->tied()) {
        walk.emplace(filter, toBt(origin), toBt(unit), maxDistance, false);
        broadphase_->rayTest(toBt(origin), toBt(origin + unit * maxDistance), *walk);
    }
    if (!walk->nearestCollider()) return std::nullopt;
    float distance = walk->nearestHit().distance;
    return makeHit(walk->nearestCollider(), origin + unit * distance, fromBt(walk->nearestHit().normal),
                   distance);
}

std::vector<RaycastHit> WorldImpl::raycastAll(const Vector3& origin, const Vector3& dir, float maxDistance,
                                              int mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vector3 unit;
    if (!readyRay("raycastAll", origin, dir, maxDistance, mask, unit)) return out;
    RayWalker walk(QueryFilter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide},
                   toBt(origin), toBt(unit), maxDistance, true);
    // Every hit is kept, so nothing is skipped: the tree's own order, which
    // orders hits at equal distances.
    walk.walkInTreeOrder(*broadphase_);
    out.reserve(walk.hits().size());
    for (auto& [c, h] : walk.hits())
        out.push_back(makeHit(c, origin + unit * h.distance, fromBt(h.normal), h.distance));
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

WorldImpl::SweepStart WorldImpl::readySweep(const Vector3& origin, float radius, const Vector3& dir,
                                            float& maxDistance, int mask, Vector3& unit) {
    if (!prepareRay("sphereCast", origin, dir, maxDistance, unit)) return SweepStart::None;
    if (!std::isfinite(radius)) {
        log::warning("Physics::sphereCast: non-finite radius");
        return SweepStart::None;
    }
    if (radius <= 0) return SweepStart::Ray;
    syncTransforms();
    settleNear(origin, origin + unit * maxDistance, radius, static_cast<unsigned>(mask));
    return SweepStart::Walk;
}

void WorldImpl::skipSphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                               int mask) {
    Vector3 unit;
    if (readySweep(origin, radius, dir, maxDistance, mask, unit) == SweepStart::Ray)
        skipRaycast(origin, dir, maxDistance, mask, "sphereCast");
}

std::optional<RaycastHit> WorldImpl::sphereCast(const Vector3& origin, float radius, const Vector3& dir,
                                                float maxDistance, int mask, QueryTriggers triggers) {
    Vector3 unit;
    const SweepStart start = readySweep(origin, radius, dir, maxDistance, mask, unit);
    if (start == SweepStart::None) return std::nullopt;
    if (start == SweepStart::Ray) return raycast(origin, dir, maxDistance, mask, triggers);
    const QueryFilter filter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide};
    const btVector3 ext(radius, radius, radius);
    std::optional<SweepWalker> walk(std::in_place, filter, toBt(origin), toBt(unit), maxDistance, radius);
    walk->walkNearestFirst(*broadphase_, -ext, ext);
    if (walk->tied()) {
        walk.emplace(filter, toBt(origin), toBt(unit), maxDistance, radius);
        broadphase_->rayTest(toBt(origin), toBt(origin + unit * maxDistance), *walk, -ext, ext);
    }
    if (!walk->collider) return std::nullopt;
    Vector3 normal = fromBt(walk->normal);
    Vector3 point = origin + unit * walk->distance - normal * radius;
    return makeHit(walk->collider, point, normal, walk->distance);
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
    radius = std::max(radius, 1e-4f);
    settleNear(center, center, radius, static_cast<unsigned>(mask));
    QueryFilter filter{*this, static_cast<unsigned>(mask), triggers == QueryTriggers::Collide};
    btVector3 c = toBt(center);

    // Candidates by bounds, then an exact test per shape.
    struct Candidates : btBroadphaseAabbCallback {
        explicit Candidates(const QueryFilter& f) : filter(f) {}
        bool process(const btBroadphaseProxy* proxy) override {
            if (filter.acceptsObject(proxy))
                found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        const QueryFilter& filter;
        std::vector<btCollisionObject*> found;
    };
    Candidates candidates(filter);
    btVector3 ext(radius, radius, radius);
    broadphase_->aabbTest(c - ext, c + ext, candidates);

    std::unique_ptr<btSphereShape> sphere;
    std::unique_ptr<btCollisionObject> probe;
    auto add = [&](Collider* col) {
        if (std::find(out.begin(), out.end(), col) == out.end()) out.push_back(col);
    };
    auto test = [&](Collider* col, btCollisionObject* co, const btCollisionShape* s, const btTransform& tr) {
        bool handled;
        if (spherePrimitive(s, tr, c, radius, handled)) {
            add(col);
            return;
        }
        if (handled) return;
        // Meshes: Bullet's contact test against a probe sphere.
        if (!probe) {
            sphere = std::make_unique<btSphereShape>(radius);
            probe = std::make_unique<btCollisionObject>();
            probe->setCollisionShape(sphere.get());
            probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
        }
        struct Touch : btCollisionWorld::ContactResultCallback {
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (cp.getDistance() <= 1e-4f) touched = true;
                return 0;
            }
            bool touched = false;
        } cb;
        world_->contactPairTest(probe.get(), co, cb);
        if (cb.touched) add(col);
    };
    for (btCollisionObject* co : candidates.found) {
        const btCollisionShape* shape = co->getCollisionShape();
        const btTransform& tr = co->getWorldTransform();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* cs = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                Collider* col = resolve(co, i);
                if (!filter.accepts(col)) continue;
                bool handled;
                if (spherePrimitive(cs->getChildShape(i), tr * cs->getChildTransform(i), c, radius, handled))
                    add(col);
            }
            continue;
        }
        Collider* col = resolve(co, -1);
        if (filter.accepts(col)) test(col, co, shape, tr);
    }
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

// Whether a capsule (radius r about the segment of half height hh along y
// through `center`) is farther than `gap` from a box, sphere or capsule:
// apart by more than that along one of the shape's own axes. False for
// other shapes.
bool capsuleClearOf(const btCollisionShape& shape, const btTransform& tr, const btVector3& center, float r,
                    float hh, float gap) {
    btVector3 half;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            break;
        case SPHERE_SHAPE_PROXYTYPE: {
            const float radius = static_cast<const btSphereShape&>(shape).getRadius();
            half = btVector3(radius, radius, radius);
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto& c = static_cast<const btCapsuleShape&>(shape);
            const float radius = c.getRadius();
            half = btVector3(radius, radius, radius);
            half[c.getUpAxis()] += c.getHalfHeight();
            break;
        }
        default:
            return false;
    }
    const btMatrix3x3& basis = tr.getBasis();
    const btVector3 o = tr.invXform(center);
    for (int i = 0; i < 3; ++i) {
        // The capsule's reach along the shape's axis i: its segment's (y
        // seen from the shape's frame) plus its radius.
        const float reach = std::fabs(basis[1][i]) * hh + r + half[i] + gap;
        if (std::fabs(o[i]) > reach) return true;
    }
    return false;
}

// Bullet's convexSweepTest over this broadphase: the same candidates, met in
// the same order (both trees, each walked as Bullet's rayTest walks it, every
// node given the same bounds test, here the three axes at once), each swept
// the same way. False, having done nothing, where that bounds test cannot be
// used; the caller then asks Bullet. A sweep against a primitive asked
// before with the same inputs is answered from `memo`.
bool convexSweepInTreeOrder(const btDbvtBroadphase& broadphase, const btConvexShape& shape,
                            const btTransform& from, const btTransform& to,
                            btCollisionWorld::ConvexResultCallback& cb, float allowedPenetration,
                            ConvexCastMemo& memo) {
#if defined(__SSE2__)
    // The ray and the swept shape's bounds, as Bullet's sweep sets them up.
    const btVector3 step = to.getOrigin() - from.getOrigin();
    const btVector3 dir = step.fuzzyZero() ? btVector3(0, 0, 0) : step.normalized();
    btVector3 inverse;
    for (int i = 0; i < 3; ++i) inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    const SlabTest slabs(from.getOrigin(), inverse, dir.dot(step));
    if (!slabs.usable) return false;
    btVector3 lo, hi;
    if (from.getBasis() == btMatrix3x3::getIdentity() && to.getBasis() == btMatrix3x3::getIdentity()) {
        // No turn: Bullet's bounds of the swept shape are the shape's own,
        // with nothing added for a turn.
        shape.getAabb(btTransform::getIdentity(), lo, hi);
    } else {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from, to, 1, linear, angular);
        btTransform turn = btTransform::getIdentity();
        turn.setRotation(from.getRotation());
        shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1, lo, hi);
    }
    walkInTreeOrder(broadphase, NodeSlabs<true>{slabs, load(lo), load(hi)},
                    [&](const btBroadphaseProxy* proxy) {
                        if (cb.m_closestHitFraction == 0) return false;
                        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
                        if (cb.needsCollision(co->getBroadphaseHandle()))
                            memo.query(shape, from, to, *co, cb, allowedPenetration);
                        return true;
                    });
    return true;
#else
    return false;
#endif
}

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
    const btTransform start = toBt(from, Quaternion::identity()), end = toBt(to, Quaternion::identity());
    if (!convexSweepInTreeOrder(*broadphase_, capsule, start, end, cb, 0, castMemo_))
        world_->convexSweepTest(&capsule, start, end, cb, 0);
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
    // Bullet's contact test reports a penetration only where the shapes
    // overlap (its distances are exact to far less than a millimetre); when
    // everything the capsule's bounds meet is a primitive well clear of it,
    // there is nothing to push it out of.
#if defined(__SSE2__)
    {
        const CharacterFilter filter{*this, self};
        const btVector3 at = toBt(center);
        btVector3 lo, hi;
        capsule.getAabb(btTransform(btQuaternion::getIdentity(), at), lo, hi);
        bool clear = true;
        const float atLength = at.length();
        walkInTreeOrder(
            *broadphase_, BoxOverlapNodes{load(lo), load(hi)}, [&](const btBroadphaseProxy* proxy) {
                if (!filter.acceptsObject(proxy)) return true;
                auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                const float gap = 5e-3f + 1e-5f * (atLength + co->getWorldTransform().getOrigin().length());
                clear = capsuleClearOf(*co->getCollisionShape(), co->getWorldTransform(), at,
                                       capsule.getRadius(), capsule.getHalfHeight(), gap);
                return clear;
            });
        if (clear) return center;
    }
#endif
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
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
    cachedWorld(*r) = self.gameObject()->transform().localToWorldMatrix();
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

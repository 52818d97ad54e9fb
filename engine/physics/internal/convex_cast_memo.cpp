/*
 * Turns the inputs of a sweep into a fixed row of 32-bit words, hashes the row to one of 64
 * entries, and either replays the stored report or runs Bullet's sweep while recording it. Each
 * entry holds one key, so a sweep landing on an occupied entry with another key replaces it.
 * Sweeps that can't be keyed go straight to Bullet and leave the entries alone.
 */
#include "engine/physics/internal/convex_cast_memo.h"

#include <cstring>

namespace eng::detail {
namespace {

struct KeyWriter {
    std::uint32_t* out;
    void put(float f) {
        std::uint32_t w;
        // Copies the bits, so 0.0 and -0.0 make different keys: that costs a fresh sweep, never a
        // wrong match.
        std::memcpy(&w, &f, sizeof w);
        *out++ = w;
    }
    // Leaves out btVector3's fourth float, which is padding and could make equal vectors differ.
    void put(const btVector3& v) {
        put(v.x());
        put(v.y());
        put(v.z());
    }
    void put(const btTransform& t) {
        for (int i = 0; i < 3; ++i) put(t.getBasis()[i]);
        put(t.getOrigin());
    }
    // Everything Bullet's sweep reads of a shape; false for the shapes whose
    // sweep reads more (meshes, hulls, compounds).
    bool put(const btCollisionShape& s) {
        const int type = s.getShapeType();
        if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
            return false;
        // The cast relies on the type test above: all three kinds derive from
        // btConvexInternalShape.
        auto& convex = static_cast<const btConvexInternalShape&>(s);
        *out++ = static_cast<std::uint32_t>(type);
        *out++ = type == CAPSULE_SHAPE_PROXYTYPE
                     ? static_cast<std::uint32_t>(static_cast<const btCapsuleShape&>(s).getUpAxis())
                     : 0u;
        put(convex.getImplicitShapeDimensions());
        put(convex.getLocalScaling());
        put(convex.getMargin());
        return true;
    }
};

std::uint32_t hashOf(const std::uint32_t* words, int n) {
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i) h = (h ^ words[i]) * 16777619u;
    // The entry is picked by the low six bits, which multiplication never feeds from higher ones.
    // Round floats such as 1.0 (0x3F800000) differ only high up, so the high bits are folded down.
    return h ^ (h >> 15);
}

}  // namespace

bool ConvexCastMemo::makeKey(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                             const btCollisionObject& object, float closest, float allowedPenetration,
                             Key& key) {
    KeyWriter w{key.words.data()};
    if (!w.put(cast) || !w.put(*object.getCollisionShape())) return false;
    w.put(from);
    w.put(to);
    w.put(object.getWorldTransform());
    w.put(closest);
    w.put(allowedPenetration);
    // Holds when exactly 9 + 9 + 36 + 2 = 56 words were written; a field added to the writer needs
    // kKeyWords raised too.
    return w.out == key.words.data() + kKeyWords;
}

void ConvexCastMemo::query(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                           btCollisionObject& object, btCollisionWorld::ConvexResultCallback& cb,
                           float allowedPenetration) {
    Key key;
    if (!makeKey(cast, from, to, object, cb.m_closestHitFraction, allowedPenetration, key)) {
        btCollisionWorld::objectQuerySingle(&cast, from, to, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), cb, allowedPenetration);
        return;
    }
    Entry& e = entries_[hashOf(key.words.data(), kKeyWords) % entries_.size()];
    if (!e.used || !(e.key == key)) {
        // Bullet's sweep, watched: a convex object reports at most once.
        struct Watch : btCollisionWorld::ConvexResultCallback {
            explicit Watch(btCollisionWorld::ConvexResultCallback& inner, Entry& entry)
                : inner(inner), entry(entry) {
                m_closestHitFraction = inner.m_closestHitFraction;
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                     bool normalInWorldSpace) override {
                // Only a single report of the whole object in world space is replayed.
                kept = !entry.reported && !r.m_localShapeInfo && normalInWorldSpace;
                // Set after `kept` is worked out, so a second report finds it true and clears
                // `kept`.
                entry.reported = true;
                entry.normal = r.m_hitNormalLocal;
                entry.point = r.m_hitPointLocal;
                entry.fraction = r.m_hitFraction;
                return inner.addSingleResult(r, normalInWorldSpace);
            }
            btCollisionWorld::ConvexResultCallback& inner;
            Entry& entry;
            bool kept = true;
        } watch(cb, e);
        // The old key stops describing the entry once the watch starts overwriting it.
        e.used = false;
        e.reported = false;
        btCollisionWorld::objectQuerySingle(&cast, from, to, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), watch, allowedPenetration);
        e.key = key;
        // A sweep without any report leaves `kept` true, so misses are remembered too.
        e.used = watch.kept;
        return;
    }
    if (!e.reported) return;
    // The key holds no object identity, so the result names the caller's object, not the one first
    // swept.
    btCollisionWorld::LocalConvexResult r(&object, nullptr, e.normal, e.point, e.fraction);
    cb.addSingleResult(r, true);
}

}  // namespace eng::detail

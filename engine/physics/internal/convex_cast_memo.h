#pragma once
// Bullet's sweep of a convex shape against one box, sphere or capsule,
// remembered by its inputs. A character standing still asks the same sweep
// frame after frame (the same capsule from the same place onto the same
// floor), and Bullet's answer, found by iterating closest-point searches, is
// a function of those inputs alone: the two shapes' sizes and margins, the
// sweep's ends, the object's place and what the callback accepts. An answer
// is reused only when every one of them is the same bit for bit, so it is
// the answer Bullet would give again; anything else is asked of Bullet.
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>

namespace eng::detail {

class ConvexCastMemo {
  public:
    // What btCollisionWorld::objectQuerySingle(cast, from, to, object, ...)
    // would report to `cb`, reported to it the same way.
    void query(const btConvexShape& cast, const btTransform& from, const btTransform& to,
               btCollisionObject& object, btCollisionWorld::ConvexResultCallback& cb,
               float allowedPenetration);

  private:
    // Two shapes (kind, axis, sizes, scaling, margin: 9 words each), three
    // transforms (12 each), the callback's closest fraction and the allowed
    // penetration.
    static constexpr int kKeyWords = 2 * 9 + 3 * 12 + 2;
    struct Key {
        std::array<std::uint32_t, kKeyWords> words{};
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        bool used = false, reported = false;
        btVector3 normal{0, 0, 0}, point{0, 0, 0};
        float fraction = 0;
    };
    static bool makeKey(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                        const btCollisionObject& object, float closest, float allowedPenetration, Key& key);

    std::array<Entry, 64> entries_{};
};

}  // namespace eng::detail

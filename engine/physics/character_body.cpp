/*
 * Moves an upright capsule through the physics world by sweeps. move() brings the world up to
 * date, resolves overlaps at the start, lets a Mover go up, sideways and down, then stores the
 * ground state, flags and velocity. That stored ground state decides whether the next move may
 * step up or snap down, so a result depends on the move before it. simpleMove() keeps a fall speed
 * and feeds it to move() as a displacement.
 */
#include "engine/physics/character_body.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/internal/world_impl.h"

namespace eng {
namespace {

// Passes in one slide; whatever is left of the move after the last is dropped.
constexpr int kSlideIterations = 4;
const Vector3 kUp{0, 1, 0};

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One collide-and-slide move of the capsule centre.
class Mover {
  public:
    Mover(detail::WorldImpl& w, CharacterBody& b) : world_(w), body_(b) {
        // Walkable is a test on the normal's y: 45 degrees gives about 0.7070, the 1e-4 letting a
        // slope of exactly the limit pass despite rounding.
        minGroundY_ = std::cos(std::clamp(b.slopeLimit, 0.0f, 90.0f) * mathf::kDeg2Rad) - 1e-4f;
        skin_ = std::max(b.skinWidth, 1e-3f);
    }

    struct Result {
        Vector3 position;
        int flags = 0;
        bool grounded = false;
        Vector3 groundNormal{0, 1, 0};
        float groundY = 0;  // height of the ground contact
    };

    // Up (step and upward motion), sideways (slide), down (fall, step down, snap).
    Result run(const Vector3& start, const Vector3& displacement, float stepUp, bool snap) {
        Result r;
        Vector3 p = start;
        float vertical = Vector3::dot(displacement, kUp);
        Vector3 horizontal = displacement - kUp * vertical;

        float lifted = 0;
        float wantUp = stepUp + std::max(vertical, 0.0f);
        if (wantUp > 0) {
            auto hit = sweep(p, p + kUp * wantUp);
            // Stops a skin short of the ceiling: a hit at 0.2 with a skin of 0.02 lifts by 0.18.
            lifted = hit ? std::max(hit->distance - skin_, 0.0f) : wantUp;
            p += kUp * lifted;
            // A ceiling met by the step lift alone sets no flag.
            if (hit && vertical > 0) r.flags |= CollisionFlags::Above;
        }
        // Only the step's share of the rise is taken back later. With stepUp 0.35 and vertical
        // 0.1, a free rise of 0.45 gives back 0.35 and keeps 0.1; if a ceiling allows just 0.3,
        // all of it goes back.
        float stepLifted = std::min(lifted, stepUp);

        if (horizontal.sqrMagnitude() > 1e-12f) p = slide(p, horizontal, true, r.flags);

        float fall = std::max(-vertical, 0.0f);
        float real = stepLifted + fall;
        // `real` is the drop that is due anyway, the snap only extra reach. After a lift of 0.35
        // with stepOffset 0.35 the sweep looks 0.7 down, but if it finds nothing the capsule drops
        // 0.35 and is airborne.
        float wantDown = real + (snap ? body_.stepOffset : 0.0f);
        if (wantDown > 0) {
            std::optional<detail::SweepHit> ground;
            auto hit = sweep(p, p - kUp * wantDown, &ground);
            if (!hit) {
                p -= kUp * real;
            } else {
                float d = std::max(hit->distance - skin_, 0.0f);
                std::optional<Vector3> groundNormal = groundUnder(p, *hit, ground);
                if (groundNormal) {
                    p -= kUp * d;
                    r.grounded = true;
                    r.flags |= CollisionFlags::Below;
                    r.groundNormal = *groundNormal;
                    r.groundY = hit->point.y;
                } else if (d >= real) {
                    // The steep surface was met only within the extra snap reach, so the capsule
                    // is not pulled onto it.
                    p -= kUp * real;
                } else {
                    // Steep ground: slide down along it for the rest of the fall.
                    p -= kUp * d;
                    // Passing false keeps the normal's vertical part, which turns the fall into
                    // downhill motion.
                    p = slide(p, -kUp * (real - d), false, r.flags);
                }
            }
        }
        r.position = p;
        return r;
    }

  private:
    bool walkable(const Vector3& n) const { return n.y >= minGroundY_; }

    // Whether what the downward sweep from `p` ran into is ground to stand on,
    // and its normal. The contact normal of the rounded foot on an edge is
    // steep even when the edge belongs to a flat step, so a steep contact is
    // checked with a short ray just past the edge; and a walkable surface
    // about as near as a steep one (a foot in the corner of floor and wall)
    // counts as ground too.
    std::optional<Vector3> groundUnder(const Vector3& p, const detail::SweepHit& hit,
                                       const std::optional<detail::SweepHit>& ground) {
        if (walkable(hit.normal)) return hit.normal;
        Vector3 out = hit.point - p;
        out.y = 0;
        // Starts 0.01 outward from the contact and 0.05 above it, so that a length of 0.1 can
        // reach the flat top behind an edge.
        Vector3 origin = hit.point + out.normalized() * 0.01f + kUp * 0.05f;
        if (auto n = world_.probeSurface(body_, origin, 0.1f); n && walkable(*n)) return *n;
        // This normal is not tested again here; it relies on sweepCharacter choosing `ground` by
        // the minGroundY_ it was given.
        if (ground && ground->distance <= hit.distance + skin_) return ground->normal;
        return std::nullopt;
    }

    // Sweeps go through here so that each hit reaches noteTouch, including those of a step that
    // move() then undoes.
    std::optional<detail::SweepHit> sweep(const Vector3& from, const Vector3& to,
                                          std::optional<detail::SweepHit>* ground = nullptr) {
        auto hit = world_.sweepCharacter(body_, from, to, minGroundY_, ground);
        if (hit) world_.noteTouch(body_, *hit);
        return hit;
    }

    // Each pass advances to a skin before the hit and strips from the rest the part along the
    // normal. For a delta of (3, 0, 4) halted halfway by a wall with normal (-1, 0, 0), the rest
    // (1.5, 0, 2) becomes (0, 0, 2).
    Vector3 slide(Vector3 p, const Vector3& delta, bool steepIsWall, int& flags) {
        Vector3 remaining = delta;
        for (int i = 0; i < kSlideIterations; ++i) {
            float len = remaining.magnitude();
            if (len < 1e-5f) break;
            auto hit = sweep(p, p + remaining);
            if (!hit) {
                p += remaining;
                break;
            }
            Vector3 dir = remaining / len;
            float d = std::max(hit->distance - skin_, 0.0f);
            p += dir * d;
            Vector3 n = hit->normal;
            if (!walkable(n)) {
                flags |= CollisionFlags::Sides;
                if (steepIsWall) {
                    // Flattening makes a steep slope act as a vertical wall, so sliding along it
                    // gains no height.
                    n.y = 0;
                    n = n.normalized();
                    // A normal that was purely vertical, such as a ceiling's, leaves no direction
                    // to slide in.
                    if (n.sqrMagnitude() == 0) break;
                }
            }
            Vector3 rest = remaining - dir * d;
            rest -= n * Vector3::dot(rest, n);
            // Ends the slide once the deflected rest no longer advances along the requested move,
            // as in a corner, where it could bounce between two walls.
            if (Vector3::dot(rest, delta) <= 0) break;
            remaining = rest;
        }
        return p;
    }

    detail::WorldImpl& world_;
    CharacterBody& body_;
    float minGroundY_;
    float skin_;
};

}  // namespace

CharacterBody::CharacterBody() : Collider(Shape::Character) {
    // Puts the foot at the object's position: half of the default 1.8 is 0.9. setHeight leaves
    // this centre alone.
    setCenter({0, height_ * 0.5f, 0});
}

void CharacterBody::setRadius(float r) {
    if (!std::isfinite(r) || r <= 0) {
        log::warning("character body: radius ", r, " is not valid");
        return;
    }
    radius_ = r;
    // The caps must fit in the height: a radius of 1 raises 1.8 to 2. setHeight keeps the same
    // rule by raising a height that is too small.
    height_ = std::max(height_, 2 * r);
    shapeChanged();
}

void CharacterBody::setHeight(float h) {
    if (!std::isfinite(h) || h <= 0) {
        log::warning("character body: height ", h, " is not valid");
        return;
    }
    height_ = std::max(h, 2 * radius_);
    shapeChanged();
}

int CharacterBody::move(const Vector3& displacement) {
    if (!finite(displacement)) {
        log::warning("character body on ", gameObject()->name(), ": ignoring a non-finite move");
        return flags_;
    }
    detail::ColliderRec* rec = record();
    if (!rec) {
        log::warning("character body on ", gameObject()->name(), ": move() while disabled or inactive");
        return CollisionFlags::None;
    }
    detail::WorldImpl& world = *rec->world;
    world.syncTransforms();
    {
        // Everything the sweeps below may meet (steps up and down included).
        Vector3 from = transform().position() + center();
        world.settleNear(from, from + displacement, height_ + std::max(stepOffset, 0.0f) + skinWidth + 0.5f,
                         ~0u);
    }
    world.noteTouch(*this, detail::SweepHit{});  // a move happened, even one touching nothing

    Transform& t = transform();
    Vector3 before = t.position() + center();
    Vector3 start = world.depenetrateCharacter(*this, before);
    Mover mover(world, *this);
    float vertical = Vector3::dot(displacement, kUp);
    bool horizontal = (displacement - kUp * vertical).sqrMagnitude() > 1e-12f;
    // Steps are climbed only from the ground and with sideways motion, so a capsule in the air is
    // not lifted onto ledges.
    float stepUp = grounded_ && horizontal ? std::max(stepOffset, 0.0f) : 0.0f;
    // Off for upward motion, or the start of a jump would be pulled back to the ground.
    bool snap = grounded_ && vertical <= 0;
    Mover::Result r = mover.run(start, displacement, stepUp, snap);
    // A step is undone when it ends on ground too steep to stand on (no
    // climbing steep slopes in small steps) or higher than a step may be.
    if (stepUp > 0) {
        float foot = start.y - height_ * 0.5f;
        // With the foot at 0 and stepUp 0.35, ground touched at 0.30 is kept and at 0.40 refused,
        // the limit being 0.36.
        bool tooHigh = r.grounded && r.groundY > foot + stepUp + 0.01f;
        // Not grounded, yet higher than the vertical motion alone explains: the step left the
        // capsule on a steep surface.
        bool steep = !r.grounded && r.position.y > start.y + std::max(vertical, 0.0f) + 1e-3f;
        // Runs again from the same start without the lift, replacing the whole result, flags
        // included.
        if (tooHigh || steep) r = mover.run(start, displacement, 0.0f, snap);
    }

    t.setPosition(r.position - center());
    world.placeCharacter(*this);
    grounded_ = r.grounded;
    flags_ = r.flags;
    groundNormal_ = r.groundNormal;
    float dt = Time::deltaTime();
    // Measured from the position before overlaps were resolved, so that push counts as velocity
    // too.
    velocity_ = dt > 0 ? (r.position - before) / dt : Vector3{};
    return flags_;
}

bool CharacterBody::simpleMove(const Vector3& speed) {
    float dt = Time::deltaTime();
    if (!(dt > 0)) return grounded_;
    detail::ColliderRec* rec = record();
    float g = rec ? rec->world->gravity().y : -9.81f;
    // A plain move() may have landed the capsule since the last call.
    if (grounded_) fallSpeed_ = 0;
    // Gravity is added even on the ground: at -9.81 and a 0.02 frame the move goes down about
    // 0.004, which keeps the ground sweep and the snap active.
    fallSpeed_ += g * dt;
    move(Vector3{speed.x, 0, speed.z} * dt + kUp * (fallSpeed_ * dt));
    if (grounded_) fallSpeed_ = 0;
    if (flags_ & CollisionFlags::Above) fallSpeed_ = std::min(fallSpeed_, 0.0f);
    return grounded_;
}

void CharacterBody::inspect(Inspector& in) {
    Collider::inspect(in);
    in.property(
        "radius", [&] { return radius_; }, [&](float v) { setRadius(v); });
    in.property(
        "height", [&] { return height_; }, [&](float v) { setHeight(v); });
    // These three have no setter: they are read afresh for each move, so an edit takes effect on
    // the next one.
    in("slopeLimit", slopeLimit);
    in("stepOffset", stepOffset);
    in("skinWidth", skinWidth);
    in.readOnly("isGrounded", grounded_);
    in.readOnly("velocity", velocity_);
}

}  // namespace eng

/*
 * Turns a skeleton of named scene objects into jointed rigid bodies and switches them between
 * following the animation and being simulated. build() does the setup in passes that depend on
 * each other: find the objects, resolve parents, measure bones, create bodies and colliders, then
 * join them. Its result is parts_, which activation, forces, the rest check and joint removal all
 * work from. setActive() builds on demand and flips every body between kinematic and simulated;
 * while active, onFixedStep() watches the bodies and puts them to sleep together. Joint handles
 * belong to the physics world in world_ and are given back by releaseJoints().
 */
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"

namespace eng {
namespace {

// Floor for a bone's length, applied to the world length and again to the local one, so that two
// nearly coinciding bones still give a collider with some size.
constexpr float kMinBoneLength = 0.05f;

// Depth first, and the root itself is not tested. A child's whole subtree is searched before its
// next sibling, so with duplicate names a deep match under the first child wins over a direct
// second child.
SceneObject* findDescendant(SceneObject* root, const std::string& name) {
    for (auto& c : root->children()) {
        if (c->name() == name) return c.get();
        if (SceneObject* f = findDescendant(c.get(), name)) return f;
    }
    return nullptr;
}

// Index of the component with the largest magnitude: 0 for x, 1 for y, 2 for z. The sign is
// ignored and ties go to the lower index, so (1, -3, 2) gives 1 and (2, 2, 0) gives 0.
int dominantAxis(const Vector3& v) {
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax >= ay && ax >= az) return 0;
    return ay >= az ? 1 : 2;
}

// A rotation whose x axis is `x`.
Quaternion frameWithX(const Vector3& x) {
    // `x` must be of unit length. The cross product with up shrinks to nothing as x nears
    // vertical, so from |x.y| = 0.9 on forward is the reference instead: for x = (0, 1, 0) the
    // frame is built against forward.
    Vector3 ref = std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::forward();
    Vector3 z = Vector3::cross(x, ref).normalized();
    Vector3 y = Vector3::cross(z, x);
    return Quaternion::lookRotation(z, y);
}

}  // namespace

std::vector<RagdollBone> Ragdoll::humanoidBones() {
    using S = RagdollBone::Shape;
    using J = RagdollBone::Joint;
    // Sets the fields that differ between the bones; swing, twist, bend and the angle range keep
    // the struct's defaults unless changed afterwards.
    auto bone = [](const char* name, const char* parent, S shape, J joint, float mass, float thickness,
                   const char* end = "") {
        RagdollBone b;
        b.name = name;
        b.parent = parent;
        b.shape = shape;
        b.joint = joint;
        b.mass = mass;
        b.thickness = thickness;
        b.end = end;
        return b;
    };
    // List order matters to build(): a bone without an end name points at its first listed child.
    // Head is listed before the arms, so Chest is measured towards Head and not towards a
    // shoulder. The mass shares add up to 1.05, which build() divides out.
    std::vector<RagdollBone> v;
    v.push_back(bone("Hips", "", S::Box, J::ConeTwist, 0.20f, 0.6f));
    v.push_back(bone("Spine", "Hips", S::Box, J::ConeTwist, 0.15f, 0.6f));
    v.push_back(bone("Chest", "Spine", S::Box, J::ConeTwist, 0.20f, 0.4f));
    v.push_back(bone("Head", "Chest", S::Sphere, J::ConeTwist, 0.08f, 0.45f));
    for (const char* side : {"Left", "Right"}) {
        std::string s = side;
        RagdollBone upperArm = bone("", "Chest", S::Capsule, J::ConeTwist, 0.03f, 0.2f);
        upperArm.name = s + "UpperArm";
        upperArm.swing = 70;
        // Elbows and knees are hinges using the default range of 0 to 130 degrees, and differ in
        // the bend direction: forward for the forearm, back for the shin. The hand or foot gives
        // the length; it gets no body of its own.
        RagdollBone lowerArm = bone("", "", S::Capsule, J::Hinge, 0.02f, 0.18f);
        lowerArm.name = s + "LowerArm";
        lowerArm.parent = upperArm.name;
        lowerArm.end = s + "Hand";
        lowerArm.bend = Vector3::forward();
        RagdollBone upperLeg = bone("", "Hips", S::Capsule, J::ConeTwist, 0.10f, 0.2f);
        upperLeg.name = s + "UpperLeg";
        upperLeg.swing = 50;
        RagdollBone lowerLeg = bone("", "", S::Capsule, J::Hinge, 0.06f, 0.16f);
        lowerLeg.name = s + "LowerLeg";
        lowerLeg.parent = upperLeg.name;
        lowerLeg.end = s + "Foot";
        lowerLeg.bend = Vector3::back();
        v.push_back(upperArm);
        v.push_back(lowerArm);
        v.push_back(upperLeg);
        v.push_back(lowerLeg);
    }
    return v;
}

Ragdoll::Ragdoll() : bones(humanoidBones()) {}

// Copies the settings but not parts_, world_ or built_: those refer to the source's bodies and
// joints. The copy starts unbuilt and builds over its own bone objects, with its bodies simulated
// from the start if the source was active.
Ragdoll::Ragdoll(const Ragdoll& o)
    : Component(o), bones(o.bones), totalMass(o.totalMass), active_(o.active_) {}

// Repeats the release done in onDestroy for a component deleted without that call. After a first
// release world_ is null, so the second does nothing.
Ragdoll::~Ragdoll() {
    releaseJoints();
}

void Ragdoll::onStart() {
    if (!built_) build();
}

void Ragdoll::onDestroy() {
    releaseJoints();
}

// Compares each body's pose with the one stored at the previous check. The first check after
// activation only records a baseline; two quiet checks must follow, so sleep comes on the third at
// the earliest.
void Ragdoll::onFixedStep() {
    if (!active_) {
        // Emptying the positions makes the size test below fail at the next active check, so poses
        // stored before a deactivation are not compared with new ones.
        rest_.quietChecks = 0;
        rest_.positions.clear();
        return;
    }
    rest_.clock += Time::fixedDeltaTime();
    if (rest_.clock < kRestWindow) return;
    rest_.clock = 0;
    // False when there is no baseline of matching size, in which case the zero-filled entries
    // added by the resize are not taken for real poses.
    bool still = rest_.positions.size() == parts_.size();
    bool awake = false;
    rest_.positions.resize(parts_.size());
    rest_.rotations.resize(parts_.size());
    for (size_t i = 0; i < parts_.size(); ++i) {
        Rigidbody* rb = parts_[i].body.get();
        if (!rb) continue;
        // One body still awake is enough. When all of them sleep already, the count stays at zero
        // and sleep() is not called over and over.
        awake = awake || !rb->isSleeping();
        Vector3 p = rb->position();
        Quaternion q = rb->rotation();
        // For unit quaternions the dot product is the cosine of half the angle between them, and
        // cos(3 degrees) is about 0.99863, hence a 6 degree limit. The absolute value is needed
        // because q and -q are the same rotation. Drift is measured per window, as the stored pose
        // is replaced at every check.
        if (Vector3::distance(p, rest_.positions[i]) > kRestDistance ||
            std::fabs(Quaternion::dot(q, rest_.rotations[i])) < kRestCosHalfTurn)
            still = false;
        rest_.positions[i] = p;
        rest_.rotations[i] = q;
    }
    rest_.quietChecks = still && awake ? rest_.quietChecks + 1 : 0;
    if (rest_.quietChecks < 2) return;
    rest_.quietChecks = 0;
    // All bodies sleep in the same step; one left awake could pull on its joints and wake its
    // neighbours.
    for (Part& part : parts_)
        if (Rigidbody* rb = part.body.get()) rb->sleep();
}

// Can be called repeatedly. Only positive handles are live joints; -1 marks a part without one.
// Bodies and colliders stay on the bone objects.
void Ragdoll::releaseJoints() {
    if (world_)
        for (Part& p : parts_)
            if (p.joint > 0) world_->removeJoint(p.joint);
    for (Part& p : parts_) p.joint = -1;
    world_ = nullptr;
}

bool Ragdoll::build() {
    if (built_) return true;
    SceneObject* root = gameObject();
    if (!root) return false;
    const size_t n = bones.size();
    std::unordered_map<std::string, size_t> index;
    // emplace keeps the first entry, so when a name is listed twice, parents resolve to the
    // earlier bone.
    for (size_t i = 0; i < n; ++i) index.emplace(bones[i].name, i);
    std::vector<SceneObject*> objs(n, nullptr);
    size_t found = 0;
    for (size_t i = 0; i < n; ++i) {
        objs[i] = bones[i].name.empty() ? nullptr : findDescendant(root, bones[i].name);
        if (objs[i])
            ++found;
        else
            log::warning("ragdoll on ", root->name(), ": no bone named \"", bones[i].name, "\"; skipped");
    }
    // built_ stays false, so a later build() or setActive() tries again, for example once the
    // bones have been added.
    if (!found) {
        log::error("ragdoll on ", root->name(), ": none of its bones exist; no ragdoll built");
        return false;
    }

    // Parent: the nearest listed ancestor that exists.
    std::vector<int> parent(n, -1);
    // Climbs the listed parents until one has an object. With Spine missing, Chest moves on from
    // Spine to Hips and hangs there. The guard stops after n steps, so parent names that form a
    // loop cannot hang the build. A bone left at -1 gets no joint.
    for (size_t i = 0; i < n; ++i) {
        std::string p = bones[i].parent;
        for (size_t guard = 0; !p.empty() && guard < n; ++guard) {
            auto it = index.find(p);
            if (it == index.end()) {
                log::warning("ragdoll on ", root->name(), ": bone \"", bones[i].name,
                             "\" hangs from unknown bone \"", p, "\"");
                break;
            }
            if (objs[it->second]) {
                parent[i] = static_cast<int>(it->second);
                break;
            }
            p = bones[it->second].parent;
        }
    }

    // Length and direction of each bone: towards its end bone, else its first
    // child bone, else carrying on from its parent.
    std::vector<Vector3> dir(n, Vector3::up());
    // These defaults, pointing up with length 0.25, remain for a bone that has neither a usable
    // end nor a parent.
    std::vector<float> length(n, 0.25f);
    std::vector<bool> done(n, false);
    float shareSum = 0;
    for (size_t i = 0; i < n; ++i)
        if (objs[i]) shareSum += std::max(bones[i].mass, 0.0f);
    // With no positive share the division for the masses would be by zero; dividing by 1 leaves
    // each body with just the small constant added there.
    if (!(shareSum > 0)) shareSum = 1;
    auto resolveBone = [&](auto& self, size_t i) -> void {
        if (done[i]) return;
        // Set before the recursion, so a loop of parents ends and each bone is measured once.
        done[i] = true;
        Vector3 pos = objs[i]->transform().position();
        // Searched below this bone only, so an equally named object elsewhere in the skeleton is
        // not picked up.
        SceneObject* end = bones[i].end.empty() ? nullptr : findDescendant(objs[i], bones[i].end);
        if (!end)
            for (size_t k = 0; k < n; ++k)
                if (objs[k] && parent[k] == static_cast<int>(i)) {
                    end = objs[k];
                    break;
                }
        // An end within 0.1 mm gives no usable direction and is treated as absent.
        if (end && Vector3::distance(end->transform().position(), pos) > 1e-4f) {
            Vector3 d = end->transform().position() - pos;
            length[i] = std::max(d.magnitude(), kMinBoneLength);
            dir[i] = d.normalized();
        } else if (parent[i] >= 0) {
            // The parent may come later in the list, so it is resolved first. Head has no end and
            // no child: with a Chest of 0.3 it points the same way and gets 0.24.
            self(self, static_cast<size_t>(parent[i]));
            dir[i] = dir[static_cast<size_t>(parent[i])];
            length[i] = length[static_cast<size_t>(parent[i])] * 0.8f;
        }
    };
    for (size_t i = 0; i < n; ++i)
        if (objs[i]) resolveBone(resolveBone, i);

    if (Engine* e = Engine::current()) world_ = &e->system<PhysicsWorld>().impl();
    // One group covers all bodies and colliders of this ragdoll, which keeps them from colliding
    // with each other. Below, group 0 is read as not yet in a group.
    int group = world_ ? world_->newCollisionGroup() : 0;
    const Transform& rootT = root->transform();
    parts_.clear();
    std::vector<int> partOf(n, -1);

    // Needs the matching endConstruction() further down; a return added between the two would
    // leave construction open.
    Engine::get().beginConstruction();  // the parts wake together, already kinematic
    for (size_t i = 0; i < n; ++i) {
        SceneObject* o = objs[i];
        if (!o) continue;
        const RagdollBone& b = bones[i];
        Rigidbody* rb = o->getComponent<Rigidbody>();
        if (!rb) rb = o->addComponent<Rigidbody>();
        // With the default shares (sum 1.05) and a total of 70, Hips gets 70 * 0.20 / 1.05 + 0.01,
        // about 13.34. The added 0.01 keeps the mass above zero for a bone whose share is zero or
        // negative.
        rb->setMass(std::max(totalMass, 0.1f) * std::max(b.mass, 0.0f) / shareSum + 0.01f);
        rb->setKinematic(!active_);
        if (world_) world_->setCollisionGroup(rb, group);
        // A collider already on the bone is kept as it is, so hand-fitted shapes win over
        // generated ones.
        if (!o->getComponent<Collider>()) {
            const Transform& t = o->transform();
            // Collider sizes are in the bone's local space, so the end point is converted, scale
            // included: 0.4 in the world becomes 0.2 on a bone scaled by 2.
            Vector3 localEnd = t.inverseTransformPoint(t.position() + dir[i] * length[i]);
            float localLen = std::max(localEnd.magnitude(), kMinBoneLength);
            float thick = std::max(b.thickness, 0.01f) * localLen;
            int axis = dominantAxis(localEnd);
            switch (b.shape) {
                case RagdollBone::Shape::Capsule:
                    // Centred halfway along the bone. A thigh of 0.45 with thickness 0.2 gets
                    // radius 0.09 and height 0.45; the height is kept at no less than the diameter
                    // for very thick bones.
                    o->addComponent<CapsuleCollider>(thick, std::max(localLen, 2 * thick), axis,
                                                     localEnd * 0.5f);
                    break;
                case RagdollBone::Shape::Sphere:
                    // The centre lies one radius along the bone, so the sphere starts at the joint
                    // instead of surrounding it.
                    o->addComponent<SphereCollider>(thick, localEnd.normalized() * thick);
                    break;
                case RagdollBone::Shape::Box: {
                    // Width across the hips or shoulders from the spread of the child bones.
                    float spread = 0;
                    for (size_t k = 0; k < n; ++k)
                        for (size_t m = k + 1; m < n; ++m) {
                            if (!objs[k] || !objs[m] || parent[k] != static_cast<int>(i) ||
                                parent[m] != static_cast<int>(i))
                                continue;
                            Vector3 d = objs[k]->transform().position() - objs[m]->transform().position();
                            // Removes the part along the bone, leaving the sideways distance
                            // between the two children. For Hips, thighs 0.2 apart give a spread
                            // of 0.2, and the width becomes 0.26 unless twice the thickness is
                            // more.
                            d -= dir[i] * Vector3::dot(d, dir[i]);
                            spread = std::max(spread, d.magnitude());
                        }
                    Vector3 size;
                    size[axis] = localLen;
                    // Width goes on the local axis closest to the ragdoll's right, whatever way
                    // the bone is oriented. Clearing the bone's own axis first guarantees a
                    // different one; if nothing remains, the next axis is used.
                    Vector3 rightLocal = t.inverseTransformDirection(rootT.right());
                    rightLocal[axis] = 0;
                    int widthAxis =
                        rightLocal.sqrMagnitude() > 1e-6f ? dominantAxis(rightLocal) : (axis + 1) % 3;
                    // The three axis indices add up to 3, so the remaining one follows by
                    // subtraction: length on 1 and width on 0 leave depth on 2.
                    int depthAxis = 3 - axis - widthAxis;
                    size[widthAxis] = std::max(spread * 1.3f, 2 * thick);
                    size[depthAxis] = 2 * thick;
                    o->addComponent<BoxCollider>(size, localEnd * 0.5f);
                    break;
                }
            }
        }
        // Done after the shape is added, so that both existing and generated colliders join the
        // group.
        if (world_)
            for (Collider* c : o->getComponents<Collider>()) world_->setCollisionGroup(c, group);
        // Missing bones have no part, so bone and part indices drift apart: without Spine, Chest
        // is bone 2 but part 1. The joint pass translates through partOf.
        partOf[i] = static_cast<int>(parts_.size());
        parts_.push_back(Part{b.name, rb, -1, -1});
    }
    // Other colliders under the ragdoll (a capsule on the root, weapons) stay out of its way.
    if (world_)
        for (Collider* c : root->getComponentsInChildren<Collider>(true))
            if (world_->collisionGroup(c) == 0) world_->setCollisionGroup(c, group);
    Engine::get().endConstruction();

    // Joints, in the pose the bones have now.
    for (size_t i = 0; i < n; ++i) {
        // Needs all parts to exist, as a parent may be listed after its child; hence a second
        // loop.
        if (!objs[i] || parent[i] < 0 || !world_) continue;
        Part& part = parts_[static_cast<size_t>(partOf[i])];
        part.parent = partOf[static_cast<size_t>(parent[i])];
        Rigidbody* a = parts_[static_cast<size_t>(part.parent)].body.get();
        Rigidbody* b = part.body.get();
        if (!a || !b) continue;
        const RagdollBone& bone = bones[i];
        // The child bone's origin is the joint's pivot, shared by both bodies.
        Vector3 pivot = objs[i]->transform().position();
        if (bone.joint == RagdollBone::Joint::Hinge) {
            // The bend is given in the ragdoll object's space and must be in world space to be
            // crossed with dir. For a forearm hanging down (0, -1, 0) that bends forward (0, 0,
            // 1), the axis comes out as (1, 0, 0).
            Vector3 bendWorld = rootT.transformDirection(bone.bend).normalized();
            // Bullet measures the hinge angle of the parent against the child: with
            // this axis, bending towards `bend` is a positive angle.
            Vector3 axis = Vector3::cross(bendWorld, dir[i]).normalized();
            // A bend direction parallel to the bone defines no axis, so the object's right is
            // used.
            if (axis.sqrMagnitude() == 0) axis = rootT.right();
            Quaternion frame = Quaternion::lookRotation(axis, dir[i]);
            part.joint = world_->addJoint(*a, *b, pivot, frame, detail::JointRec::Type::Hinge, bone.swing,
                                          bone.twist, bone.minAngle, bone.maxAngle);
        } else {
            // Bullet's cone twist measures twist around the frame's x axis, so x is laid along the
            // bone.
            part.joint =
                world_->addJoint(*a, *b, pivot, frameWithX(dir[i]), detail::JointRec::Type::ConeTwist,
                                 bone.swing, bone.twist, bone.minAngle, bone.maxAngle);
        }
    }
    built_ = true;
    return true;
}

// If building fails, the active state is left unchanged. Otherwise the loop sets all bodies,
// including those build() has just made in the previous state.
void Ragdoll::setActive(bool active) {
    if (!built_ && !build()) return;
    active_ = active;
    for (Part& p : parts_) {
        Rigidbody* rb = p.body.get();
        if (!rb) continue;
        rb->setKinematic(!active);
        // A body put to sleep earlier would otherwise hang in place until something touched it.
        if (active) rb->wakeUp();
    }
}

// Before a successful build there are no parts, so this also logs and returns false then.
bool Ragdoll::addForceAtBone(const std::string& boneName, const Vector3& force, ForceMode mode) {
    Rigidbody* rb = body(boneName);
    if (!rb) {
        log::warning("ragdoll on ", gameObject() ? gameObject()->name() : "", ": no body for bone \"",
                     boneName, "\"");
        return false;
    }
    rb->addForce(force, mode);
    return true;
}

Rigidbody* Ragdoll::body(const std::string& boneName) const {
    for (const Part& p : parts_)
        if (p.name == boneName) return p.body.get();
    return nullptr;
}

// Parts whose body is gone are left out, so positions in the result need not match parts_.
std::vector<Rigidbody*> Ragdoll::bodies() const {
    std::vector<Rigidbody*> out;
    for (const Part& p : parts_)
        if (Rigidbody* rb = p.body.get()) out.push_back(rb);
    return out;
}

void Ragdoll::inspect(Inspector& in) {
    in("totalMass", totalMass);
    // Writing goes through setActive, so switching this on builds the ragdoll if needed and
    // changes the bodies too, not just the flag.
    in.property(
        "active", [&] { return active_; }, [&](bool v) { setActive(v); });
    in.readOnly("built", built_);
    in.readOnly("bodies", parts_.size());
}

}  // namespace eng

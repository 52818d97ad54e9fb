/*
 * Combines head bob, landing dip, hit kick and zoom into the camera's pose and field of view.
 * onFrame reads the walker's speed, walk cycle and landing speed, places the root at the eye and
 * eases this object's local offset and tilt under it. Without a parent the object is its own root,
 * and bob and follow are eased in world space instead.
 */
#include "kit/camera_control.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/smooth_mouse_look.h"

namespace kit {

namespace {
// Share of the way to the target after dt at a rate (1/s).
float ease(float rate, float dt) {
    // Exponential, so the result does not depend on the frame rate: at rate 6 a 1/60 s frame
    // covers 1 - e^-0.1, about 9.5%. A rate of zero or less jumps straight to the target.
    return rate > 0 ? 1.0f - std::exp(-rate * dt) : 1.0f;
}
}  // namespace

eng::Transform& CameraControl::root() const {
    eng::Transform* p = transform().parent();
    return p ? *p : transform();
}

void CameraControl::onCreate() {
    if (!cam) cam = gameObject()->getComponent<eng::Camera>();
    // Taken before any zoom changes the camera, since this is the value the view returns to.
    if (cam) defaultFov = cam->fieldOfView;
}

eng::Vector3 CameraControl::eyePoint() const {
    eng::SceneObject* p = playerObj.get();
    // With no player the eye is the root's own position, so the camera stays put.
    if (!p) return root().position();
    float eye = walker ? walker->eyeHeight : 1.6f;
    return p->transform().position() + eng::Vector3{0, eye, 0};
}

void CameraControl::kick(float degrees) {
    // A NaN or infinity would stay in the eased angles for good.
    if (!std::isfinite(degrees)) return;
    kickPitch_ -= degrees;
    kickRoll_ += eng::Random::range(-1.0f, 1.0f) * degrees * 0.6f;
}

void CameraControl::snapToPlayer() {
    if (!playerObj) return;
    root().setPosition(eyePoint());
    // Skipped without a parent, where the local position is the world position and clearing it
    // would undo the line above.
    if (&root() != &transform()) transform().setLocalPosition({});
    onLateFrame();
}

void CameraControl::onFrame() {
    if (!cam) cam = gameObject()->getComponent<eng::Camera>();
    if (playerObj && !walker) walker = playerObj->getComponent<FPSRigidBodyWalker>();
    const float dt = eng::Time::deltaTime();
    if (dt <= 0) return;

    // Head bob from the distance walked.
    eng::Vector3 bob;
    if (FPSRigidBodyWalker* w = walker.get()) {
        eng::Vector3 v{w->velocity.x, 0, w->velocity.z};
        // Horizontal speed as a share of walking speed, at most 1 and zero in the air. At half
        // walking speed it is 0.5, or 0.1 when zoomed.
        float amount = w->grounded ? eng::mathf::clamp01(v.magnitude() / std::max(w->walkSpeed, 0.1f)) : 0.0f;
        if (FPSPlayerComponent && FPSPlayerComponent->zoomed) amount *= 0.2f;
        float phase = w->walkCycle / std::max(bobCycle, 0.1f) * 2.0f * eng::mathf::kPi;
        // The absolute cosine peaks twice per cycle, once per step, while the sine sways left and
        // right once.
        bob = {std::sin(phase) * bobSideAmount * amount, std::abs(std::cos(phase)) * bobAmount * amount, 0};
        if (w->landingSpeed > 0) {
            // A landing at speed 5 adds 0.1 to the dip, capped at 0.25. Zeroing the walker's value
            // makes each landing count once.
            landDip_ = std::min(landDip_ + w->landingSpeed * 0.02f, 0.25f);
            w->landingSpeed = 0;
        }
    }
    landDip_ += (0 - landDip_) * ease(6.0f, dt);
    bob.y -= landDip_;

    eng::Transform& r = root();
    if (&r != &transform()) {
        if (playerObj) r.setPosition(eyePoint());
        // Far from the eye (the camera was moved away): glide back; near it: follow the bob closely.
        eng::Vector3 local = transform().localPosition();
        // From 6 units away at the default rate of 4, the glide takes about 0.75 s to come within
        // 0.3, where the fast rate takes over.
        float rate = (local - bob).magnitude() > 0.3f ? followSmooth : 30.0f;
        transform().setLocalPosition(local + (bob - local) * ease(rate, dt));
    } else if (playerObj) {
        eng::Vector3 p = r.position();
        eng::Vector3 want = eyePoint() + bob;
        r.setPosition(p + (want - p) * ease(followSmooth, dt));
    }

    // Hit kick eases back to level.
    kickPitch_ += (0 - kickPitch_) * ease(kickRecovery, dt);
    kickRoll_ += (0 - kickRoll_) * ease(kickRecovery, dt);
    // Without a parent the kick is not applied, which leaves the object's rotation alone.
    if (&r != &transform()) transform().setLocalRotation(eng::Quaternion::euler(kickPitch_, 0, kickRoll_));

    if (eng::Camera* c = cam.get()) {
        float target = zoomFov > 0 ? zoomFov : defaultFov;
        c->fieldOfView += (target - c->fieldOfView) * ease(zoomSmooth, dt);
        // Easing only approaches its target, so the last hundredth of a degree is closed here.
        if (std::fabs(target - c->fieldOfView) < 0.01f) c->fieldOfView = target;
    }
}

void CameraControl::onLateFrame() {
    // A weapon camera below this transform already moves with it; any other is given the same
    // world pose.
    if (eng::SceneObject* w = weaponCamera.get(); w && !w->transform().isChildOf(&transform()))
        w->transform().setPositionAndRotation(transform().position(), transform().rotation());
}

void CameraControl::inspect(eng::Inspector& in) {
    in("defaultFov", defaultFov);
    in("zoomFov", zoomFov);
    in("zoomSmooth", zoomSmooth);
    in("followSmooth", followSmooth);
    in("bobAmount", bobAmount);
}

}  // namespace kit

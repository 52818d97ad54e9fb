/*
 * Turns the input record into motion of the player's capsule, once a frame. onFrame works in a
 * fixed order: read the input, settle crouch and sprint, ease the horizontal velocity towards its
 * target, apply jump or gravity, move the body, then correct the stored velocity by the distance
 * really covered. planar_ and vertical_ carry the velocity between frames, and push adds to them
 * for the next move. Sprint, acceleration and jumping use the grounded flag left by the previous
 * move.
 */
#include "kit/fps_rigid_body_walker.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/character_body.h"
#include "engine/physics/physics.h"
#include "kit/fps_player.h"
#include "kit/input_control.h"
#include "kit/kit_layers.h"

namespace kit {

namespace {
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

void FPSRigidBodyWalker::findParts() {
    eng::SceneObject* o = gameObject();
    if (!body) body = o->getComponent<eng::CharacterBody>();
    if (!InputComponent) InputComponent = o->getComponent<InputControl>();
    if (!FPSPlayerComponent) FPSPlayerComponent = o->getComponent<FPSPlayer>();
    if (!footstepSource) footstepSource = o->getComponent<eng::AudioSource>();
}

void FPSRigidBodyWalker::onCreate() {
    findParts();
    eyeHeight = standingEyeHeight;
}

void FPSRigidBodyWalker::onDisable() {
    // Drops the stored motion, so a walker enabled again starts from rest.
    planar_ = {};
    vertical_ = 0;
    velocity = {};
    sprintActive = false;
    jumping = false;
}

void FPSRigidBodyWalker::setCapsuleHeight(float h) {
    if (!body) return;
    body->setHeight(h);
    // Half the height keeps the feet at the object's origin: a 1.15 capsule is centred at 0.575.
    body->setCenter({0, body->height() * 0.5f, 0});
}

bool FPSRigidBodyWalker::canStandUp() const {
    if (!body) return true;
    // Room above the crouched capsule for the standing one.
    eng::Vector3 top = transform().position() + eng::Vector3{0, body->height() - body->radius(), 0};
    // With a crouched height of 1.15 this is 1.8 - 1.15 + 0.05 = 0.7 metres. The sphere starts in
    // the capsule's top cap and is slightly thinner, so walls touching its sides do not count as a
    // ceiling.
    float need = standingHeight - body->height() + 0.05f;
    return !eng::Physics::sphereCast(top, body->radius() * 0.9f, eng::Vector3::up(), need,
                                     layers::kWalkerBlockMask);
}

void FPSRigidBodyWalker::onFrame() {
    findParts();
    const float dt = eng::Time::deltaTime();
    // A zero step, as in a pause, would divide by zero where the velocity is measured.
    if (!body || dt <= 0) return;

    InputControl* in = InputComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    const bool stopped = !in || (player && (player->dead || player->restarting));
    if (stopped) {
        inputX = inputY = 0;
    } else {
        // The joystick's 5 or 7 both become 1, so the speed comes from walkSpeed and not from the
        // record.
        inputX = eng::mathf::clamp(finiteOr(in->moveX, 0), -1.0f, 1.0f);
        inputY = eng::mathf::clamp(finiteOr(in->moveY, 0), -1.0f, 1.0f);
    }
    const bool crouchWanted = !stopped && (in->crouchHold || in->proneHold);
    const bool sprintHeld = !stopped && in->sprintHold;
    const bool jumpHeld = !stopped && (in->jumpPress || in->jumpHold);
    // A held button jumps once. A press in the air is used up there and does not jump on landing.
    const bool jumpEdge = jumpHeld && !prevJump_;
    prevJump_ = jumpHeld;

    // Crouch: down at once, up only when there is room.
    if (crouchWanted && !crouched) {
        crouched = true;
        setCapsuleHeight(crouchHeight);
    } else if (!crouchWanted && crouched && canStandUp()) {
        crouched = false;
        setCapsuleHeight(standingHeight);
    }
    // Only the eye eases: the 0.6 metres between the default heights take 0.15 seconds, while the
    // capsule changes at once.
    eyeHeight = eng::mathf::moveTowards(eyeHeight, crouched ? crouchEyeHeight : standingEyeHeight, 4.0f * dt);

    if (!sprintHeld) cancelSprint = false;
    const bool zoomed = player && player->zoomed;
    sprintActive = sprintHeld && !cancelSprint && inputY > 0.3f && !crouched && !zoomed && grounded;

    // Target velocity in the body's horizontal frame.
    eng::Vector2 stick{inputX, inputY};
    // Keeps diagonals from being faster: (1, 1) has length 1.41 and is cut to 1. Shorter vectors
    // stay, so a half tilt walks at half speed.
    if (stick.magnitude() > 1.0f) stick = stick.normalized();
    float speed = sprintActive ? sprintSpeed : walkSpeed;
    // The shares multiply: crouching backwards gives 5 * 0.65 * 0.55, about 1.79 metres per
    // second.
    if (inputY < 0) speed *= backwardSpeedPercentage;
    if (crouched) speed *= crouchSpeedPercentage;
    if (zoomed && !sprintActive) speed *= zoomSpeedPercentage;
    speed = std::max(finiteOr(speed, 0), 0.0f);
    eng::Vector3 fwd = transform().forward();
    fwd.y = 0;
    // Looking straight up or down leaves no horizontal part to normalize, so a fixed direction
    // stands in.
    fwd = fwd.sqrMagnitude() > 1e-8f ? fwd.normalized() : eng::Vector3{0, 0, 1};
    eng::Vector3 right{fwd.z, 0, -fwd.x};
    eng::Vector3 target = (right * stick.x + fwd * stick.y) * speed;
    targetSpeed_ = target.magnitude();

    // From rest to 5 metres per second takes 0.125 seconds on the ground and 0.625 in the air.
    planar_ = eng::Vector3::moveTowards(planar_, target, (grounded ? acceleration : airAcceleration) * dt);

    if (jumpEdge && grounded && !crouched) {
        // Rises about 6.2 * 6.2 / (2 * 18) = 1.07 metres with the default gravity.
        vertical_ = jumpSpeed;
        jumping = true;
    }
    // On the jump frame grounded is still true; the test on vertical_ keeps the jump from being
    // overwritten.
    if (grounded && vertical_ <= 0) {
        vertical_ = -1.0f;  // keeps the capsule pressed onto slopes and steps going down
    } else {
        vertical_ -= gravity * dt;
    }

    const bool wasGrounded = grounded;
    const eng::Vector3 before = transform().position();
    int flags = body->move((planar_ + eng::Vector3{0, vertical_, 0}) * dt);
    grounded = body->isGrounded();
    if ((flags & eng::CollisionFlags::Above) && vertical_ > 0) vertical_ = 0;
    if (grounded && vertical_ < 0) {
        // Must read vertical_ before the reset below, and only on the frame that touches down.
        if (!wasGrounded) landingSpeed = -vertical_;
        vertical_ = -1.0f;
        jumping = false;
    }
    velocity = (transform().position() - before) / dt;
    // What the walls let through is what the walker keeps (no speed stored against a wall).
    eng::Vector3 moved{velocity.x, 0, velocity.z};
    // Only ever lowers the speed: running at 5 straight into a wall leaves about 0, so the walker
    // does not shoot off when the wall ends.
    if (moved.sqrMagnitude() < planar_.sqrMagnitude()) planar_ = moved;

    if (grounded) {
        float step = moved.magnitude() * dt;
        walkCycle += step;
        if (moved.magnitude() > 1.0f && walkCycle >= nextFootstep_) {
            // The next step is due 2.1 metres on, or 2.73 in a sprint. The speed test above keeps
            // slow drifting silent.
            nextFootstep_ = walkCycle + footstepDistance * (sprintActive ? 1.3f : 1.0f);
            if (footstepSource && !footsteps.empty()) {
                footstepIndex_ = (footstepIndex_ + 1) % static_cast<int>(footsteps.size());
                footstepSource->playOneShot(footsteps[static_cast<size_t>(footstepIndex_)],
                                            crouched ? 0.25f : 0.5f);
            }
        }
    }
}

void FPSRigidBodyWalker::inspect(eng::Inspector& in) {
    in("walkSpeed", walkSpeed);
    in("sprintSpeed", sprintSpeed);
    in("backwardSpeedPercentage", backwardSpeedPercentage);
    in("crouchSpeedPercentage", crouchSpeedPercentage);
    in("jumpSpeed", jumpSpeed);
    in("gravity", gravity);
    in("inputX", inputX);
    in("inputY", inputY);
    in("cancelSprint", cancelSprint);
    in.readOnly("sprintActive", sprintActive);
    in.readOnly("crouched", crouched);
    in.readOnly("grounded", grounded);
    in.readOnly("velocity", velocity);
    in.readOnly("eyeHeight", eyeHeight);
}

void FPSRigidBodyWalker::push(const eng::Vector3& velocityChange) {
    // A non-finite value would stay in the stored velocity and spoil every later move.
    if (!std::isfinite(velocityChange.x) || !std::isfinite(velocityChange.y) || !std::isfinite(velocityChange.z))
        return;
    planar_ += eng::Vector3{velocityChange.x, 0, velocityChange.z};
    // A fall is cancelled before the push is added: falling at 5, a push of 3 gives 3 upwards, not
    // -2. Downward pushes are ignored.
    if (velocityChange.y > 0) vertical_ = std::max(vertical_, 0.0f) + velocityChange.y;
}

}  // namespace kit

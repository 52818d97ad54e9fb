/*
 * Turns look input into a yaw and a pitch measured from a start rotation, and writes them to this
 * object and the player's body. onFrame smooths the input into the two angles, then applyRotation
 * clamps and writes them. Code outside may change the angles between frames, so the clamping is
 * repeated at each write.
 */
#include "kit/smooth_mouse_look.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "kit/input_control.h"

namespace kit {

namespace {
// Brings an angle into the half turn either side of zero: 350 becomes -10, while 180 stays 180.
float signedAngle(float deg) {
    deg = eng::mathf::wrapAngle360(deg);
    return deg > 180.0f ? deg - 360.0f : deg;
}
}  // namespace

void SmoothMouseLook::setStartRotation(const eng::Quaternion& q) {
    startRotation_ = q.normalized();
    startEuler_ = startRotation_.eulerAngles();
    haveStart_ = true;
    horizontalAngle = 0;
    verticalAngle = 0;
    smoothed_ = {};
}

void SmoothMouseLook::onCreate() {
    // A start rotation set before creation is kept.
    if (!haveStart_) setStartRotation(transform().rotation());
}

void SmoothMouseLook::onEnable() {
    // Drops the unspent part of the last input, so the view does not drift on when the component
    // comes back.
    smoothed_ = {};
}

float SmoothMouseLook::yaw() const {
    return startEuler().y + horizontalAngle;
}
float SmoothMouseLook::pitch() const {
    return signedAngle(startEuler().x) - verticalAngle;
}

void SmoothMouseLook::clampPitch() {
    if (!std::isfinite(horizontalAngle)) horizontalAngle = 0;
    if (!std::isfinite(verticalAngle)) verticalAngle = 0;
    // Keep the angles small so that float precision never drifts.
    horizontalAngle = signedAngle(horizontalAngle);
    float p0 = signedAngle(startEuler().x);
    // The limits apply to the final pitch, so they shift with the start pitch: at 10 degrees the
    // angle may run from -70 to 90, giving pitches from 80 to -80.
    verticalAngle = eng::mathf::clamp(verticalAngle, p0 - maximumPitch, p0 - minimumPitch);
}

void SmoothMouseLook::addRecoil(float up, float right) {
    if (!std::isfinite(up) || !std::isfinite(right)) return;
    verticalAngle += up;
    horizontalAngle += right;
    clampPitch();
}

void SmoothMouseLook::applyRotation() {
    clampPitch();
    eng::Vector3 e0 = startEuler();
    transform().setRotation(eng::Quaternion::euler(pitch(), e0.y + horizontalAngle, 0));
    if (eng::SceneObject* p = playerObj.get(); p && p != gameObject())
        p->transform().setRotation(eng::Quaternion::euler(0, e0.y + horizontalAngle, 0));
}

void SmoothMouseLook::onFrame() {
    if (!InputComponent) InputComponent = InputControl::instance;
    const float dt = eng::Time::deltaTime();
    if (InputControl* in = InputComponent.get(); in && dt > 0) {
        eng::Vector2 raw{std::isfinite(in->lookX) ? in->lookX : 0, std::isfinite(in->lookY) ? in->lookY : 0};
        // Spread each increment over a few frames; the total turn is the same.
        float a = smoothTime > 0 ? 1.0f - std::exp(-dt / smoothTime) : 1.0f;
        smoothed_ = smoothed_ + (raw - smoothed_) * a;
        horizontalAngle += smoothed_.x * sensitivity;
        verticalAngle += smoothed_.y * sensitivity;
    }
    // Runs even when no time passes, so angles written by other code still show.
    applyRotation();
}

void SmoothMouseLook::inspect(eng::Inspector& in) {
    in("horizontalAngle", horizontalAngle);
    in("verticalAngle", verticalAngle);
    in("sensitivity", sensitivity);
    in("smoothTime", smoothTime);
    in("minimumPitch", minimumPitch);
    in("maximumPitch", maximumPitch);
    in.readOnly("startRotation", startRotation_);
}

}  // namespace kit

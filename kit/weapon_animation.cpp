/*
 * Builds the idle, fire and reload clips that move a weapon's "Model" child and wires them into a
 * state machine driven by two triggers. The finished controller goes into a static map, so a later
 * request with the same rounded numbers gets the same object, and a change made to it shows on all
 * weapons sharing it. Broken numbers are replaced before the key is formed, because rounding a NaN
 * to an integer gives no usable key.
 */
#include "kit/weapon_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kit {

eng::AnimatorControllerPtr weaponAnimatorController(float kickDegrees, float reloadSeconds) {
    if (!std::isfinite(kickDegrees)) kickDegrees = 4;
    if (!std::isfinite(reloadSeconds) || reloadSeconds <= 0) reloadSeconds = 1;
    // Shared per rounded pair: weapons of a kind use one controller.
    static std::map<std::pair<int, int>, eng::AnimatorControllerPtr> made;
    // Tenths of a degree and hundredths of a second: 2.2 s and 2.204 s both give 220, so the
    // second caller gets the clip timed for the first.
    auto key = std::make_pair(static_cast<int>(std::lround(kickDegrees * 10)),
                              static_cast<int>(std::lround(reloadSeconds * 100)));
    if (auto it = made.find(key); it != made.end()) return it->second;

    const std::string bone = "Model";
    auto idle = std::make_shared<eng::AnimationClip>("WeaponIdle", 1.0f, true);
    idle->addRotationKey(bone, 0, eng::Vector3{});
    idle->addPositionKey(bone, 0, eng::Vector3{});

    auto fire = std::make_shared<eng::AnimationClip>("WeaponFire", 0.12f, false);
    fire->addRotationKey(bone, 0, eng::Vector3{});
    // A kick of 4 pitches the model by -4 and rolls it by 0.8 within 0.03 s; the other 0.09 s
    // bring it back.
    fire->addRotationKey(bone, 0.03f, eng::Vector3{-kickDegrees, 0, kickDegrees * 0.2f});
    fire->addRotationKey(bone, 0.12f, eng::Vector3{});
    fire->addPositionKey(bone, 0, eng::Vector3{});
    fire->addPositionKey(bone, 0.03f, eng::Vector3{0, 0.004f, -0.012f});
    fire->addPositionKey(bone, 0.12f, eng::Vector3{});

    float r = reloadSeconds;
    auto reload = std::make_shared<eng::AnimationClip>("WeaponReload", r, false);
    reload->addRotationKey(bone, 0, eng::Vector3{});
    // The same rotation at 20% and 75% holds the tilt between them: a 2 s reload stays tilted from
    // 0.4 s to 1.5 s.
    reload->addRotationKey(bone, r * 0.2f, eng::Vector3{18, -10, 28});
    reload->addRotationKey(bone, r * 0.75f, eng::Vector3{18, -10, 28});
    reload->addRotationKey(bone, r, eng::Vector3{});
    reload->addPositionKey(bone, 0, eng::Vector3{});
    reload->addPositionKey(bone, r * 0.2f, eng::Vector3{0.02f, -0.07f, 0});
    reload->addPositionKey(bone, r * 0.5f, eng::Vector3{0.02f, -0.09f, 0});
    reload->addPositionKey(bone, r * 0.75f, eng::Vector3{0.02f, -0.07f, 0});
    reload->addPositionKey(bone, r, eng::Vector3{});

    auto c = std::make_shared<eng::AnimatorController>("Weapon");
    c->addTrigger("Fire");
    c->addTrigger("Reload");
    c->addState("Idle", idle);
    c->addState("Fire", fire);
    c->addState("Reload", reload);
    // toSelf lets a shot restart the kick while the last one still plays, as happens when shots
    // come faster than the 0.12 s clip.
    c->addAnyStateTransition("Fire").ifTrigger("Fire").blend(0).toSelf();
    c->addAnyStateTransition("Reload").ifTrigger("Reload").blend(0.05f);
    c->addTransition("Fire", "Idle").exitAfter(1.0f).blend(0.02f);
    c->addTransition("Reload", "Idle").exitAfter(1.0f).blend(0.05f);
    made[key] = c;
    return c;
}

}  // namespace kit

/*
 * Keeps the player's hit points and turns hits, heals, death and bullet time into state changes,
 * sounds and hook calls. Damage has one path: ApplyDamageEmerald and the fall check in onFrame
 * both end in ApplyDamage, which leads to Die once less than 1 hit point is left. The dead flag
 * lets death run once until a heal clears it. Bullet time is split in two: a routine times the
 * bulletTimeActive flag, and onFrame turns that flag into a time scale.
 */
#include "kit/fps_player.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "kit/camera_control.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"

namespace kit {

VS_METHOD(FPSPlayer, Die);
VS_METHOD(FPSPlayer, seccess);

namespace {
// The kit falls back to a plain death when a body drops out of the world.
constexpr float kFallOutOfWorldY = -60.0f;
}  // namespace

FPSPlayer::Hooks& FPSPlayer::hooks() {
    // Built on first use, so start-up code can fill it at any point; all players share this one
    // set.
    static Hooks h;
    return h;
}

// Fills only empty references, so one assigned from outside is kept and repeated calls do no harm.
void FPSPlayer::findParts() {
    eng::SceneObject* o = gameObject();
    if (!FPSWalkerComponent) FPSWalkerComponent = o->getComponent<FPSRigidBodyWalker>();
    if (!InputComponent) InputComponent = o->getComponent<InputControl>();
    if (!aSource) aSource = o->getComponent<eng::AudioSource>();
}

void FPSPlayer::onCreate() {
    findParts();
}

void FPSPlayer::onStart() {
    findParts();
    // A maximum below 1 would cap every heal under the 1 hit point needed to live.
    if (!std::isfinite(maximumHitPoints) || maximumHitPoints < 1) {
        eng::log::warning("FPSPlayer: maximumHitPoints ", maximumHitPoints, " is not usable, using 100");
        maximumHitPoints = 100;
    }
    if (!std::isfinite(hitPoints)) hitPoints = maximumHitPoints;
    if (hooks().onStart) hooks().onStart(*this);
}

void FPSPlayer::notifyHitPoints() {
    if (hooks().onHitPointsChanged) hooks().onHitPointsChanged(*this);
}

void FPSPlayer::ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) {
    if (!std::isfinite(damage)) {
        eng::log::warning("FPSPlayer: ignored a non-finite damage");
        return;
    }
    // Below 1 counts as dead, so 0.5 is already death. Later hits stop here and raise neither the
    // hooks nor onHurt.
    if (hitPoints < 1) {
        if (!showHpUnderZero) hitPoints = 0;
        return;
    }
    // Stamped before the invulnerable test, so a hit that costs nothing still counts as the last
    // one.
    timeLastDamaged = eng::Time::time();
    if (!invulnerable) {
        // Runs first, so onDamaged, the camera kick and onHurt all get the adjusted damage.
        if (hooks().adjustDamage) damage = hooks().adjustDamage(*this, damage);
        if (hooks().onDamaged) hooks().onDamaged(*this, hitPoints, damage);
        hitPoints -= damage;
        // Death stops the count at 0: an overkill must not leave a debt that a
        // later heal (the revive) has to pay off before the player lives again.
        if (hitPoints < 1 && !showHpUnderZero) hitPoints = 0;
    }
    notifyHitPoints();
    if (damage > 0 && !invulnerable) {
        if (aSource && painSnd) aSource->playOneShot(painSnd, 0.8f);
        // A hit of 10 kicks by 2.5; from 16 upwards the kick stays at 4.
        if (CameraControlComponent) CameraControlComponent->kick(std::min(damage * 0.25f, 4.0f));
        PlayerHurt hurt;
        hurt.damage = damage;
        hurt.melee = isMeleeAttack;
        if (attacker) {
            hurt.hasSource = true;
            // The position is copied, so a listener does not need the attacker to stay alive.
            hurt.source = attacker->position();
        }
        onHurt.raise(hurt);
    }
    // Sent as a message so that a game class deriving from this one hears it too.
    if (hitPoints < 1 && !eng::Methods::call(this, "Die")) Die();
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty, float addHitPoints, float addMaxHitPoints) {
    (void)isHungryThirsty;
    if (!std::isfinite(healAmt) || !std::isfinite(addHitPoints) || !std::isfinite(addMaxHitPoints)) {
        eng::log::warning("FPSPlayer: ignored a non-finite heal");
        return;
    }
    // A dead player is healed from 0, whatever count was kept below it.
    if (dead && hitPoints < 0) hitPoints = 0;
    // These come before the check below, so they decide whether a dead player revives. From 0 with
    // a maximum of 100, healAmt 50 alone returns early, while addHitPoints 1 with healAmt 50
    // revives at 51.
    hitPoints += addHitPoints;
    maximumHitPoints += addMaxHitPoints;
    if (hitPoints < 1) {
        notifyHitPoints();
        return;
    }
    // Also arms Die again, which ignores calls while the flag is set.
    dead = false;
    // A negative amount would be damage in disguise: healing never lowers the hit points.
    hitPoints = std::min(hitPoints + std::max(healAmt, 0.0f), maximumHitPoints);
    notifyHitPoints();
}

void FPSPlayer::Die() {
    if (dead) return;
    // Set before the sounds and hooks, so a nested call to Die returns at once.
    dead = true;
    // The routine's loop ends at its next check, and onFrame gives the time scale back.
    bulletTimeActive = false;
    if (aSource && dieSnd) aSource->playOneShot(dieSnd, 1.0f);
    if (FPSWalkerComponent) FPSWalkerComponent->cancelSprint = true;
    if (PlayerWeaponsComponent) PlayerWeaponsComponent->dropWeaponOnDeath();
    if (hooks().onDie) hooks().onDie(*this);
}

eng::Routine FPSPlayer::ActivateBulletTime(float duration) {
    if (bulletTimeActive) co_return;
    bulletTimeActive = true;
    // Counts unscaled time, because scaled time would stretch the duration by the slow motion
    // itself. The check comes every 0.1 seconds, so the end can be slightly late.
    float start = eng::Time::unscaledTime();
    while (bulletTimeActive) {
        co_await eng::waitRealSeconds(0.1f);
        if (eng::Time::unscaledTime() - start >= duration) bulletTimeActive = false;
    }
}

void FPSPlayer::seccess() {
    if (FPSWalkerComponent) {
        FPSWalkerComponent->inputX = 0;
        FPSWalkerComponent->inputY = 0;
        // Outlasts this frame: the walker clears it only once sprint is no longer held.
        FPSWalkerComponent->cancelSprint = true;
    }
}

void FPSPlayer::ApplyDamageEmerald(const DamageArray& damageArray) {
    float damage = 0;
    eng::Transform* attacker = nullptr;
    bool melee = false;
    try {
        if (damageArray[0].has_value()) {
            // The pointer form of any_cast gives null on a mismatch, so each number type can be
            // tried in turn. An empty slot keeps its default.
            if (auto* f = std::any_cast<float>(&damageArray[0]))
                damage = *f;
            else if (auto* d = std::any_cast<double>(&damageArray[0]))
                damage = static_cast<float>(*d);
            else if (auto* i = std::any_cast<int>(&damageArray[0]))
                damage = static_cast<float>(*i);
            else
                throw std::bad_any_cast();
        }
        // The value form throws unless the stored type is exactly this one; the catch then drops
        // the whole hit.
        if (damageArray[1].has_value()) attacker = std::any_cast<eng::Transform*>(damageArray[1]);
        if (damageArray[2].has_value()) melee = std::any_cast<bool>(damageArray[2]);
    } catch (const std::bad_any_cast&) {
        eng::log::warning("FPSPlayer: ApplyDamageEmerald got values of the wrong types");
        return;
    }
    ApplyDamage(damage, attacker, melee);
}

void FPSPlayer::onFrame() {
    // Bullet time slows the game only when nothing else holds the time scale.
    if (bulletTimeActive && !slowMotionApplied_ && eng::Time::timeScale() == 1.0f && bulletTimeScale < 1.0f) {
        eng::Time::setTimeScale(bulletTimeScale);
        // Remembers that this player set the scale, so only its own slow motion is undone.
        slowMotionApplied_ = true;
    } else if (!bulletTimeActive && slowMotionApplied_) {
        // If something else changed the scale meanwhile, such as a pause to 0, that value is left
        // alone.
        if (eng::Time::timeScale() == bulletTimeScale) eng::Time::setTimeScale(1.0f);
        slowMotionApplied_ = false;
    }
    InputControl* in = InputComponent.get();
    bool bt = in && in->bulletTimePress;
    // Starts on the frame the flag turns on, since it may stay set while the button is held.
    if (bt && !prevBulletTimePress_ && !dead) startRoutine(ActivateBulletTime(4.0f));
    prevBulletTimePress_ = bt;
    if (!dead && transform().position().y < kFallOutOfWorldY) {
        eng::log::warning("FPSPlayer: fell out of the world at ", transform().position().y);
        // The large surplus keeps the fall deadly after adjustDamage: at 100 hit points the hit is
        // 10100, and a tenth of it still kills.
        ApplyDamage(hitPoints + 10000.0f);
    }
}

void FPSPlayer::onDisable() {
    // The time scale is global and would outlast the player, so it is given back here.
    if (slowMotionApplied_) {
        if (eng::Time::timeScale() == bulletTimeScale) eng::Time::setTimeScale(1.0f);
        slowMotionApplied_ = false;
    }
    // The routine stops with the object; the flag must not stay set without it.
    bulletTimeActive = false;
}

void FPSPlayer::inspect(eng::Inspector& in) {
    in("hitPoints", hitPoints);
    in("maximumHitPoints", maximumHitPoints);
    in("invulnerable", invulnerable);
    in("showHpUnderZero", showHpUnderZero);
    in("timeLastDamaged", timeLastDamaged);
    in("bulletTimeActive", bulletTimeActive);
    in("bulletTimeScale", bulletTimeScale);
    in("restarting", restarting);
    in("zoomed", zoomed);
    in.readOnly("dead", dead);
}

}  // namespace kit

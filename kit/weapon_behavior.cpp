/*
 * Runs one carried weapon: onFrame turns the input record into aiming, shots, swings, bashes and
 * reloads, and onLateFrame then poses the model from the state left behind. Shots and melee casts
 * both end in HitObject, which settles the damage, hands it over and adds the push and impact
 * effect. Timed actions are routines that raise a flag (reloading, swinging_, meleeActive) which
 * onFrame reads to hold back other actions. The sinceShot_ clock paces the fire. The game plugs in
 * its rules through one set of hooks shared by all weapons.
 */
#include "kit/weapon_behavior.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "kit/camera_control.h"
#include "kit/damage_receiver.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/smooth_mouse_look.h"
#include "kit/weapon_effects.h"

namespace kit {

namespace {
// Slack for the shot clock: summed frame times can end a hair short of the interval, which would
// delay a due shot by a frame.
constexpr float kEpsilon = 1e-4f;
// Bounds the catch-up after a long frame, so a very fast weapon cannot empty its clip in one go.
constexpr int kMaxShotsPerFrame = 4;
// The share of the remaining distance to cover in this step. The exponential makes two half steps
// equal one whole step, so easing looks alike at any frame rate; rate 14 at 1/60 s covers about
// 21%.
float ease(float rate, float dt) {
    return 1.0f - std::exp(-rate * dt);
}
// Seconds from a setting, 0 for a negative or broken one.
float seconds(float v) {
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}
}  // namespace

WeaponBehavior::Hooks& WeaponBehavior::hooks() {
    // Built on first use, so hooks can be set from another file's start-up code whatever the
    // initialisation order.
    static Hooks h;
    return h;
}

// The result is at least 0.01 s, which keeps the firing loop in onFrame finite: it subtracts this
// value per shot. A zero, negative or NaN fireRate gives 0.1.
float WeaponBehavior::interval() const {
    if (std::isfinite(fireRate) && fireRate > 0) return std::max(fireRate, 0.01f);
    return 0.1f;
}

// The player's own input comes first, then the shared instance. The result can be null, so callers
// check it.
InputControl* WeaponBehavior::input() const {
    if (FPSPlayer* p = FPSPlayerComponent.get())
        if (InputControl* in = p->InputComponent.get()) return in;
    return InputControl::instance.get();
}

eng::Transform& WeaponBehavior::aimTransform() const {
    if (PlayerWeapons* pw = PlayerWeaponsComponent.get())
        if (eng::SceneObject* cam = pw->cameraObj.get()) return cam->transform();
    return transform();
}

// Fills only the references that are still empty, so ones assigned beforehand are kept. The player
// is looked up through PlayerWeapons, which therefore has to be found first.
void WeaponBehavior::onCreate() {
    eng::SceneObject* o = gameObject();
    if (!WeaponAnimatorComponent) WeaponAnimatorComponent = o->getComponent<eng::Animator>();
    if (!aSource || !otherfx) {
        auto sources = o->getComponents<eng::AudioSource>();
        if (!aSource && !sources.empty()) aSource = sources[0];
        // With a single audio source, shots and handling sounds share it.
        if (!otherfx) otherfx = sources.size() > 1 ? sources[1] : aSource;
    }
    if (!model) model = o->findChild("Model");
    if (!muzzleFlash) muzzleFlash = o->findChild("Muzzle/Flash");
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = o->getComponentInParent<PlayerWeapons>();
    if (!FPSPlayerComponent && PlayerWeaponsComponent)
        FPSPlayerComponent = PlayerWeaponsComponent->FPSPlayerComponent;
    if (!std::isfinite(fireRate) || fireRate <= 0) {
        eng::log::warning("WeaponBehavior ", o->name(), ": fireRate ", fireRate, " is not usable, using 0.1");
        warnedRate_ = true;
    }
    if (bulletsToReload <= 0) bulletsToReload = std::max(bulletsPerClip, 1);
    if (bulletsLeft > bulletsPerClip) bulletsLeft = bulletsPerClip;
}

void WeaponBehavior::onEnable() {
    // A semi-automatic weapon coming up with the button held waits for a new press.
    prevFire_ = true;
    prevMelee_ = true;
    // Starts the clock full, so the weapon can fire as soon as it is up instead of waiting out an
    // interval.
    sinceShot_ = interval();
    if (muzzleFlash) muzzleFlash->setActive(false);
}

// Clears what a reload, swing or bash had set, so the weapon does not come back up with an action
// still marked as under way. The aim is let go through setZoom, because the player and the camera
// hold copies of that state.
void WeaponBehavior::onDisable() {
    reloading = false;
    reloadRoutine_ = {};
    swinging_ = false;
    meleeActive = false;
    setZoom(false);
    aimBlend_ = 0;
    if (muzzleFlash) muzzleFlash->setActive(false);
}

void WeaponBehavior::setZoom(bool z) {
    // Only a change is passed on. onFrame calls this each frame, and repeated calls with the same
    // value leave the player and camera untouched.
    if (z == zoomed_) return;
    zoomed_ = z;
    FPSPlayer* p = FPSPlayerComponent.get();
    if (p) p->zoomed = z;
    if (p && p->CameraControlComponent) p->CameraControlComponent->zoomFov = z ? zoomFOV : 0;
}

void WeaponBehavior::trigger(const char* name) {
    // The parameter is checked first, so an animator without this trigger is left alone.
    if (eng::Animator* a = WeaponAnimatorComponent.get(); a && a->hasParameter(name)) a->setTrigger(name);
}

void WeaponBehavior::setFireStart() {
    if (FPSPlayerComponent && FPSPlayerComponent->zoomed) return;
    trigger("Fire");
}

void WeaponBehavior::playReloadSecondSound() {
    if (otherfx && reloadSecondSnd) otherfx->playOneShot(reloadSecondSnd);
}

// The factors multiply. With 1.5 degrees of shotSpread and 0.5 of bloom, a walking hip shot gets 2
// * 1.6 = 3.2 degrees; fully aimed it gets 2 * 0.3 * 1.6 = 0.96. Crouching takes off a quarter and
// being in the air adds half.
float WeaponBehavior::currentSpread() const {
    float s = shotSpread + bloom_;
    // The sights' accuracy lasts while the weapon comes down from the eye: a
    // press-to-aim shot fires in the frame the aim is let go.
    s *= eng::mathf::lerp(1.0f, zoomSpreadFactor, zoomed_ ? 1.0f : aimBlend_);
    if (FPSPlayer* p = FPSPlayerComponent.get())
        if (FPSRigidBodyWalker* w = p->FPSWalkerComponent.get()) {
            // Vertical speed is left out, so falling or riding a lift does not count as walking.
            eng::Vector3 v{w->velocity.x, 0, w->velocity.z};
            if (v.magnitude() > 1.0f) s *= moveSpreadFactor;
            if (!w->grounded) s *= 1.5f;
            if (w->crouched) s *= 0.75f;
        }
    // Bad numbers (a NaN from a broken upgrade) shoot straight rather than nowhere.
    return std::isfinite(s) ? std::clamp(s, 0.0f, 45.0f) : 0.0f;
}

eng::Vector3 WeaponBehavior::spreadDirection(float degrees) const {
    eng::Vector3 dir = weaponLookDirection.sqrMagnitude() > 1e-8f ? weaponLookDirection.normalized()
                                                                  : aimTransform().forward();
    if (degrees <= 0) return dir;
    // A uniform point in the cone's disc, tilted around the aim axis.
    float r = std::sqrt(eng::Random::value()) * degrees;
    float a = eng::Random::range(0.0f, 360.0f);
    eng::Quaternion roll = eng::Quaternion::angleAxis(a, dir);
    // Needs an axis at right angles to dir. Close to straight up or down the cross product with up
    // shrinks toward zero, so right is used there instead.
    eng::Vector3 side =
        eng::Vector3::cross(dir, std::fabs(dir.y) < 0.99f ? eng::Vector3::up() : eng::Vector3::right())
            .normalized();
    // Tilts away from the aim first, then spins that tilt around it; in the other order the spin
    // would leave dir unchanged.
    return (roll * (eng::Quaternion::angleAxis(r, side) * dir)).normalized();
}

// Only asks and deals nothing, so it can be called freely. It uses weaponLookDirection as onFrame
// last stored it.
bool WeaponBehavior::aimsAtTarget() const {
    const eng::Vector3 dir = weaponLookDirection;
    const float reach = std::isfinite(range) ? std::max(range, 0.0f) : 0.0f;
    auto hit = eng::Physics::raycast(aimTransform().position(), dir, reach, bulletMask);
    return hit && HitObjectEnemy(*hit, dir, false);
}

void WeaponBehavior::fireRays() {
    eng::Vector3 origin = aimTransform().position();
    // Read once, so all rays of a shot share the same cone.
    float spread = currentSpread();
    const float reach = std::isfinite(range) ? std::max(range, 0.0f) : 0.0f;
    int rays = std::clamp(projectileCount, 1, 32);
    for (int i = 0; i < rays; ++i) {
        eng::Vector3 dir = spreadDirection(spread);
        // Each ray is a hit of its own: eight pellets at 20 damage add up to 160 if all land, and
        // hooks and impact effects run for each.
        if (auto hit = eng::Physics::raycast(origin, dir, reach, bulletMask)) HitObject(*hit, dir);
    }
}

void WeaponBehavior::playShotSound() {
    if (!aSource || !fireSnd) return;
    // The lower bound is capped at 1 so that the range stays in order when fireFxRandPitch is set
    // higher.
    aSource->pitch = eng::Random::range(std::min(fireFxRandPitch, 1.0f), 1.0f);
    aSource->playOneShot(fireSnd);
}

// Returns true only when a round was spent; onFrame charges the shot to sinceShot_ on that answer,
// so a refused shot costs no time.
bool WeaponBehavior::pullTrigger() {
    // A shot earlier in this frame can end the battle and put the weapon away.
    if (!isActiveAndEnabled()) return false;
    if (bulletsLeft <= 0) {
        // One click per press: emptyClicked_ stays set until onFrame sees the button released.
        if (!emptyClicked_ && otherfx && emptySnd) otherfx->playOneShot(emptySnd);
        emptyClicked_ = true;
        return false;
    }
    if (reloading) {
        // A shell-by-shell reload gives way to the trigger; a magazine change does not.
        if (bulletsToReload > 0 && bulletsToReload < bulletsPerClip)
            cancelReload();
        else
            return false;
    }
    // The round is taken before the rays are cast, so hooks called for a hit already see the new
    // count.
    --bulletsLeft;
    ++shotsFired;
    // The report goes first: the shot's own hit can end the battle and put the weapon away.
    playShotSound();
    fireRays();
    trigger("Fire");
    if (muzzleFlash) {
        muzzleFlash->setActive(true);
        muzzleFlash->transform().setLocalRotation(
            eng::Quaternion::euler(0, 0, eng::Random::range(0.0f, 360.0f)));
        flashTimer_ = muzzleFlashTime;
    }
    float recoil = zoomed_ ? 0.5f : 1.0f;
    if (FPSPlayer* p = FPSPlayerComponent.get(); p && p->MouseLookComponent)
        p->MouseLookComponent->addRecoil(recoilAmount * recoil,
                                         eng::Random::range(-recoilSide, recoilSide) * recoil);
    // Added after the rays, so a shot widens the ones that follow and not itself. At 0.25 per shot
    // the cap of 3 degrees takes at least twelve shots.
    bloom_ = std::min(bloom_ + spreadBloom, maxBloom);
    // Fast fire can stack the kick up to three shots' worth, 0.12 m by default.
    kick_ = std::min(kick_ + kickBack, kickBack * 3);
    if (hooks().onShot) hooks().onShot(*this);
    return true;
}

// The order matters: damageAmt gets the kit's value, adjustDamage may change it, then dispatchHit
// may take the hit over. Only if it does not is a DamageReceiver looked up. The push and the
// impact effect follow in either case.
void WeaponBehavior::HitObject(const eng::RaycastHit& hit, const eng::Vector3& direction) {
    damageAmt = meleeActive ? offhandMeleeDamage : damage;
    // Reset per hit, so a critical marked by the hook does not carry over to the next one.
    bCritical = false;
    if (hooks().adjustDamage) hooks().adjustDamage(*this, hit);
    bool handled = hooks().dispatchHit && hooks().dispatchHit(*this, hit, direction);
    if (!handled && hit.sceneObject) {
        if (DamageReceiver* r = findDamageReceiver(hit.sceneObject)) {
            DamageInfo d;
            d.amount = damageAmt;
            d.direction = direction;
            d.attackerPos = aimTransform().position();
            d.point = hit.point;
            d.attacker = &transform();
            d.hitBody = hit.rigidbody;
            d.isPlayer = true;
            d.isMelee = isMelee() || meleeActive;
            d.force = force;
            r->receiveDamage(d);
        }
    }
    // Kinematic bodies do not respond to forces, so they are skipped. The push is per ray, so a
    // shotgun's pellets add up.
    if (eng::Rigidbody* rb = hit.rigidbody; rb && !rb->isKinematic() && force > 0)
        rb->addForceAtPosition(direction * force, hit.point, eng::ForceMode::Impulse);
    if (PlayerWeapons* pw = PlayerWeaponsComponent.get())
        if (WeaponEffects* fx = pw->WeaponEffectsComponent.get())
            fx->ImpactEffects(hit, isMelee() || meleeActive);
}

bool WeaponBehavior::HitObjectEnemy(const eng::RaycastHit& hit, const eng::Vector3& direction,
                                    bool isSecondCast) const {
    // A set hook decides alone. isSecondCast matters only to it; the kit's own answer ignores the
    // flag.
    if (hooks().hitObjectEnemy) return hooks().hitObjectEnemy(*this, hit, direction, isSecondCast);
    DamageReceiver* r = findDamageReceiver(hit.sceneObject);
    return r && r->isEnemyTarget();
}

// True means a routine was started, not that rounds have moved: the first ones arrive after
// reloadTime.
bool WeaponBehavior::Reload() {
    if (!doReload || reloading || isMelee() || unarmed || isGrenade()) return false;
    if (bulletsLeft >= bulletsPerClip || ammo <= 0) return false;
    if (PlayerWeaponsComponent && PlayerWeaponsComponent->switching()) return false;
    if (!gameObject()->activeInHierarchy()) return false;
    // The handle is kept so that cancelReload can stop the routine.
    reloadRoutine_ = startRoutine(ReloadRoutine());
    return true;
}

// Rounds move only after a wait has run out, so stopping in the middle of one loses none. The flag
// is cleared here because a stopped routine never reaches its last lines.
void WeaponBehavior::cancelReload() {
    if (reloadRoutine_) stopRoutine(reloadRoutine_);
    reloading = false;
}

eng::Routine WeaponBehavior::ReloadRoutine() {
    reloading = true;
    setZoom(false);
    trigger("Reload");
    if (otherfx && reloadSnd) otherfx->playOneShot(reloadSnd);
    // No usable count per reload (0 or less) reloads a whole clip.
    const int perCycle = bulletsToReload > 0 ? bulletsToReload : bulletsPerClip;
    const bool shells = perCycle < bulletsPerClip;
    for (;;) {
        co_await eng::waitSeconds(seconds(reloadTime));
        // Worked out after the wait, since the counts may have changed meanwhile. A clip of 30
        // with 12 left and 10 in reserve moves min(30, 10, 18) = 10, leaving 22 and 0.
        int moved = std::min({perCycle, ammo, bulletsPerClip - bulletsLeft});
        if (moved <= 0) break;
        bulletsLeft += moved;
        ammo -= moved;
        // A whole-clip reload ends after one cycle; shell by shell goes on until the clip is full
        // or the reserve is empty.
        if (!shells || bulletsLeft >= bulletsPerClip || ammo <= 0) break;
        if (otherfx && reloadSecondSnd) otherfx->playOneShot(reloadSecondSnd);
        trigger("Reload");
    }
    reloading = false;
    reloadRoutine_ = {};
}

// The aim is read at the moment of the cast, after the swing's delay, so the blow lands where the
// player looks then and not where the swing began.
void WeaponBehavior::castMelee(float reach) {
    eng::Transform& aim = aimTransform();
    eng::Vector3 origin = aim.position();
    eng::Vector3 dir = aim.forward();
    if (!std::isfinite(reach) || reach <= 0) return;
    auto hit = eng::Physics::raycast(origin, dir, reach, bulletMask);
    // The thin ray goes first, so what is exactly under the aim wins; the 0.25 m sphere only
    // catches near misses.
    if (!hit) hit = eng::Physics::sphereCast(origin, 0.25f, dir, reach, bulletMask);
    if (hit) HitObject(*hit, dir);
}

eng::Routine WeaponBehavior::SwingRoutine() {
    // Keeps onFrame from starting another swing, bash or reload until the blow has landed, even
    // when fireRate is shorter than meleeSwingDelay.
    swinging_ = true;
    ++shotsFired;
    trigger("Fire");
    playShotSound();
    co_await eng::waitSeconds(seconds(meleeSwingDelay));
    castMelee(meleeRange);
    if (hooks().onShot) hooks().onShot(*this);
    swinging_ = false;
}

eng::Routine WeaponBehavior::OffhandMeleeRoutine() {
    // Has to be set before the cast: HitObject reads it to deal offhandMeleeDamage. It stays set
    // for about 0.47 s in all, and during that time the weapon neither fires, reloads nor aims.
    meleeActive = true;
    setZoom(false);
    trigger("Fire");
    if (otherfx && drawSnd) otherfx->playOneShot(drawSnd, 0.8f);
    co_await eng::waitSeconds(0.12f);
    castMelee(2.0f);
    co_await eng::waitSeconds(0.35f);
    meleeActive = false;
}

void WeaponBehavior::onFrame() {
    // Looked up again here for a weapon that was put under its PlayerWeapons parent only after
    // onCreate.
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = gameObject()->getComponentInParent<PlayerWeapons>();
    if (!FPSPlayerComponent && PlayerWeaponsComponent)
        FPSPlayerComponent = PlayerWeaponsComponent->FPSPlayerComponent;
    eng::Transform& aim = aimTransform();
    weaponLookDirection = aim.forward();

    FPSPlayer* player = FPSPlayerComponent.get();
    InputControl* in = input();
    PlayerWeapons* pw = PlayerWeaponsComponent.get();
    const float dt = eng::Time::deltaTime();
    const bool playerUp = player && !player->dead && player->gameObject()->activeInHierarchy();
    if (!in || !playerUp) {
        setZoom(false);
        // Counts the button as held, so a semi-automatic weapon does not fire on a press that
        // began before the player was up again.
        prevFire_ = true;
        if (hooks().onActiveFrame) hooks().onActiveFrame(*this);
        return;
    }
    const bool switching = pw && pw->switching();
    const bool offhand = pw && pw->offhandThrowActive;
    FPSRigidBodyWalker* walker = player->FPSWalkerComponent.get();
    const bool sprinting = walker && walker->sprintActive;

    // Aim.
    bool wantZoom = in->zoomHold && zoomFOV > 0 && !reloading && !switching && !offhand && !sprinting &&
                    !isMelee() && !unarmed && !isGrenade() && !meleeActive;
    // Runs with the full condition each frame, so starting to sprint, switch or reload lowers the
    // sights even while the button stays down.
    setZoom(wantZoom);

    const bool fireIn = (in->fireHold || in->firePress) && !player->restarting;
    const bool fireEdge = fireIn && !prevFire_;
    prevFire_ = fireIn;
    if (!fireIn) emptyClicked_ = false;
    const bool meleeIn = in->meleePress;
    const bool meleeEdge = meleeIn && !prevMelee_;
    prevMelee_ = meleeIn;

    if (dt > 0) {
        const float gap = interval();
        // With a gap of 0.1 s and frames of 0.016 s, a held trigger may reach 0.106; the shot
        // takes off 0.1 and the 0.006 left over counts toward the next, so the rate holds on
        // average.
        sinceShot_ += dt;
        // Shots are never saved up: a weapon left idle is ready, not ready twice.
        // A held trigger keeps its cadence; a new press starts it from the press.
        sinceShot_ = std::min(sinceShot_, fireIn && !semiAuto && !fireEdge ? gap + dt : gap);
        // Worked out once, before any shot. Grenades are shut out here, so a weapon with a
        // projectile does nothing on the fire button.
        const bool free = !switching && !offhand && !meleeActive && !swinging_ && !isGrenade();
        if (free && fireIn) {
            if (isMelee() || unarmed) {
                if ((fireEdge || !semiAuto) && sinceShot_ >= gap - kEpsilon) {
                    sinceShot_ = 0;
                    startRoutine(SwingRoutine());
                }
            } else if (semiAuto) {
                if (fireEdge && sinceShot_ >= gap - kEpsilon && pullTrigger()) sinceShot_ = 0;
            } else {
                // A frame longer than the gap fires several times: at a gap of 0.05 s and a frame
                // of 0.1 s the clock can reach 0.15, which is three shots.
                for (int n = 0; n < kMaxShotsPerFrame && sinceShot_ >= gap - kEpsilon; ++n) {
                    if (!pullTrigger()) break;
                    sinceShot_ -= gap;
                }
                // The slack can let a shot go slightly early and leave the clock just below zero.
                sinceShot_ = std::max(sinceShot_, 0.0f);
            }
        }
        // A requested reload needs no pause. The automatic one below waits one gap but at most
        // 0.25 s, so a slow weapon with a 1 s gap does not stand empty for the whole second.
        if (free && in->reloadPress && !reloading) Reload();
        // An empty clip reloads by itself once the last shot has gone.
        if (free && bulletsLeft <= 0 && ammo > 0 && !reloading && sinceShot_ >= std::min(gap, 0.25f))
            Reload();
        if (meleeEdge && free && !isMelee() && !unarmed && !reloading) startRoutine(OffhandMeleeRoutine());
        // Recovers slowly while the trigger is held and faster after release: about 3% against 10%
        // of the bloom per frame at 60 frames a second.
        bloom_ += (0 - bloom_) * ease(fireIn ? 2.0f : 6.0f, dt);
    }
    if (hooks().onActiveFrame) hooks().onActiveFrame(*this);
}

void WeaponBehavior::onLateFrame() {
    const float dt = eng::Time::deltaTime();
    if (flashTimer_ > 0) {
        // Counted in unscaled time and ahead of the pause check below, so a flash still goes out
        // when the game time stands still.
        flashTimer_ -= eng::Time::unscaledDeltaTime();
        if (flashTimer_ <= 0 && muzzleFlash) muzzleFlash->setActive(false);
    }
    if (dt <= 0) return;
    // The model's place: hip or sights, sway with the look, bob with the walk, kick, switch and sprint poses.
    aimBlend_ += ((zoomed_ ? 1.0f : 0.0f) - aimBlend_) * ease(14.0f, dt);
    kick_ += (0 - kick_) * ease(18.0f, dt);
    eng::Vector2 swayTarget;
    float bobSide = 0, bobUp = 0, sprint = 0;
    if (FPSPlayer* p = FPSPlayerComponent.get()) {
        if (InputControl* in = input()) {
            // Negated so the weapon trails behind the view. A broken look value counts as no
            // movement, because a NaN would stay in sway_ for good.
            swayTarget = {std::isfinite(in->lookX) ? -in->lookX : 0,
                          std::isfinite(in->lookY) ? -in->lookY : 0};
            swayTarget = swayTarget * swayAmount;
            // Caps the lag at 0.05 m, however fast the view turns.
            if (swayTarget.magnitude() > 0.05f) swayTarget = swayTarget.normalized() * 0.05f;
        }
        if (FPSRigidBodyWalker* w = p->FPSWalkerComponent.get()) {
            eng::Vector3 v{w->velocity.x, 0, w->velocity.z};
            // Full bob at walking speed or above and none in the air; the floor of 0.1 avoids a
            // division by zero. Full aim leaves 20% of it.
            float amount =
                w->grounded ? eng::mathf::clamp01(v.magnitude() / std::max(w->walkSpeed, 0.1f)) : 0.0f;
            amount *= 1.0f - 0.8f * aimBlend_;
            float phase = w->walkCycle / 1.8f * 2.0f * eng::mathf::kPi;
            // One sideways swing per 1.8 of walkCycle but two dips, since the cosine's sign is
            // dropped: at 0 and 0.9 the model is lowest and centred, at 0.45 it is 0.012 m to the
            // side and not lowered.
            bobSide = std::sin(phase) * 0.012f * amount;
            bobUp = -std::abs(std::cos(phase)) * 0.01f * amount;
            sprint = w->sprintActive ? 1.0f : 0.0f;
        }
    }
    sway_ = sway_ + (swayTarget - sway_) * ease(8.0f, dt);
    eng::Vector3 pos = eng::Vector3::lerp(hipPosition, aimPosition, aimBlend_);
    pos += eng::Vector3{sway_.x + bobSide, sway_.y + bobUp, -kick_};
    // At 1 the weapon sits 0.32 m lower and 0.1 m further back, tilted by 25 degrees.
    float lower = eng::mathf::clamp01(switchLower);
    pos += eng::Vector3{0, -0.32f * lower, -0.1f * lower};
    pos += eng::Vector3{-0.04f, -0.04f, -0.03f} * sprint;
    eng::Vector3 euler = hipEuler * (1.0f - aimBlend_);
    // The kick also tips the model: 0.04 m gives -1.6 degrees of pitch.
    euler += eng::Vector3{25.0f * lower - kick_ * 40.0f, -20.0f * sprint, 8.0f * sprint};
    transform().setLocalPosition(pos);
    transform().setLocalRotation(eng::Quaternion::euler(euler));
    // Compared with 0.85 because the easing only creeps toward 1. The model returns once the blend
    // falls back to that mark.
    if (model) model->setActive(!(hideWhileZoomed && aimBlend_ > 0.85f));
}

void WeaponBehavior::inspect(eng::Inspector& in) {
    in("haveWeapon", haveWeapon);
    in("cycleSelect", cycleSelect);
    in("unarmed", unarmed);
    in("ammo", ammo);
    in("bulletsLeft", bulletsLeft);
    in("bulletsPerClip", bulletsPerClip);
    in("bulletsToReload", bulletsToReload);
    in("maxAmmo", maxAmmo);
    in("preMaxAmmo", preMaxAmmo);
    in("doReload", doReload);
    in("reloadTime", reloadTime);
    // Read-only entries are state the weapon's own code keeps; editing this one would block firing
    // or reloading with no routine to clear it.
    in.readOnly("reloading", reloading);
    in("fireRate", fireRate);
    in("semiAuto", semiAuto);
    in("projectileCount", projectileCount);
    in("damage", damage);
    in("offhandMeleeDamage", offhandMeleeDamage);
    in.readOnly("damageAmt", damageAmt);
    in("force", force);
    in("range", range);
    in("bulletMask", bulletMask);
    in("shotSpread", shotSpread);
    in("recoilAmount", recoilAmount);
    in("meleeSwingDelay", meleeSwingDelay);
    in("meleeRange", meleeRange);
    in.readOnly("meleeActive", meleeActive);
    in("zoomFOV", zoomFOV);
    in.readOnly("zoomed", zoomed_);
    in.readOnly("weaponLookDirection", weaponLookDirection);
    in.readOnly("bCritical", bCritical);
    in.readOnly("shotsFired", shotsFired);
}

// Without this a cloned weapon could play the sounds, animator and flash of the one it was copied
// from. A new reference to a part of the weapon belongs in this list too.
void WeaponBehavior::onCloned(const eng::CloneMap& map) {
    map.remap(aSource);
    map.remap(otherfx);
    map.remap(WeaponAnimatorComponent);
    map.remap(muzzleFlash);
    map.remap(model);
    map.remap(PlayerWeaponsComponent);
    map.remap(FPSPlayerComponent);
}

}  // namespace kit

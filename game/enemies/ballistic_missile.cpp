/*
 * Stores a projectile's endpoints and thrower, plans its arc and moves it in the fixed step. Init
 * must come before launch, which reads the stored points, and onFixedStep moves nothing until a
 * launch has succeeded.
 */
#include "game/enemies/ballistic_missile.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#include "kit/player_weapons.h"

namespace game {

void BallisticMissile::Init(eng::Transform* pointStart, eng::Transform* pointTo, EnemyBase* eb) {
    if (bFirst) return;
    pointA = pointStart ? pointStart->owner() : nullptr;
    pointB = pointTo ? pointTo->owner() : nullptr;
    fps = findPlayerComponent();
    if (kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get())
        WeaponEffectsComponent = pw->WeaponEffectsComponent;
    eScr = eb;
}

bool BallisticMissile::launch() {
    // Cleared first, so a reused projectile with a missing endpoint stays still instead of
    // following its old arc.
    flying_ = false;
    eng::SceneObject* a = pointA.get();
    eng::SceneObject* b = pointB.get();
    if (!a || !b) return false;
    // The target's position is read once here, so the arc does not follow a target that moves
    // later.
    flight.launch(a->transform().position(), b->transform().position(), ShotSpeed, eng::Time::fixedDeltaTime());
    flying_ = true;
    return true;
}

void BallisticMissile::onFixedStep() {
    if (!flying_) return;
    transform().setPosition(transform().position() + flight.advance(eng::Time::fixedDeltaTime()));
}

float BallisticMissile::drawDamage() const {
    EnemyBase* eb = eScr.get();
    // Each call draws again, so a caller that needs one value for a whole hit must keep the
    // result.
    return eb ? eng::Random::range(eb->minAp, eb->maxAp) : 0.0f;
}

kit::FPSPlayer* BallisticMissile::playerOf(eng::SceneObject* touched) const {
    kit::FPSPlayer* p = touched ? touched->getComponentInParent<kit::FPSPlayer>() : nullptr;
    // Because of the fallback to fps, a non-null result does not prove that the touched object
    // belongs to the player.
    return p ? p : fps.get();
}

void BallisticMissile::onCloned(const eng::CloneMap& map) {
    map.remap(pointA);
    map.remap(pointB);
}

void BallisticMissile::inspect(eng::Inspector& in) {
    in("ShotSpeed", ShotSpeed);
    in.readOnly("time", flight.time);
    in.readOnly("dTime", flight.dTime);
    in.readOnly("flying", flying_);
}

}  // namespace game

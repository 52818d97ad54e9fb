#pragma once
// The rocket soldier's rocket: flies a ballistic arc to where the player
// stood, advanced in the physics step (so it holds still while the game is
// paused and keeps its pace at any frame rate). Touching the ground or the
// player it explodes (the player takes one draw of the shooter's damage range
// and is pushed away); touching anything else it vanishes harmlessly. It goes
// back to the "Rocket" pool after its explosion, or after 10 s in flight.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/enemies/ballistic_flight.h"

namespace eng {
class AudioSource;
class Transform;
}  // namespace eng
namespace kit {
class FPSPlayer;
class WeaponEffects;
}  // namespace kit

namespace game {

class EnemyBase;

class MissileRocket : public eng::Component {
    VS_COMPONENT(MissileRocket)
  public:
    static constexpr float kRecoverSeconds = 10;

    float ShotSpeed = 10;
    eng::Ref<eng::SceneObject> pointA, pointB;  // launch point and target
    BallisticFlight flight;                     // time, g, speed, Gravity, dTime
    eng::Ref<eng::AudioSource> aSource;         // explosion sound
    eng::Ref<kit::FPSPlayer> fps;
    eng::Ref<kit::WeaponEffects> WeaponEffectsComponent;
    eng::Ref<EnemyBase> eScr;  // the shooter (damage range)
    bool bFirst = false;       // when set, Init is ignored

    // The velocity a blast at `blast` gives a player standing at `body`.
    static eng::Vector3 blastPush(const eng::Vector3& blast, const eng::Vector3& body);

    void Init(eng::Transform* pointStart, eng::Transform* pointTo, EnemyBase* eb);
    bool flying() const { return flying_; }
    bool exploding() const { return exploding_; }

    void onEnable() override;
    void onFixedStep() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void setVisible(bool on);
    void returnToPool();
    eng::Routine Recover();
    eng::Routine Explode();
    bool flying_ = false;
    bool exploding_ = false;
};

}  // namespace game

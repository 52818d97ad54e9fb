#pragma once
// The rocket soldier's rocket: flies its arc to where the player stood.
// Touching the ground or the player it explodes (the player takes one draw of
// the shooter's damage range and is pushed away); touching anything else it
// vanishes harmlessly. It goes back to the "Rocket" pool after its explosion,
// or after 10 s in flight.
#include "engine/core/routine.h"
#include "game/enemies/ballistic_missile.h"

namespace eng {
class AudioSource;
}

namespace game {

class MissileRocket : public BallisticMissile {
    VS_COMPONENT(MissileRocket)
  public:
    static constexpr float kRecoverSeconds = 10;

    eng::Ref<eng::AudioSource> aSource;  // explosion sound

    // The velocity a blast at `blast` gives a player standing at `body`.
    static eng::Vector3 blastPush(const eng::Vector3& blast, const eng::Vector3& body);
    bool exploding() const { return exploding_; }

    void onEnable() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void setVisible(bool on);
    void returnToPool();
    eng::Routine Recover();
    eng::Routine Explode();
    bool exploding_ = false;
};

}  // namespace game

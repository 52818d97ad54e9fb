#pragma once
// The rocket soldier: idles, patrols and chases like the rifle soldier (its
// attack and walk-fire distances are both 20, so it never fires walking), but
// engages from a distance, standing still and firing rockets that fly in an
// arc to where the player stood. It reloads its launcher when it is empty.
#include "engine/core/object.h"
#include "game/enemies/enemy.h"

namespace game {

class EnemyRocket : public Enemy {
    VS_COMPONENT(EnemyRocket)
  public:
    static constexpr float kChaseSeconds = 8;  // whatever the attack-on-spawn flag says

    eng::Ref<eng::SceneObject> rocket;       // not used by the logic
    eng::Ref<eng::SceneObject> rocketPoint;  // launch point at the muzzle

    void Init() override;
    void InitAniEvent() override;
    float chaseLimit() const override { return kChaseSeconds; }
    void FireState() override;
    void FireMoveState() override {}

    void onCloned(const eng::CloneMap& map) override;
};

}  // namespace game

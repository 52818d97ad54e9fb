#pragma once
// The rocket soldier: idles and patrols like the rifle soldier, but engages
// from a distance, standing still and firing rockets that fly in an arc to
// where the player stood. It reloads its launcher when it is empty.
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
    void TraceState() override;
    void FireState() override;
    void FireMoveState() override {}

    void onCloned(const eng::CloneMap& map) override;
};

}  // namespace game

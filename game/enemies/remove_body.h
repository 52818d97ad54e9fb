#pragma once
// Clears a corpse: once enabled (on death), it waits bodyStayTime seconds,
// then frees the gun pickup and stuck arrows and hands the enemy back to the pools.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
}

namespace game {

class RemoveBody : public eng::Component {
    VS_COMPONENT(RemoveBody)
  public:
    float startTime = 0;
    float bodyStayTime = 5;
    eng::Ref<eng::SceneObject> GunPickup;

    void onEnable() override;
    void onFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    bool removed_ = false;
};

}  // namespace game

#pragma once
// A helicopter prop: its rotor sound plays while enabled; the top rotor turns
// about its up axis and the tail rotor about its left axis, speed degrees a second.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
class SceneObject;
}  // namespace eng

namespace game {

class Helicopter : public eng::Component {
    VS_COMPONENT(Helicopter)
  public:
    eng::Ref<eng::SceneObject> propellerUp, propellerTail;
    eng::Ref<eng::AudioSource> audioRot;
    float speed = 1;

    void onEnable() override;
    void onFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override { in("speed", speed); }
};

}  // namespace game

#pragma once
// A blob shadow under a character that sticks to the ground: every frame a
// short ray goes down from the parent; over nothing the shadow sits at the
// feet (footY), over ground tagged "terrain" just above the hit point; other
// hits leave it where it is.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class shadowUnit : public eng::Component {
    VS_COMPONENT(shadowUnit)
  public:
    eng::Vector3 m_dir{0, -1, 0};
    eng::Vector3 p0{0, 10, 0};  // not used
    float footY = 0.05f;
    float rayLength = 0.1f;

    void onStart() override;
    void onLateFrame() override;
    void inspect(eng::Inspector& in) override { in("footY", footY); }
};

}  // namespace game

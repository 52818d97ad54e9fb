#pragma once
// A capsule around `center`: `height` is the full length including both caps,
// along the local axis `direction` (0 = x, 1 = y, 2 = z).
#include "engine/physics/collider.h"

namespace eng {

class CapsuleCollider : public Collider {
    VS_COMPONENT(CapsuleCollider)
  public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    CapsuleCollider(float radius, float height, int direction = 1, const Vector3& center = {});

    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

    void inspect(Inspector& in) override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace eng

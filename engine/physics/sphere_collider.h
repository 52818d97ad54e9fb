#pragma once
// A sphere of `radius` around `center`; the radius scales with the largest
// axis of the object's scale.
#include "engine/physics/collider.h"

namespace eng {

class SphereCollider : public Collider {
    VS_COMPONENT(SphereCollider)
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    explicit SphereCollider(float radius, const Vector3& center = {});

    float radius() const { return radius_; }
    void setRadius(float r);

    void inspect(Inspector& in) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace eng

#pragma once
// A box of `size` (local units, scaled with the object) around `center`.
#include "engine/physics/collider.h"

namespace eng {

class BoxCollider : public Collider {
    VS_COMPONENT(BoxCollider)
  public:
    BoxCollider() : Collider(Shape::Box) {}
    explicit BoxCollider(const Vector3& size, const Vector3& center = {});

    const Vector3& size() const { return size_; }
    void setSize(const Vector3& s);

    void inspect(Inspector& in) override;

  private:
    Vector3 size_{1, 1, 1};
};

}  // namespace eng

#pragma once
// A soft dark disc on the ground under a character (the low-poly stand-in for
// real shadows). The disc lies on the ground found straight below the object:
// by the ground probe when one is installed (the physics layer installs a ray
// cast), otherwise at the object's own height (feet at the object's origin).
// It fades out as the object rises above the ground.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class BlobShadow : public Component {
    VS_COMPONENT(BlobShadow)
  public:
    BlobShadow() = default;
    explicit BlobShadow(float r) : radius(r) {}
    BlobShadow(const BlobShadow&) = default;

    float radius = 0.6f;
    float opacity = 0.5f;
    float maxHeight = 3.0f;  // no shadow once the object is this far above the ground
    Vector3 offset;          // from the object's position, in world axes

    // Finds the ground below `from` within `maxDistance`: returns true and the
    // ground height. Installed by whoever can ray cast (null: no probe).
    using GroundProbe = std::function<bool(const Vector3& from, float maxDistance, float& groundY)>;
    static void setGroundProbe(GroundProbe probe);

    struct Placement {
        Vector3 center;  // on the ground
        float radius = 0;
        float alpha = 0;  // 0: nothing to draw
    };
    Placement placement() const;

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  private:
    template <class T>
    friend class GfxList;
    int gfxSlot_ = -1;
};

}  // namespace eng

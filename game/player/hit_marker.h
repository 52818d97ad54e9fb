#pragma once
// The hit marker over the crosshair: four ticks flash when one of the
// player's shots lands on an enemy. A head hit shows them gold and larger, a
// kill red and largest, and a stronger mark is not replaced by a weaker one
// while it shows. The enemy's hit boxes report each hit (show).
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Image;
}

namespace game {

enum class HitKind { Hit, Head, Kill };

class HitMarker : public eng::Component {
    VS_COMPONENT(HitMarker)
  public:
    static inline eng::Ref<HitMarker> instance;
    static constexpr float kShowSeconds[3] = {0.18f, 0.3f, 0.45f};  // by HitKind

    eng::Ref<eng::Image> marker;  // the ticks (child "marker" when not set)
    float baseSize = 44;          // the ticks' size for a plain hit, canvas units

    void show(HitKind kind);
    // What shows now (meaningful while visible()).
    HitKind kind() const { return kind_; }
    bool visible() const { return left_ > 0; }
    // 0..1: how strong the mark is now (1 as it appears, 0 once gone).
    float strength() const;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void apply();
    HitKind kind_ = HitKind::Hit;
    float left_ = 0;
};

}  // namespace game

#pragma once
// A floating damage number over a hit enemy: taken from the "HPText" pool,
// parented to the enemy's small world canvas, it pops out (yellow; a head
// shot larger, red, bold italic), drifts, fades out within aniTime and goes
// back to the pool under the HUD's hpPool. A number whose enemy is destroyed
// first goes back to the pool at once; its tweens die with it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Text;
}

namespace game {

enum class TextAniType { MOVEUP = 0, MOVEDOWN = 1, JUMP0 = 2, JUMP1 = 3 };

class HPText : public eng::Component {
    VS_COMPONENT(HPText)
  public:
    static constexpr eng::Color kNormalColor{1, 0.8f, 0, 1};
    static constexpr eng::Color kHeadShotColor{1, 0.29411766f, 0.29411766f, 1};

    eng::Ref<eng::Text> text;
    TextAniType aniType = TextAniType::MOVEUP;
    float aniTime = 1;
    bool bMltyple = false;  // a head shot

    void Init(float damage, bool bHeadShoot);
    void SetType();
    // The size the number grows to (drawn when it starts).
    float targetScale() const { return targetScale_; }
    // Back to the pool now (its tweens stopped).
    void release();
    // Numbers alive (shown and not yet back in their pool), oldest first.
    static std::vector<HPText*> alive();
    static int aliveCount() { return static_cast<int>(alive().size()); }

    void onDisable() override;
    void onLateFrame() override;
    void onAncestorDestroying() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    void faceCamera();
    void setLive(bool on);
    float targetScale_ = 1;
    bool live_ = false;
};

}  // namespace game

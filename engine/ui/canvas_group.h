#pragma once
// Alpha and interaction for a whole subtree: alpha multiplies the alpha of every
// graphic below (and of nested groups unless they ignore their parents);
// interactable false makes every selectable and event trigger below inert;
// blocksRaycasts false lets the pointer pass through to what lies beneath.
#include "engine/core/component.h"

namespace eng {

class CanvasGroup : public Component {
    VS_COMPONENT(CanvasGroup)

  public:
    float alpha() const { return alpha_; }
    // Clamped to [0, 1]; not a number keeps the old value.
    void setAlpha(float a);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void inspect(Inspector& in) override;

  private:
    float alpha_ = 1.0f;
};

}  // namespace eng

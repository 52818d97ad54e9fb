#pragma once
// Per-object layout overrides: ignoreLayout keeps the object out of its
// parent's layout group; preferred sizes (when >= 0) replace the natural size a
// content size fitter would use.
#include "engine/core/component.h"

namespace eng {

class LayoutElement : public Component {
    VS_COMPONENT(LayoutElement)

  public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;

    void inspect(Inspector& in) override {
        in("ignoreLayout", ignoreLayout);
        in("preferredWidth", preferredWidth);
        in("preferredHeight", preferredHeight);
    }
};

}  // namespace eng

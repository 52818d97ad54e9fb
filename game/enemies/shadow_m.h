#pragma once
// The shared holder of the blob shadows (it only registers itself).
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class shadowM : public eng::Component {
    VS_COMPONENT(shadowM)
  public:
    static inline eng::Ref<shadowM> m_this;
    void onCreate() override { m_this = this; }
    void onDestroy() override {
        if (m_this.get() == this) m_this.reset();
    }
};

}  // namespace game

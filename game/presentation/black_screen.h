#pragma once
// A black screen over everything: hidden when it is created, shown by enter().
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class blackScreen : public eng::Component {
    VS_COMPONENT(blackScreen)
  public:
    static inline eng::Ref<blackScreen> m_this;

    void enter();

    void onCreate() override;
    void onDestroy() override;
};

}  // namespace game

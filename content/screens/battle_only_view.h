#pragma once
// Shows the canvas it sits on only while a battle scene (build index 2 to 8)
// is active and no load is in progress, so the battle's status panels, which
// live on the persistent root, stay out of the menus and the loading panel.
// It switches the Canvas component, never its own object, so the panels'
// components keep running.
#include "engine/core/component.h"

namespace content::screens {

class BattleOnlyView : public eng::Component {
    VS_COMPONENT(BattleOnlyView)
  public:
    static constexpr int kFirstBattleScene = 2;
    static constexpr int kLastBattleScene = 8;

    void onStart() override { refresh(); }
    void onLateFrame() override { refresh(); }
    // True when the canvas should show now.
    static bool battleShowing();

  private:
    void refresh();
};

}  // namespace content::screens

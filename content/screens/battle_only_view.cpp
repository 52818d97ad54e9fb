/*
 * Each late frame, compares whether a battle should be visible with the canvas state and switches
 * the canvas when they differ.
 */
#include "content/screens/battle_only_view.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "game/battle/loading.h"

namespace content::screens {

bool BattleOnlyView::battleShowing() {
    const int scene = eng::Engine::get().scenes().activeSceneIndex();
    const bool battle = scene >= kFirstBattleScene && scene <= kLastBattleScene;
    // Without a loading object, no load counts as running, so the scene index alone decides.
    auto* load = game::loading::instance.get();
    return battle && !(load && load->loadingNow());
}

void BattleOnlyView::refresh() {
    auto* canvas = gameObject()->getComponent<eng::Canvas>();
    const bool show = battleShowing();
    if (canvas && canvas->enabled() != show) canvas->setEnabled(show);
}

}  // namespace content::screens

#pragma once
// The persistent screens of a battle, built from engine/ui widgets and the
// code-made sprites: the status panels, the loading panel, the results and
// revive screens, the test advert and the music manager with its sounds. Each
// builder makes its tree under `root` and puts the game's component on it
// last (it finds its children by name when it wakes). Tests build single
// screens with them.
namespace eng {
class SceneObject;
}

namespace content::screens {

// "StatusCanvas": "topLeftBattleUI" (health, enemies, bullets, auto fire),
// "topTime" (the level timer) and "smallmap" (the minimap). Shown in battles.
eng::SceneObject* buildStatusPanels(eng::SceneObject* root);
// "LoadingCanvas"/"loading": the loading panel with its row of dots.
eng::SceneObject* buildLoadingPanel(eng::SceneObject* root);
// "ResultsCanvas" with "settlement" (the results screen) and "Revive" (the revive offer).
eng::SceneObject* buildResultsCanvas(eng::SceneObject* root);
// "AdCanvas": the test network's advert panel and banner strip.
eng::SceneObject* buildAdCanvas(eng::SceneObject* root);
// "SettingsCanvas/setupBattle": the in-battle settings panel (hidden until paused).
eng::SceneObject* buildSettingsPanel(eng::SceneObject* root);
// "bgmusicM": the music manager with its sources and clips.
eng::SceneObject* buildMusic(eng::SceneObject* root);

}  // namespace content::screens

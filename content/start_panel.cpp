/*
 * Puts a title, a level and gold line and a PLAY button on the home scene. installStartPanel only
 * adds buildStartPanel to the home scene's builders. The text is filled from the profile once, at
 * build time, and a click on PLAY stores level and mode before starting the battle.
 */
#include "content/start_panel.h"

#include <string>

#include "content/scene_hooks.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_panel.h"
#include "game/battle/battle_flow.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/presentation/set_flow_tex_material.h"

namespace content {
namespace {

constexpr eng::Color kShade{0.04f, 0.05f, 0.08f, 0.55f};
constexpr eng::Color kTitle{0.98f, 0.8f, 0.25f, 1.0f};
constexpr eng::Color kText{0.94f, 0.95f, 0.97f, 1.0f};

eng::Text* centredText(const std::string& name, eng::SceneObject* parent, eng::Vector2 pos, eng::Vector2 size,
                       const std::string& s, int fontSize, eng::Color color) {
    eng::Text* t = eng::UiFactory::text(name, parent, pos, size, s, fontSize, color);
    t->alignment = eng::TextAnchor::MiddleCenter;
    return t;
}

void buildStartPanel() {
    eng::SceneObject* canvas = eng::UiFactory::canvas("StartPanel");
    eng::UiFactory::image("Shade", canvas, {}, {4000, 2400}, "", kShade);
    centredText("Title", canvas, {0, 170}, {900, 110}, "VELTRANE STRIKE", 84, kTitle);

    game::dataBase* db = game::dataBase::m_this.get();
    // Without a profile the level falls back to 0, so the line reads "Level 1" and leaves out the
    // gold.
    int level = db ? db->GetCurrentLevel() : 0;  // the newest unlocked level (0-based)
    std::string info = "Level " + std::to_string(level + 1);
    if (db) info += "      Gold " + std::to_string(db->gold);
    centredText("Info", canvas, {0, 60}, {900, 60}, info, 36, kText);

    eng::Button* play = eng::UiFactory::button("Play", canvas, {0, -80}, {360, 120}, "PLAY");
    // A band of light runs across the button that starts the game.
    play->gameObject()->addComponent<game::SetFlowTexMaterial>()->tintCol = eng::Color{1, 0.9f, 0.5f, 0.55f};
    if (auto* label = play->gameObject()->findChild("Text"))
        if (auto* t = label->getComponent<eng::Text>()) {
            t->setFontSize(52);
            t->alignment = eng::TextAnchor::MiddleCenter;
        }
    // The pad and the keys start on PLAY.
    canvas->addComponent<eng::UiPanel>()->firstSelected.emplace_back(play);
    // The level is captured by value because this local is gone when the click comes; the level
    // started is the one shown.
    play->onClick.addListener([level] {
        // The profile is fetched again at click time, not kept from the build; if there is none,
        // the click does nothing.
        game::dataBase* profile = game::dataBase::m_this.get();
        if (!profile) return;
        profile->SetLastLevel(level);
        game::LastDataManager::gameMode = game::GameMode::NORMAL;
        game::BattleFlow::startGame();
    });
}

}  // namespace

void installStartPanel() {
    // The flag lasts for the whole run: a second push would build two panels on top of each other.
    static bool installed = false;
    if (installed) return;
    installed = true;
    homeSceneBuilders().push_back(buildStartPanel);
}

}  // namespace content

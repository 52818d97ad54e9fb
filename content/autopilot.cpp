/*
 * Holds the wanted switch state and skill in two file-wide values and applies them to a bot
 * component on a named scene object. The setters, also reached through the driver command, store a
 * value and then adjust the bot already present. The scene hook reads the stored values later, so
 * a choice made outside a battle still takes effect in the next one.
 */
#include "content/autopilot.h"

#include <nlohmann/json.hpp>

#include "content/scene_hooks.h"
#include "engine/core/driver_commands.h"
#include "engine/core/scene_object.h"
#include "game/battle/battle_bot.h"
#include "game/battle/battle_m.h"

namespace content {
namespace {

constexpr const char* kObjectName = "Autopilot";
bool gOn = false;
game::BattleBot::Skill gSkill = game::BattleBot::Skill::Expert;

// Looked up by name on each call, so no pointer to a bot is kept here after its scene goes.
game::BattleBot* attachedBot() {
    eng::SceneObject* o = eng::SceneObject::find(kObjectName);
    return o ? o->getComponent<game::BattleBot>() : nullptr;
}

void addBot() {
    eng::SceneObject::create(kObjectName)->addComponent<game::BattleBot>()->setSkill(gSkill);
}

// Both keys are optional, and a request with neither only reports the state. The reply's mode is
// null while no bot is attached.
nlohmann::json autopilotCommand(const nlohmann::json& req) {
    if (req.contains("on")) {
        if (!req["on"].is_boolean()) throw eng::DriverError("autopilot: \"on\" must be true or false");
        setAutopilot(req["on"].get<bool>());
    }
    if (req.contains("skill")) {
        // A value that is not a string becomes an empty optional and so ends in the same error as
        // a name that gives no skill.
        const auto skill = req["skill"].is_string()
                               ? game::BattleBot::skillFromName(req["skill"].get<std::string>())
                               : std::nullopt;
        if (!skill) throw eng::DriverError("autopilot: \"skill\" must be \"novice\" or \"expert\"");
        setAutopilotSkill(*skill);
    }
    game::BattleBot* bot = attachedBot();
    nlohmann::json mode = nullptr;
    if (bot) mode = game::BattleBot::modeName(bot->mode());
    return {{"on", gOn}, {"attached", bot != nullptr}, {"mode", mode},
            {"skill", game::BattleBot::skillName(gSkill)}};
}

}  // namespace

void setAutopilot(bool on) {
    gOn = on;
    if (on && game::battleM::instance) {
        // Turning the switch on twice must not add a second bot object.
        if (!attachedBot()) addBot();
    } else if (!on) {
        if (game::BattleBot* bot = attachedBot()) bot->gameObject()->destroy();
    }
}

void setAutopilotSkill(game::BattleBot::Skill skill) {
    gSkill = skill;
    if (game::BattleBot* bot = attachedBot()) bot->setSkill(skill);
}

void setupAutopilot() {
    static bool done = false;
    if (done) return;
    done = true;
    // A new scene's own object: the old scene's bot goes with the old scene.
    battleSceneBuilders().push_back([](BattleSceneParts& s) {
        // Scenes with a negative variant get no bot, even while the switch is on.
        if (gOn && s.variant >= 0) addBot();
    });
    eng::DriverCommands::add("autopilot", autopilotCommand);
}

}  // namespace content

/*
 * Lets the driver read and operate the settings panel and see the aim assist. Changes go through
 * the panel's own slider and switches, so the listeners in setupBattle store and apply them, and
 * the answer is read back from the panel afterwards. Registration adds the "settings" command and
 * puts a wrapper around whatever "state" handler exists at that moment, so it has to run after
 * that handler was added.
 */
#include "game/player/settings_driver.h"

#include <cmath>
#include <string>

#include "engine/core/driver_commands.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/enemy_base.h"
#include "game/player/input_control.h"
#include "game/player/setup_battle.h"

namespace game {

namespace {

using json = nlohmann::json;

// The driver's path of an object: its names from a scene root down, joined by "/".
std::string pathOf(const eng::SceneObject* o) {
    // Walks up through the parents and puts each name in front: "back" under "Panel" under "Root"
    // gives "Root/Panel/back". Null gives an empty string.
    std::string p;
    for (; o; o = o->parent()) p = p.empty() ? o->name() : o->name() + "/" + p;
    return p;
}

template <class C>
std::string pathOf(const eng::Ref<C>& c) {
    return c ? pathOf(c->gameObject()) : std::string();
}

struct SwitchArg {
    const char* name;
    eng::Ref<eng::Toggle> setupBattle::*toggle;
};
// One row serves the check, the change and the answer, so a new switch needs only a row here. The
// member pointer is applied to the live panel with ->*.
constexpr SwitchArg kSwitches[] = {{"music", &setupBattle::toggleMusic},
                                   {"vibrate", &setupBattle::toggleVibrate},
                                   {"leftFire", &setupBattle::toggleShootLeft},
                                   {"assist", &setupBattle::toggleAssist}};

// Only the presence of a key counts, so "slider": null is a change request too and is then refused
// by the type check.
bool wantsChange(const json& req) {
    if (req.contains("slider")) return true;
    for (const SwitchArg& s : kSwitches)
        if (req.contains(s.name)) return true;
    return false;
}

}  // namespace

json settingsCommand(const json& req) {
    setupBattle* panel = setupBattle::m_this.get();
    if (!panel) throw eng::DriverError("settings: there is no settings panel");
    if (wantsChange(req)) {
        if (!panel->isOpen()) throw eng::DriverError("settings: the panel is not open (pause the battle first)");
        // Check everything before changing anything.
        if (req.contains("slider")) {
            const json& v = req["slider"];
            // is_number comes first because get<double> throws the library's own error on a
            // string, not a DriverError.
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1)
                throw eng::DriverError("settings: \"slider\" must be a number from 0 to 1");
        }
        for (const SwitchArg& s : kSwitches)
            if (req.contains(s.name) && !req[s.name].is_boolean())
                throw eng::DriverError(std::string("settings: \"") + s.name + "\" must be true or false");
        // setValue is used, not the variant without notification, because the panel's listener
        // sets the sensitivity: 0.35 gives notch 35 and sensitivity 1.95. A missing widget is
        // skipped silently.
        if (req.contains("slider"))
            if (eng::Slider* sl = panel->sliderSensitivity.get()) sl->setValue(req["slider"].get<float>());
        for (const SwitchArg& s : kSwitches)
            if (req.contains(s.name))
                if (eng::Toggle* t = (panel->*s.toggle).get()) t->setIsOn(req[s.name].get<bool>());
    }

    // Built after the changes, so it can differ from the request: the panel turns the music switch
    // back when there is no music to switch. Missing widgets are reported as null.
    json out = {
        {"open", panel->isOpen()},
        {"sensitivity", LastDataManager::sensitivity},
        {"N", panel->notch()},
        {"slider", panel->sliderSensitivity ? json(panel->sliderSensitivity->value()) : json()},
    };
    json paths = {{"close", pathOf(panel->closeBt)},
                  {"back", pathOf(panel->backBt)},
                  {"bg", pathOf(panel->bg.get())},
                  {"slider", pathOf(panel->sliderSensitivity)}};
    for (const SwitchArg& s : kSwitches) {
        const eng::Ref<eng::Toggle>& t = panel->*s.toggle;
        out[s.name] = t ? json(t->isOn()) : json();
        paths[s.name] = pathOf(t);
    }
    out["paths"] = std::move(paths);
    return out;
}

// Works without this game's reading, before the assist is made and without a target; "on" is still
// reported then.
json assistStateJson() {
    const InputControl* in = InputControl::current();
    const armXifu* a = in ? in->m_armXifu.get() : nullptr;
    const EnemyBase* target = a ? a->target.get() : nullptr;
    return {{"on", LastDataManager::bAimAssist},
            {"target", target ? json(target->gameObject()->name()) : json()},
            {"turned", a && a->turned}};
}

void registerSettingsDriverCommands() {
    static bool done = false;
    // A second pass would wrap the wrapper around "state" again.
    if (done) return;
    done = true;
    eng::DriverCommands::add("settings", settingsCommand);
    const eng::DriverCommands::Handler* prev = eng::DriverCommands::find("state");
    // The handler is copied before add registers the same name, so the wrapper does not depend on
    // the old entry.
    eng::DriverCommands::Handler shared = prev ? *prev : eng::DriverCommands::Handler{};
    eng::DriverCommands::add("state", [shared](const json& req) {
        json j = shared ? shared(req) : json::object();
        // The earlier answer must be an object or null, since a text key on any other JSON value
        // throws.
        j["assist"] = assistStateJson();
        return j;
    });
}

}  // namespace game

#pragma once
// The driver's "settings" command: reads the in-battle settings panel and
// sets its values as a player's touch would (only while it is open).
//   {"cmd":"settings", "slider":0.35, "music":false, "vibrate":true, "leftFire":true, "assist":false}
// Every argument is optional. The answer:
//   {"open", "sensitivity", "N", "slider", "music", "vibrate", "leftFire", "assist",
//    "paths": {"close", "back", "bg", "slider", "music", "vibrate", "leftFire", "assist"}}
// It also adds the aim assist to "state": "assist": {"on", "target", "turned"}.
#include <nlohmann/json.hpp>

namespace game {

nlohmann::json settingsCommand(const nlohmann::json& request);
nlohmann::json assistStateJson();
// Adds "settings" and wraps "state" (safe to call more than once).
void registerSettingsDriverCommands();

}  // namespace game

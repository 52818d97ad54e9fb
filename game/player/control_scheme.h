#pragma once
// Which reading fills the player's input record: the touch reading (the
// default, as on the phone; a mouse drag stands in for a finger) or the
// desktop reading (keys, mouse look with a locked cursor, gamepad).
#include <optional>
#include <string_view>

namespace game {

enum class ControlScheme { Touch, Desktop };

void setControlScheme(ControlScheme scheme);
ControlScheme controlScheme();
// "touch" or "desktop"; anything else gives nullopt.
std::optional<ControlScheme> controlSchemeFromName(std::string_view name);
const char* controlSchemeName(ControlScheme scheme);

// The cursor for a battle's look controls: with the desktop scheme, looking
// locks and hides it; the touch scheme always keeps it free and visible (the
// mouse stands in for a finger).
void setLookCursor(bool looking);

}  // namespace game

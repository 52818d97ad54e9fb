/*
 * Holds the one control scheme shared by the whole program, Touch until set otherwise, and
 * converts it to and from its name.
 */
#include "game/player/control_scheme.h"

#include "engine/core/app.h"

namespace game {

namespace {
ControlScheme g_scheme = ControlScheme::Touch;
}

void setControlScheme(ControlScheme scheme) {
    g_scheme = scheme;
}

ControlScheme controlScheme() {
    return g_scheme;
}

std::optional<ControlScheme> controlSchemeFromName(std::string_view name) {
    if (name == "touch") return ControlScheme::Touch;
    if (name == "desktop") return ControlScheme::Desktop;
    return std::nullopt;
}

const char* controlSchemeName(ControlScheme scheme) {
    return scheme == ControlScheme::Desktop ? "desktop" : "touch";
}

void setLookCursor(bool looking) {
    // The scheme is read at this call only, so switching schemes later leaves the cursor as it
    // was.
    const bool lock = looking && g_scheme == ControlScheme::Desktop;
    eng::App::setCursorLocked(lock);
    eng::App::setCursorVisible(!lock);
}

}  // namespace game

#include "game/player/desktop_hud_keys.h"

#include "engine/core/app.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_navigator.h"
#include "game/battle/battle_m.h"
#include "game/player/battle_ui.h"
#include "game/player/control_scheme.h"
#include "game/player/setup_battle.h"
#include "game/player/weapon_wrap_control.h"

namespace game {

void DesktopHudKeys::setCursor(bool locked) {
    if (eng::App::cursorLocked() == locked && eng::App::cursorVisible() == !locked) return;
    eng::App::setCursorLocked(locked);
    eng::App::setCursorVisible(!locked);
}

void DesktopHudKeys::onDisable() {
    if (grenadeHeld_) {
        grenadeHeld_ = false;
        if (battleUI* hud = battleUI::instance.get()) hud->grenadeTouchEnd();
    }
    setCursor(false);
}

void DesktopHudKeys::followControllers() {
    const bool pads = eng::Input::gamepadCount() > 0;
    if (pads && controlScheme() == ControlScheme::Touch) {
        setControlScheme(ControlScheme::Desktop);
        schemeByPad_ = true;
    } else if (!pads && schemeByPad_) {
        schemeByPad_ = false;
        if (controlScheme() == ControlScheme::Desktop) setControlScheme(ControlScheme::Touch);
    }
}

void DesktopHudKeys::onFrame() {
    followControllers();
    battleUI* hud = battleUI::instance.get();
    if (controlScheme() != ControlScheme::Desktop || !hud) {
        // The mouse stands in for a finger: it must stay free.
        setCursor(false);
        return;
    }
    using eng::Input;
    WeaponWrapControl* wrap = WeaponWrapControl::instance.get();
    const bool wrapOpen = wrap && wrap->isOpen();

    // The settings panel hides the HUD and closes itself on these keys. A key
    // that already closed a panel this frame (the settings, or any panel by the
    // interface's Cancel) opens nothing.
    const setupBattle* settings = setupBattle::m_this.get();
    const bool keyTaken =
        eng::UiEventSystem::get().navigator().cancelTaken() || (settings && settings->closedThisFrame());
    if (!keyTaken && (Input::getKeyDown("escape") || Input::getKeyDown("pad start"))) {
        if (wrapOpen)
            wrap->Leave();
        else if (hud->grenadeOfferShown())
            hud->cancelGrenadeOffer();
        else
            hud->setBtClick();
    } else if (!keyTaken && Input::getKeyDown("p")) {
        hud->setBtClick();
    }
    if ((Input::getKeyDown("tab") || Input::getKeyDown("pad y") || Input::getKeyDown("pad back")) && wrap) {
        if (wrapOpen)
            wrap->Leave();
        else if (eng::Time::timeScale() > 0)
            hud->openWeaponSwitch();
    }
    const bool g = (Input::getKey("g") || Input::getKey("pad leftshoulder")) && eng::Time::timeScale() > 0;
    if (g && !grenadeHeld_) hud->grenadeTouchStart();
    if (!g && grenadeHeld_) hud->grenadeTouchEnd();
    grenadeHeld_ = g;

    const bool open = (wrap && wrap->isOpen()) || hud->grenadeOfferShown() || (settings && settings->isOpen());
    // Locked only while the battle is played: free over any panel, the revive
    // offer and the results screen.
    const battleM* battle = battleM::instance.get();
    const bool ended = battle && !battle->playing();
    setCursor(eng::Time::timeScale() > 0 && !open && !hud->bPause && !ended);
}

}  // namespace game

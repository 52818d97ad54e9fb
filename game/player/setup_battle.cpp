/*
 * Runs the in-battle settings panel: it finds its widgets, applies what the player changes and
 * leads back to the battle or home. onCreate connects the widgets to the handlers, which write to
 * LastDataManager and, for music, vibration and assist, to the profile. enter and leave work as a
 * pair on the same uiCanvas reference, hiding it and showing it again. close and back are the two
 * ways out, and both first let the HUD resume its pause.
 */
#include "game/player/setup_battle.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/find_component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/climb/climb_floor_rewards.h"
#include "game/data/climb_level_data.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/control_scheme.h"
#include "game/player/weapon_wrap_control.h"
#include "game/services/ad_placements.h"
#include "game/services/ads_manager.h"

namespace game {

namespace {

// Showing a stored value must not call the listeners, which would write it to the profile again.
void setStored(eng::Toggle* t, bool on) {
    if (t) t->setIsOnWithoutNotify(on);
}

}  // namespace

int setupBattle::notchOf(float value) {
    if (!std::isfinite(value)) return 0;
    // The float nearest 0.29 is a hair below it: a little is added before truncating.
    const int n = static_cast<int>(value * 100.0f + 1e-4f);
    // Limits the result for values outside the slider's range: -0.5 gives 0 and 1.5 gives 100,
    // while 0.357 is cut to 35.
    return n < 0 ? 0 : (n > 100 ? 100 : n);
}

void setupBattle::onCreate() {
    m_this = this;
    eng::SceneObject* o = gameObject();
    toggleMusic = eng::findComponent<eng::Toggle>(o, "Toggle", "setupBattle");
    toggleVibrate = eng::findComponent<eng::Toggle>(o, "Toggle1", "setupBattle");
    toggleShootLeft = eng::findComponent<eng::Toggle>(o, "ToggleShootLeft", "setupBattle");
    toggleAssist = eng::findComponent<eng::Toggle>(o, "ToggleAssist", "setupBattle");
    sliderSensitivity = eng::findComponent<eng::Slider>(o, "Sensitivity", "setupBattle");
    sliderNumText = eng::findComponent<eng::Text>(o, "Sensitivity/Text", "setupBattle");
    backBt = eng::findComponent<eng::Button>(o, "back", "setupBattle");
    closeBt = eng::findComponent<eng::Button>(o, "close", "setupBattle");
    bg = o->findChild("bg");

    const eng::Ref<setupBattle> self(this);
    if (auto* t = toggleMusic.get()) t->onValueChanged.addListener(self, &setupBattle::toggleLeft);
    if (auto* t = toggleVibrate.get()) t->onValueChanged.addListener(self, &setupBattle::toggleRight);
    if (auto* t = toggleShootLeft.get()) t->onValueChanged.addListener(self, &setupBattle::ShowLeftShoot);
    if (auto* t = toggleAssist.get()) t->onValueChanged.addListener(self, &setupBattle::toggleAssistOn);
    if (auto* s = sliderSensitivity.get())
        s->onValueChanged.addListener(self, &setupBattle::SetSensitivityFloat);
    if (auto* b = backBt.get()) b->onClick.addListener(self, &setupBattle::back);
    if (auto* b = closeBt.get()) b->onClick.addListener(self, &setupBattle::close);
    if (eng::Button* b = bg ? bg->getComponent<eng::Button>() : nullptr)
        b->onClick.addListener(self, &setupBattle::clickBg);

    if (auto* s = sliderSensitivity.get()) s->setValueWithoutNotify(kStartSlider);
    // Called directly because the line above does not notify, and so that the sensitivity is set
    // even without a slider: 0.2 is notch 20, and 20 * 0.05 + 0.2 = 1.2.
    SetSensitivityFloat(kStartSlider);
    // This switch has no stored value, so the state it was built with is taken; a missing switch
    // counts as off.
    LastDataManager::bOpenLeftAttack = toggleShootLeft && toggleShootLeft->isOn();
    showStored();
    // showStored only moves the switch without calling its listener, so the flag has to be copied
    // here.
    if (dataBase* db = dataBase::m_this.get()) LastDataManager::bAimAssist = db->GetAimAssist() != 0;
    o->setActive(false);  // shown by enter
}

void setupBattle::onDestroy() {
    // A newer panel may have taken m_this in its own onCreate; its reference must survive the end
    // of this one.
    if (m_this.get() == this) m_this.reset();
}

void setupBattle::showStored() {
    dataBase* db = dataBase::m_this.get();
    // Without a profile the switches keep the state they have.
    if (!db) return;
    setStored(toggleMusic.get(), db->bgMusicOpen > 0);
    setStored(toggleVibrate.get(), db->GetVibrate() != 0);
    setStored(toggleAssist.get(), db->GetAimAssist() != 0);
}

bool setupBattle::isOpen() const {
    return gameObject()->activeSelf();
}

void setupBattle::enter() {
    showStored();
    openedFrame_ = eng::Time::frameCount();
    gameObject()->setActive(true);
    // Looked up only while the reference is empty, and before the canvas is switched off. leave
    // uses the same reference to switch it on again.
    if (!uiCanvas) uiCanvas = eng::SceneObject::find("UI Canvas");
    if (eng::SceneObject* c = uiCanvas.get()) c->setActive(false);
}

void setupBattle::onFrame() {
    if (controlScheme() != ControlScheme::Desktop || eng::Time::frameCount() == openedFrame_) return;
    // Escape (and the pad's B) also reach RESUME as the panel's Cancel.
    if (eng::Input::getKeyDown("escape") || eng::Input::getKeyDown("p") ||
        eng::Input::getKeyDown("pad start"))
        close();
}

bool setupBattle::closedThisFrame() const {
    return closedFrame_ == eng::Time::frameCount();
}

void setupBattle::leave() {
    // Stamped before the canvas is shown again, so closedThisFrame already answers true when the
    // HUD comes back.
    closedFrame_ = eng::Time::frameCount();
    if (WeaponWrapControl* w = WeaponWrapControl::instance.get())
        w->Leave();
    else
        eng::Time::setTimeScale(1);
    gameObject()->setActive(false);
    if (eng::SceneObject* c = uiCanvas.get()) c->setActive(true);
}

void setupBattle::close() {
    // Keeps a repeated close from resuming the HUD a second time.
    if (!isOpen()) return;
    if (battleUI* hud = battleUI::instance.get()) {
        hud->ResumeTime();
        hud->ResetSetupState(0);
    }
    leave();
}

void setupBattle::SetSensitivityFloat(float v) {
    // The slider value is reduced to a notch first, so the number shown and the sensitivity agree:
    // 0.357 shows 35 and gives 1.95. The whole range runs from 0.2 to 5.2.
    notch_ = notchOf(v);
    if (auto* t = sliderNumText.get()) t->setText(std::to_string(notch_));
    LastDataManager::sensitivity = sensitivityOf(notch_);
}

void setupBattle::ShowLeftShoot(bool show) {
    // With a press-to-aim weapon in hand the HUD's left button is left alone, but the choice is
    // still recorded below.
    if (!battleUI::isPressToAimSlot(LastDataManager::playerGunCurrentIndex))
        if (battleUI* hud = battleUI::instance.get()) hud->SetAttackLeftState(show);
    LastDataManager::bOpenLeftAttack = show;
}

void setupBattle::toggleLeft(bool on) {
    bgmusicM* music = bgmusicM::instance.get();
    dataBase* db = dataBase::m_this.get();
    // The switch has already flipped when this listener runs, so it has to be turned back.
    // showStored does that without notifying, so this method is not entered again.
    if (!music || !music->m_homeAudioSource || !db) {
        // Nothing to switch: the switch shows what is stored again.
        showStored();
        return;
    }
    db->SetMusicOpen(on);
    // The volume is set on the listener, not on the music source, which is only tested for
    // presence above.
    eng::AudioListener::setVolume(on ? 1.0f : 0.0f);
}

void setupBattle::toggleRight(bool on) {
    // Stored as 1 or 0; showStored reads any other value than 0 as on.
    if (dataBase* db = dataBase::m_this.get()) db->SetVibrate(on ? 1 : 0);
}

void setupBattle::toggleAssistOn(bool on) {
    // Set before the profile is tried, so the switch works for this run even without one.
    LastDataManager::bAimAssist = on;
    if (dataBase* db = dataBase::m_this.get()) db->SetAimAssist(on ? 1 : 0);
}

void setupBattle::back() {
    if (!isOpen()) return;  // a second tap while leaving
    if (Revive* r = Revive::instance.get(); r && r->GetReviveState()) r->SetReviveState(false);
    if (battleUI* hud = battleUI::instance.get()) {
        hud->ResumeTime();
        hud->ResetSetupState(0);
    }
    // Hides the panel directly instead of through leave, so the battle's canvas stays hidden on
    // the way home.
    gameObject()->setActive(false);
    // Only a stopped clock is started; any other time scale is kept.
    if (eng::Time::timeScale() <= 0) eng::Time::setTimeScale(1);

    if (settlement* s = settlement::m_this.get())
        s->backToHome();
    else
        eng::log::error("setupBattle: no results screen to go home through");

    AdsManager& ads = AdsManager::Instance();
    if (LastDataManager::gameMode == GameMode::CLIMB) {
        // The floor's weapons are granted before the ad and whether or not one is ready.
        grantClimbFloorWeapons(ClimbLevelData::floor_);
        if (ads.IsInterstitialAdReady()) ads.ShowInterstitialAd(ad_place::climb_setupBattle_to_home);
    } else if (LastDataManager::gameMode == GameMode::NORMAL) {
        if (ads.IsInterstitialAdReady()) ads.ShowInterstitialAd(ad_place::setupBattle_to_home);
    }
}

void setupBattle::inspect(eng::Inspector& in) {
    bool open = isOpen();
    in.readOnly("open", open);
    // Shown read-only: notch, number text and sensitivity belong together and change in
    // SetSensitivityFloat.
    in.readOnly("N", notch_);
    in.readOnly("sensitivity", LastDataManager::sensitivity);
}

}  // namespace game

/*
 * Turns touches on the battle HUD into input intents and keeps the matching screen state:
 * joystick, fire buttons, tips, grenade count and pause. setUp finds the elements and hooks their
 * events once, then enterGame clears held input and shows the HUD. A press-to-aim shot passes
 * through attackTouchStart, ZoomWatch, attackTouchEnd and ReArm, which share aiming_, bFire and
 * bReady; bThrow guards grenades in the same way during their cool-down. Hiding the HUD stops its
 * routines, so onDisable drops their handles and lets go of the inputs, and onEnable restarts an
 * unfinished grenade cool-down.
 */
#include "game/player/battle_ui.h"

#include <cmath>
#include <functional>

#include "engine/core/find_component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/battle_m.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/input_control.h"
#include "game/player/setup_battle.h"
#include "game/player/weapon_wrap_control.h"
#include "game/services/ad_placements.h"
#include "game/services/ads_manager.h"
#include "kit/camera_control.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace game {

using eng::SceneObject;

namespace {

void setActive(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

// A missing element is logged and returned as null, so one absent button does not stop the rest of
// the HUD from being set up.
SceneObject* child(SceneObject* parent, const char* path) {
    SceneObject* o = parent ? parent->findChild(path) : nullptr;
    if (!o) eng::log::error("battleUI: ", path, " is missing");
    return o;
}

// Fading needs a canvas group, so one is added to an element that lacks it. The result is null
// only for a null object.
eng::CanvasGroup* groupOf(SceneObject* o) {
    if (!o) return nullptr;
    if (auto* g = o->getComponent<eng::CanvasGroup>()) return g;
    return o->addComponent<eng::CanvasGroup>();
}

eng::TweenHandle fadeGroup(eng::CanvasGroup* g, float to, float seconds) {
    // The callbacks hold a Ref, not the raw pointer: if the group goes away during the fade, reads
    // give 0 and writes do nothing. The group passed in must not be null, since its object is read
    // at once.
    eng::Ref<eng::CanvasGroup> ref(g);
    return eng::Tween::to(
        g->gameObject(), [ref] { return ref ? ref->alpha() : 0.0f; },
        [ref](float a) {
            if (ref) ref->setAlpha(a);
        },
        to, seconds);
}

// Press and release callbacks on an element (a trigger is added when it has none).
void onHold(SceneObject* o, const eng::Ref<battleUI>& self, void (battleUI::*down)(),
            void (battleUI::*up)()) {
    // Either callback may be null, which leaves that event without a listener; the weapon switch
    // button, for one, acts on the press alone.
    if (!o) return;
    eng::EventTrigger* t = eng::EventTrigger::of(o);
    if (down)
        t->addListener(eng::UiEventType::PointerDown, [self, down](eng::PointerEventData&) {
            if (battleUI* h = self.get()) (h->*down)();
        });
    if (up)
        t->addListener(eng::UiEventType::PointerUp, [self, up](eng::PointerEventData&) {
            if (battleUI* h = self.get()) (h->*up)();
        });
}

void onHold(SceneObject* o, const eng::Ref<battleUI>& self, void (battleUI::*fn)(bool)) {
    if (!o) return;
    eng::EventTrigger* t = eng::EventTrigger::of(o);
    t->addListener(eng::UiEventType::PointerDown, [self, fn](eng::PointerEventData&) {
        if (battleUI* h = self.get()) (h->*fn)(true);
    });
    t->addListener(eng::UiEventType::PointerUp, [self, fn](eng::PointerEventData&) {
        if (battleUI* h = self.get()) (h->*fn)(false);
    });
}

eng::RectTransform* rectOf(const eng::Ref<eng::Image>& img) {
    return img ? eng::RectTransform::of(img->gameObject()) : nullptr;
}

}  // namespace

kit::InputControl* battleUI::input() const {
    return kit::InputControl::instance.get();
}

// Callers fill in just the flags of their own button, true on press and false on release. Without
// an input control the fill function is not even run.
template <class Fill>
void battleUI::want(Fill fill) {
    kit::InputControl* in = input();
    if (!in) return;
    kit::InputIntent intent;
    fill(intent);
    in->submit(kit::InputSource::Hud, intent);
}

void battleUI::onCreate() {
    instance = this;
    if (dataBase* db = dataBase::m_this.get())
        db->onGrenadesChanged.subscribe(*this, [this](int n) { setGrenadeNum(n); });
}

void battleUI::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void battleUI::onStart() {
    setUp();
    // Hidden until the battle starts (unless it already has).
    if (!entered_) gameObject()->setActive(false);
}

void battleUI::onEnable() {
    // A cool-down cut short while the HUD was hidden goes on for the time it had left.
    if (!bThrow && !grenadeCoolDown_) {
        // The ready time is an absolute time, so time spent hidden counts. Ready at 12 and shown
        // again at 10 waits 2 seconds; shown again at 15 gives -3, which is raised to 0, and the
        // routine still runs to set bThrow.
        float left = grenadeReadyTime_ - eng::Time::time();
        grenadeCoolDown_ = startRoutine(GrenadeCoolDown(left > 0 ? left : 0.0f));
    }
}

void battleUI::onDisable() {
    // Routines stop with the object: their handles are stale now.
    zoomWatch_ = {};
    reArm_ = {};
    grenadeCoolDown_ = {};
    // Must follow the clearing of the handles: releaseInputs stops the aim routines and would
    // otherwise be given stale ones.
    releaseInputs();
}

void battleUI::setUp() {
    // Both onStart and enterGame call this, in either order. A second pass would add every
    // listener again, and one press would then run its handler twice.
    if (setUpDone_) return;
    setUpDone_ = true;
    SceneObject* root = gameObject();
    if (SceneObject* p = root->parent()) {
        eng::Canvas* c = p->getComponent<eng::Canvas>();
        if (!c) c = p->getComponentInParent<eng::Canvas>();
        canvas = c;
    }
    if (!canvas) eng::log::error("battleUI: the HUD is not under a canvas");

    SceneObject* left = child(root, "left");
    SceneObject* right = child(root, "right");
    rockerBar = eng::findComponent<eng::Image>(left, "rockerBar", "battleUI");
    movePoint = eng::findComponent<eng::Image>(left, "movePoint", "battleUI");
    if (auto* r = rectOf(rockerBar)) {
        // The resting places are kept here because setPose moves the joystick to the finger and
        // setEnd has to put it back.
        rockerBar_orgP_x = r->anchoredPosition().x;
        rockerBar_orgP_y = r->anchoredPosition().y;
    }
    if (auto* r = rectOf(movePoint)) {
        movePoint_orgP_x = r->anchoredPosition().x;
        movePoint_orgP_y = r->anchoredPosition().y;
    }
    if (!leftControlFrame) leftControlFrame = left;
    attackImg = eng::findComponent<eng::Image>(right, "attack", "battleUI");
    attackLeft = eng::findComponent<eng::Image>(right, "attackLeft", "battleUI");
    skill1 = child(right, "1");
    skill2 = child(right, "2");
    skill3 = child(right, "3");
    skill4 = child(right, "4");
    skill5 = child(right, "5");
    if (skill3) grenadeNumber = eng::findComponent<eng::Text>(skill3.get(), "Text", "battleUI");
    pauseButton = root->findChild("topRight/Button");

    // The listeners capture this Ref, so a press that arrives after the HUD is destroyed finds
    // null and does nothing.
    const eng::Ref<battleUI> self(this);
    if (attackImg)
        onHold(attackImg->gameObject(), self, &battleUI::attackTouchStart, &battleUI::attackTouchEnd);
    if (attackLeft)
        onHold(attackLeft->gameObject(), self, &battleUI::attackTouchStartLeft,
               &battleUI::attackTouchEndLeft);
    onHold(skill1.get(), self, &battleUI::openWeaponSwitch, nullptr);
    onHold(skill2.get(), self, &battleUI::reloadTouch);
    onHold(skill3.get(), self, &battleUI::grenadeTouchStart, &battleUI::grenadeTouchEnd);
    onHold(skill4.get(), self, &battleUI::jumpTouch);
    onHold(skill5.get(), self, &battleUI::aimTouch);
    onHold(imageSprint.get(), self, &battleUI::sprintTouch);
    onHold(imageCrouch.get(), self, &battleUI::crouchTouch);
    if (pauseButton) {
        if (auto* b = pauseButton->getComponent<eng::Button>())
            b->onClick.addListener(self, &battleUI::setBtClick);
        else
            onHold(pauseButton.get(), self, &battleUI::setBtClick, nullptr);
    } else {
        eng::log::error("battleUI: topRight/Button is missing");
    }
    if (btnGrenade) btnGrenade->onClick.addListener(self, &battleUI::GainGrenade);
    if (btnCancel) btnCancel->onClick.addListener(self, &battleUI::cancelGrenadeOffer);

    // This is the count of the normal mode; enterGame replaces it with the Climb count when that
    // mode is on.
    if (dataBase* db = dataBase::m_this.get()) setGrenadeNum(db->weapons[dataBase::kGrenadeSlot]);
}

void battleUI::enterGame() {
    setUp();
    // Set before the object is activated, so that an onStart running later does not hide the HUD
    // again.
    entered_ = true;
    // A battle starts with nothing held from before.
    releaseInputs();
    gameObject()->setActive(true);
    setActive(leftControlFrame.get(), false);
    // The status panel sets the fire buttons on its first frame, once per run: a new
    // battle's HUD starts in the same state (hidden while auto fire is on).
    SetAttackButtonState(!LastDataManager::isAutoMaticFire);
    coverUIMask();
    eng::Time::setTargetFrameRate(60);

    kit::PlayerWeapons* pw = nullptr;
    // The weapon manager is looked for on the camera's weapon object, then among its children, and
    // last through the shared m_this pointer.
    if (eng::Camera* cam = eng::Camera::main())
        if (auto* cc = cam->gameObject()->getComponent<kit::CameraControl>(); cc && cc->weaponObj) {
            pw = cc->weaponObj->getComponent<kit::PlayerWeapons>();
            if (!pw) pw = cc->weaponObj->getComponentInChildren<kit::PlayerWeapons>(true);
        }
    if (!pw) pw = kit::PlayerWeapons::m_this.get();
    dataBase* db = dataBase::m_this.get();
    if (pw && db)
        pw->selectWeapon(db->GetLastWeaponIndex());
    else
        eng::log::warning("battleUI: no ", pw ? "profile" : "weapon manager",
                          " to select the remembered weapon");
    if (LastDataManager::gameMode == GameMode::CLIMB && db) setGrenadeNum(db->grenadeNumClimb);
}

void battleUI::coverUIMask() {
    SceneObject* cover = coverUI.get();
    if (!cover) return;
    eng::CanvasGroup* g = groupOf(cover);
    // A fade still running from an earlier call would write the same alpha as the new one, so it
    // is ended first.
    eng::Tween::kill(cover);
    const eng::Ref<battleUI> self(this);
    const eng::Ref<SceneObject> coverRef(cover);
    auto hideCover = [coverRef] {
        if (coverRef) coverRef->setActive(false);
    };
    dataBase* db = dataBase::m_this.get();
    // Without a profile the player counts as new and sees the hints.
    const bool seenBefore = db && db->GetFirstEnter() != 0;
    cover->setActive(true);
    g->setAlpha(1.0f);
    for (auto& c : cover->children()) c->setActive(!seenBefore);
    // The fire hint points at what is on screen: the fire button, or auto fire.
    if (!seenBefore) {
        if (SceneObject* h = cover->findChild("hintFire")) h->setActive(!LastDataManager::isAutoMaticFire);
        if (SceneObject* h = cover->findChild("hintAuto")) h->setActive(LastDataManager::isAutoMaticFire);
    }
    if (seenBefore) {
        // For a returning player the cover fades out in one second. The tip waits for the end of
        // that fade, and shows only on a map whose bossLevel is 1.
        fadeGroup(g, 0.0f, 1.0f).setEase(eng::Ease::Linear).onComplete([self, hideCover] {
            hideCover();
            const battleM* battle = battleM::instance.get();
            if (battle && battle->hasMap && battle->mapCurrent.bossLevel == 1)
                if (battleUI* h = self.get()) h->ShowTip();
        });
    } else {
        // The two fades follow each other: alpha drops from 1 to 0.3 in the first second, stays
        // there until second 3, then reaches 0 at second 5, when the cover is hidden. This leaves
        // the hints readable over the dimmed battle.
        fadeGroup(g, 0.3f, 1.0f).setEase(eng::Ease::Linear);
        fadeGroup(g, 0.0f, 2.0f).setDelay(3.0f).setEase(eng::Ease::Linear).onComplete(hideCover);
        if (db) db->SetFirstEnter();
    }
}

void battleUI::ShowTip() {
    SceneObject* tip = tipUI.get();
    if (!tip) return;
    // Two kills are needed because the fade is tied to the object and the slide to its transform.
    eng::Tween::kill(tip);
    eng::Tween::kill(tip->transform());
    tip->setActive(true);
    eng::CanvasGroup* g = groupOf(tip);
    g->setAlpha(0.0f);
    // The slide below takes time_ and hides the tip at its end, while the fade takes half of time_
    // plus one second. At time_ = 3 the fade ends at 2.5, before the slide; below 2 the slide
    // would cut the fade short.
    eng::Tween::sequence(tip)
        .append(fadeGroup(g, 1.0f, time_ * 0.5f).setEase(eng::Ease::OutCirc))
        .append(fadeGroup(g, 0.0f, 1.0f).setEase(eng::Ease::InCirc));
    tip->transform().setLocalPosition({-100, 0, 0});
    const eng::Ref<SceneObject> tipRef(tip);
    eng::Tween::moveLocalX(tip->transform(), 100.0f, time_).setEase(eng::Ease::Linear).onComplete([tipRef] {
        if (tipRef) tipRef->setActive(false);
    });
}

void battleUI::HeadShoot() {
    eng::Image* img = m_headShoot.get();
    if (!img) return;
    SceneObject* o = img->gameObject();
    o->setActive(true);
    // A further headshot during the fade starts over: full white for one second, then one second
    // of fading, then hidden. Without the kill the old tween would still hide the label at its own
    // end.
    eng::Tween::kill(o);
    img->setColor(eng::Color::white());
    const eng::Ref<eng::Image> ref(img);
    eng::Tween::alpha(
        o, [ref] { return ref ? ref->color() : eng::Color::white(); },
        [ref](eng::Color c) {
            if (ref) ref->setColor(c);
        },
        0.0f, 1.0f)
        .setDelay(1.0f)
        .setEase(eng::Ease::Linear)
        .onComplete([ref] {
            if (ref) ref->gameObject()->setActive(false);
        });
}

void battleUI::seccess() {
    if (kit::InputControl* in = input()) in->releaseFire();
    if (m_headShoot) {
        eng::Tween::kill(m_headShoot->gameObject());
        m_headShoot->gameObject()->setActive(false);
    }
    // The battle is over: nothing stays held into the results.
    releaseInputs();
}

// ---- joystick drawing ----------------------------------------------------------

void battleUI::setPose(float x, float y) {
    if (bShowSetup || bLeftAttackPointDonw) return;
    eng::RectTransform* base = rectOf(rockerBar);
    eng::RectTransform* knob = rectOf(movePoint);
    // Without a canvas the scale is taken as 0 and the check below leaves before anything is
    // divided by it.
    const float s = canvas ? canvas->transform().localScale().x : 0.0f;
    if (!base || !knob || !(s > 0)) return;
    const float hw = static_cast<float>(eng::Screen::width() / 2);
    const float hh = static_cast<float>(eng::Screen::height() / 2);
    // Turns screen pixels into canvas units measured from the screen centre. On a 1920 x 1080
    // screen with scale 1.5, a touch at (300, 240) gives ((300 - 960) / 1.5, (240 - 540) / 1.5) =
    // (-440, -200).
    base->setAnchoredPosition({(x - hw) / s, (y - hh) / s});
    knob->transform().setLocalPosition(base->transform().localPosition());
    setActive(leftControlFrame.get(), true);
}

void battleUI::setPoseMove(float x, float y) {
    if (bShowSetup || bLeftAttackPointDonw) return;
    eng::RectTransform* base = rectOf(rockerBar);
    eng::RectTransform* knob = rectOf(movePoint);
    const float s = canvas ? canvas->transform().localScale().x : 0.0f;
    if (!base || !knob || !(s > 0)) return;
    const float hw = static_cast<float>(eng::Screen::width() / 2);
    const float hh = static_cast<float>(eng::Screen::height() / 2);
    const eng::Vector2 origin = base->anchoredPosition();
    const eng::Vector2 v = eng::Vector2{(x - hw) / s, (y - hh) / s} - origin;
    float r = v.magnitude();
    // The knob follows the finger up to maxDis from the base and keeps its direction beyond that.
    // With maxDis 100 and a finger 150 units to the right, isBeyond is set and the knob stops 100
    // units to the right.
    isBeyond = r > maxDis;
    if (isBeyond) r = maxDis;
    knob->setAnchoredPosition(origin + v.normalized() * r);
}

void battleUI::setEnd() {
    setActive(leftControlFrame.get(), false);
    if (auto* base = rectOf(rockerBar)) base->setAnchoredPosition({rockerBar_orgP_x, rockerBar_orgP_y});
    if (auto* knob = rectOf(movePoint)) knob->setAnchoredPosition({movePoint_orgP_x, movePoint_orgP_y});
}

// ---- small operations -------------------------------------------------------------

void battleUI::ResumeTime() {
    // Does nothing unless setBtClick paused the game, so a time scale of 0 set by the grenade
    // offer is left alone.
    if (!bPause) return;
    eng::Time::setTimeScale(normalTime);
    bPause = false;
}

void battleUI::SetAttackLeftState(bool show) {
    const bool on = show && !LastDataManager::isAutoMaticFire;
    // A button hidden under the finger may never report its release. The left one has to be let go
    // here, or its fire and bLeftAttackPointDonw would stay set and the joystick drawing would
    // stay frozen.
    if (!on && bLeftAttackPointDonw) attackTouchEndLeft();
    if (attackLeft) attackLeft->gameObject()->setActive(on);
}

void battleUI::SetAttackButtonState(bool state) {
    if (!state) {
        // A fire button that goes away while held lets go of its fire.
        if (bLeftAttackPointDonw) attackTouchEndLeft();
        if (kit::InputControl* in = input()) in->releaseFire();
        // The aim has to end as well, since the release that would normally end it may not arrive
        // once the button is hidden.
        if (aiming_) {
            endAim();
            stopAimRoutines();
        }
    }
    if (attackImg) attackImg->gameObject()->setActive(state);
    if (attackImgBg) attackImgBg->gameObject()->setActive(state);
    if (attackLeft) attackLeft->gameObject()->setActive(state && LastDataManager::bOpenLeftAttack);
}

void battleUI::ResetShootState() {
    bReady = true;
    waitTime = 0;
}

void battleUI::onFrame() {
    // Losing focus opens the pause only while time runs and the battle is being played; with no
    // battle manager it still pauses.
    if (!eng::Input::focusLost() || bPause || eng::Time::timeScale() <= 0) return;
    const battleM* battle = battleM::instance.get();
    if (battle && !battle->playing()) return;
    setBtClick();
}

void battleUI::setBtClick() {
    // Remembered before bPause changes below. Otherwise, with no settings panel, the click that
    // pauses the game would also resume it at once.
    const bool wasPaused = bPause;
    if (eng::Time::timeScale() > 0 && !bPause) {
        eng::Time::setTimeScale(0);
        bShowSetup = true;
        bPause = true;
    }
    if (setupBattle* panel = setupBattle::m_this.get()) {
        if (!panel->isOpen()) panel->enter();
    } else if (wasPaused) {
        // No settings panel in this build: the pause button resumes again.
        ResumeTime();
        ResetSetupState(0);
    }
}

void battleUI::setGrenadeNum(int n) {
    if (grenadeNumber) grenadeNumber->setText(std::to_string(n));
}

bool battleUI::grenadeOfferShown() const {
    return addRoot && addRoot->activeSelf();
}

void battleUI::GainGrenade() {
    AdsManager& ads = AdsManager::Instance();
    if (!ads.IsRewardedVideoReady()) return;
    const eng::Ref<battleUI> self(this);
    ads.ShowRewardedVideo(ad_place::gain_grenade, [self] {
        // The reward goes to the profile before the HUD is looked at, so the grenades are credited
        // even if the HUD is gone by the time the video ends.
        if (dataBase* db = dataBase::m_this.get()) db->gainGrenade(5);
        if (battleUI* h = self.get()) setActive(h->addRoot.get(), false);
        eng::Time::setTimeScale(1);
    });
}

void battleUI::cancelGrenadeOffer() {
    setActive(addRoot.get(), false);
    // Undoes the time scale of 0 that grenadeTouchStart set when it showed the offer.
    eng::Time::setTimeScale(1);
}

// ---- buttons ---------------------------------------------------------------------

void battleUI::attackTouchStart() {
    if (isPressToAimSlot(LastDataManager::playerGunCurrentIndex)) {
        // Press-to-aim: zoom in now, fire on release.
        if (!bReady) return;
        rightState = 0;
        beginAim();
        want([](kit::InputIntent& i) { i.zoomHold = true; });
        // An earlier watch must not go on beside the new one, since both write bFire.
        stopAimRoutines();
        zoomWatch_ = startRoutine(ZoomWatch());
        return;
    }
    want([](kit::InputIntent& i) { i.fireHold = i.firePress = true; });
    rightState = 0;
}

void battleUI::attackTouchEnd() {
    // aiming_ is checked too, because the weapon may have been switched to a press-to-aim one
    // during the touch, with no aim begun.
    if (isPressToAimSlot(LastDataManager::playerGunCurrentIndex) && aiming_) {
        stopRoutine(zoomWatch_);
        // ZoomWatch sets this once the zoom is done. It is cleared here so that one completed aim
        // gives one shot.
        if (bFire) {
            bFire = false;
            rightState = 1;
            endAim();
            want([](kit::InputIntent& i) { i.fireHold = i.firePress = true; });
            stopRoutine(reArm_);
            reArm_ = startRoutine(ReArm());
        } else {
            // Let go before the zoom was done: no shot.
            rightState = 0;
            endAim();
        }
        return;
    }
    want([](kit::InputIntent& i) { i.fireHold = i.firePress = false; });
    if (aiming_) {
        // Pressed with a scoped weapon, let go with another one in hand.
        stopRoutine(zoomWatch_);
        endAim();
    }
}

void battleUI::attackTouchStartLeft() {
    want([](kit::InputIntent& i) { i.fireHold = i.firePress = true; });
    // While this is set, setPose and setPoseMove return early, so the joystick is not redrawn
    // under the held fire button.
    bLeftAttackPointDonw = true;
    rightState = 0;
}

void battleUI::attackTouchEndLeft() {
    want([](kit::InputIntent& i) { i.fireHold = i.firePress = false; });
    bLeftAttackPointDonw = false;
}

void battleUI::grenadeTouchStart() {
    if (!bThrow) return;
    // Blocks further throws until the cool-down ends. A path that leaves without throwing has to
    // set it back to true, or the button would stay dead.
    bThrow = false;
    dataBase* db = dataBase::m_this.get();
    if (!db) {
        eng::log::warning("battleUI: no profile, no grenade");
        bThrow = true;
        return;
    }
    switch (LastDataManager::gameMode) {
        case GameMode::NORMAL:
            if (db->weapons[dataBase::kGrenadeSlot] <= 0) {
                // None left: offer five for a video, with the game paused.
                eng::Time::setTimeScale(0);
                setActive(addRoot.get(), true);
                bThrow = true;
                // With no video ready only the get button is hidden; the offer itself stays open
                // and can still be cancelled.
                if (btnGrenade)
                    btnGrenade->gameObject()->setActive(AdsManager::Instance().IsRewardedVideoReady());
                return;
            }
            break;
        case GameMode::CLIMB:
            // Climb has its own grenade count and no video offer: at zero the press is simply
            // dropped.
            if (db->grenadeLeftClimb <= 0) {
                bThrow = true;
                return;
            }
            break;
        default:
            // No battle mode: nothing to throw, and the button stays usable.
            bThrow = true;
            return;
    }
    want([](kit::InputIntent& i) { i.grenadeHold = true; });
    rightState = 1;
    stopRoutine(grenadeCoolDown_);
    // Stored as a point in time so that onEnable can work out what is left if the HUD is hidden
    // before the routine finishes.
    grenadeReadyTime_ = eng::Time::time() + kGrenadeCoolDown;
    grenadeCoolDown_ = startRoutine(GrenadeCoolDown(kGrenadeCoolDown));
}

void battleUI::grenadeTouchEnd() {
    want([](kit::InputIntent& i) { i.grenadeHold = false; });
    rightState = 0;
}

void battleUI::reloadTouch(bool down) {
    want([down](kit::InputIntent& i) { i.reloadPress = down; });
    rightState = down ? 1 : 0;
}

void battleUI::jumpTouch(bool down) {
    want([down](kit::InputIntent& i) { i.jumpPress = i.jumpHold = down; });
    rightState = down ? 1 : 0;
}

void battleUI::aimTouch(bool down) {
    rightState = down ? 1 : 0;
    want([down](kit::InputIntent& i) { i.zoomHold = down; });
}

void battleUI::sprintTouch(bool down) {
    want([down](kit::InputIntent& i) { i.sprintHold = down; });
}

void battleUI::crouchTouch(bool down) {
    want([down](kit::InputIntent& i) { i.crouchHold = down; });
}

void battleUI::openWeaponSwitch() {
    if (WeaponWrapControl* w = WeaponWrapControl::instance.get())
        w->Enter();
    else
        eng::log::warning("battleUI: no weapon switch panel");
}

// ---- press-to-aim -------------------------------------------------------------------

void battleUI::beginAim() {
    aiming_ = true;
}

// Unlike beginAim, which only sets the flag and leaves the zoom request to its caller, this also
// sends the zoom release.
void battleUI::endAim() {
    aiming_ = false;
    want([](kit::InputIntent& i) { i.zoomHold = false; });
}

void battleUI::stopAimRoutines() {
    stopRoutine(zoomWatch_);
    stopRoutine(reArm_);
}

eng::Routine battleUI::ZoomWatch() {
    // Cleared first, so letting go before the zoom is done, or with no weapon in the slot, ends
    // the aim without a shot.
    bFire = false;
    const int slot = LastDataManager::playerGunCurrentIndex;
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    kit::WeaponBehavior* wb = pw ? pw->behaviorAt(slot) : nullptr;
    if (!wb) {
        eng::log::warning("battleUI: no weapon in slot ", slot, " to aim");
        co_return;
    }
    const float target = wb->zoomFOV;
    for (;;) {
        co_await eng::endOfFrame();
        eng::Camera* cam = eng::Camera::main();
        // The view narrows toward the weapon's zoomFOV, and the tolerance accepts a near match:
        // with a target of 20 and a tolerance of 1, a field of view of 21 is enough. A missing
        // camera also counts as done, so the loop cannot wait forever for one.
        if (!cam || cam->fieldOfView <= target + kZoomTolerance) break;
        co_await eng::nextFrame();
    }
    bFire = true;
}

eng::Routine battleUI::ReArm() {
    bReady = false;
    waitTime = 0;
    // attackTouchEnd has just submitted the fire flags; they stay up until the frame ends and are
    // then lowered.
    co_await eng::endOfFrame();
    // One frame of fire: one shot.
    want([](kit::InputIntent& i) { i.fireHold = i.firePress = false; });
    rightState = 0;
    for (;;) {
        co_await eng::nextFrame();
        waitTime += eng::Time::deltaTime();
        // The comparison is strict. If kReArmTime were 1 second, frames of 0.25 s would reach it
        // on the fourth frame and end the wait on the fifth.
        if (waitTime > kReArmTime) break;
    }
    bReady = true;
}

eng::Routine battleUI::GrenadeCoolDown(float seconds) {
    co_await eng::waitSeconds(seconds);
    bThrow = true;
    // An empty handle tells onEnable that no cool-down is running, and leaves nothing old for the
    // next throw to stop.
    grenadeCoolDown_ = {};
}

void battleUI::releaseInputs() {
    if (kit::InputControl* in = input()) {
        kit::InputIntent off;
        // Names each flag the HUD's buttons can raise. A button that raises a new flag needs it
        // added here, or it could stay held when the HUD is hidden or the battle ends.
        off.fireHold = off.firePress = false;
        off.reloadPress = false;
        off.jumpHold = off.jumpPress = false;
        off.zoomHold = off.grenadeHold = off.sprintHold = off.crouchHold = false;
        in->releaseNow(off);
    }
    if (InputControl* touch = InputControl::current()) touch->releaseTouches();
    rightState = 0;
    bLeftAttackPointDonw = false;
    endAim();
    stopAimRoutines();
    bFire = false;
    // Stopping ReArm halfway would leave bReady false with nothing to raise it, and press-to-aim
    // weapons would no longer respond. bThrow is left alone, so hiding the HUD does not shorten
    // the grenade cool-down.
    bReady = true;
    waitTime = 0;
}

void battleUI::inspect(eng::Inspector& in) {
    in("rightState", rightState);
    in("bLeftAttackPointDonw", bLeftAttackPointDonw);
    in("bShowSetup", bShowSetup);
    in("bPause", bPause);
    in("normalTime", normalTime);
    in("waitTime", waitTime);
    in("bReady", bReady);
    in("bFire", bFire);
    in("bThrow", bThrow);
    in("maxDis", maxDis);
    in("isBeyond", isBeyond);
    in("time_", time_);
    // Shown without being editable: aiming_ has to change together with the zoom request, and the
    // two resting coordinates come from the layout read in setUp.
    in.readOnly("aiming", aiming_);
    in.readOnly("rockerBar_orgP_x", rockerBar_orgP_x);
    in.readOnly("rockerBar_orgP_y", rockerBar_orgP_y);
}

}  // namespace game

/*
 * Builds a complete battle in the test process, steps it at a fixed frame time and takes it down
 * again. Much of what it sets up is process-wide: the application, the preference store, the
 * screen, the static game data and the kit's hooks. Setup therefore runs in a fixed order, from
 * store to profile, rig, weapons and HUD, and TearDown resets that state for the next test. In
 * between, tests act through helpers that inject a touch or select a weapon and then step frames,
 * and they read the outcome from the rig, the HUD and the profile.
 */
#pragma once
// A battle without enemies for the player's controls: the profile on a
// persistent root, the player rig with the game's input reading and a few
// plain weapons, and the HUD with the weapon switch panel on a "UI Canvas",
// entered as a Normal battle. Touches go in through the scripted input source,
// as the driver's "touch" command sends them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/hud/hud_layout.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_control.h"
#include "game/data/reward_data.h"
#include "game/player/battle_ui.h"
#include "game/player/control_scheme.h"
#include "game/player/input_control.h"
#include "game/player/weapon_loadout.h"
#include "game/player/weapon_wrap_control.h"
#include "game/services/ads_manager.h"
#include "game/services/i_ads_provider.h"
#include "kit/camera_control.h"
#include "kit/fps_player.h"
#include "kit/fps_rigid_body_walker.h"
#include "kit/kit_layers.h"
#include "kit/player_rig.h"
#include "kit/player_weapons.h"
#include "kit/thrown_grenade.h"
#include "kit/weapon_behavior.h"

namespace player_test {

namespace fs = std::filesystem;
// The time step of every frame the helpers run, so half a second is 30 frames whatever the
// machine's speed.
constexpr float kDt = 1.0f / 60.0f;

// An ad network whose rewarded video (when ready) always completes; it records what it showed.
struct ReadyAds : game::IAdsProvider {
    bool ready = true;
    bool interstitialReady = false;
    // The places passed to the show calls, in call order. An interstitial is recorded even while
    // interstitialReady is false, so an empty list proves that the caller did not ask for one.
    std::vector<std::string> shown, interstitials;
    game::AdEvent a, b;
    game::AdEvent OnRewardedVideoReady() const override { return a; }
    void SetOnRewardedVideoReady(game::AdEvent e) override { a = std::move(e); }
    game::AdEvent OnBannerAdReady() const override { return b; }
    void SetOnBannerAdReady(game::AdEvent e) override { b = std::move(e); }
    bool InterstitialAdEnabled() const override { return true; }
    void SetInterstitialAdEnabled(bool) override {}
    bool BannerAdEnabled() const override { return true; }
    void SetBannerAdEnabled(bool) override {}
    bool IsRewardedVideoReady() override { return ready; }
    void ShowRewardedVideo(const std::string& place, std::function<void()> cb) override {
        // Recorded before the callback runs, so code called back already finds the place in the
        // list. The callback runs inside this call, with no frame in between.
        shown.push_back(place);
        if (cb) cb();
    }
    bool IsInterstitialAdReady() override { return interstitialReady; }
    void ShowInterstitialAd(const std::string& place) override { interstitials.push_back(place); }
    bool IsBannerAdReady() override { return false; }
    void ShowBannerAd(game::BannerPosition) override {}
    void HideBanner() override {}
};

class PlayerTest : public ::testing::Test {
  protected:
    // Slots of the test weapons.
    static constexpr int kGrenade = 4, kRifle = 16, kShotgun = 17, kScoped = 19, kKnife = 20, kPistol = 24,
                         kScoped2 = 29, kReward = 30;

    void SetUp() override { setUpBattle(1280, 720); }

    // Separate from SetUp so that a derived fixture can ask for another screen size. A failed
    // ASSERT returns from this function early and leaves the later members null.
    void setUpBattle(int width, int height) {
        std::string tmpl = (fs::temp_directory_path() / "vs-player-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why it needs the string's
        // own writable buffer. Each test gets a directory of its own, so no stored profile carries
        // over.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        tmp = tmpl;
        eng::App::reset();
        eng::App::setPersistentDataPath(tmp);
        eng::Prefs::open((tmp / "prefs.db").string());
        game::LevelControl::pathReward = (tmp / "Reward.json").string();
        game::RewardData::rewardInfos.clear();
        // The reset comes before the assignments below, which it would otherwise overwrite.
        game::LastDataManager::Reset();
        game::LastDataManager::gameMode = game::GameMode::NORMAL;
        game::LastDataManager::sensitivity = 1.0f;
        game::LastDataManager::isAutoMaticFire = false;
        eng::Screen::setResolution(width, height);
        // Keeps warnings and errors for wasLogged. The callback captures this fixture, so TearDown
        // has to remove it before the fixture is destroyed.
        listener = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l != eng::LogLevel::Info) logged.push_back(m);
        });
        eng::log::setStderrLevel(eng::LogLevel::Error);
        // Owned: the pistol, the shotgun and both scoped rifles; five grenades.
        for (int s : {kShotgun, kScoped, kPistol, kScoped2})
            eng::Prefs::setInt(game::dataBase::weaponKey(s), 1);
        // For the grenade slot the stored number is a count; for the guns above, 1 means owned.
        eng::Prefs::setInt(game::dataBase::weaponKey(kGrenade), 5);
        eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);

        // Has to come before buildPlayerRig: the rig's input is expected to be the game's own
        // type, which the cast below checks.
        game::installPlayerHooks();
        auto* root = eng::SceneObject::create("PersistentRoot");
        // The profile reads the store when it is created, so every stored value above must be
        // written before this line.
        db = root->addComponent<game::dataBase>();

        auto* floor = eng::SceneObject::create("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at 0; the player starts 0.02
        // above it.
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<eng::BoxCollider>(eng::Vector3{200, 1, 200});
        auto* player = eng::SceneObject::create("FPS Player");
        player->setTag("Player");
        player->setLayer(kit::layers::Player);
        player->transform().setPosition({0, 0.02f, 0});
        auto* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 1.6f, 0});
        rig = kit::buildPlayerRig(player, cam);
        input = dynamic_cast<game::InputControl*>(rig.input);
        ASSERT_NE(input, nullptr) << "the rig must carry the game's input reading";
        // Sized before the first gun() call, which writes by index. Slots without a test weapon
        // stay null.
        slots.assign(kit::PlayerWeapons::kSlotCount, nullptr);
        grenadePrefab = eng::SceneObject::createTemplate("Frag");
        gun(kGrenade, "Frag")->projectile = grenadePrefab;
        gun(kRifle, "AK47");
        gun(kShotgun, "ASG");
        gun(kScoped, "newawp")->zoomFOV = 20;
        auto* knife = gun(kKnife, "newknife");
        // 0.2 seconds is 12 frames, the time a test must step before a swing can land.
        knife->meleeSwingDelay = 0.2f;
        knife->doReload = false;
        gun(kPistol, "P228");
        gun(kScoped2, "Barrett")->zoomFOV = 20;
        gun(kReward, "RewardGun");
        rig.playerWeapons->firstWeapon = kPistol;
        // Hands over the finished list, so every gun() call has to come before it.
        rig.playerWeapons->setWeaponOrder(slots);

        uiCanvas = eng::SceneObject::create("UI Canvas");
        eng::RectTransform::of(uiCanvas);
        uiCanvas->addComponent<eng::Canvas>();
        uiCanvas->addComponent<eng::CanvasScaler>();
        parts = content::hud::buildHud(uiCanvas);
        hud = parts.hud;
        wrap = parts.wrap;
        frames(2);
        hud->enterGame();
        // Waits until the first weapon is in hand, so that a test does not start in the middle of
        // a switch.
        settle();
    }

    void TearDown() override {
        // The hooks are static and would stay in force for the next test, so each set is replaced
        // by an empty one.
        kit::FPSPlayer::hooks() = {};
        kit::PlayerWeapons::hooks() = {};
        kit::WeaponBehavior::hooks() = {};
        kit::ThrownGrenade::hooks() = {};
        kit::inputFactory() = nullptr;
        game::AdsManager::Instance().SetProvider(nullptr);
        // A test may have switched to the desktop scheme, which is also process-wide.
        game::setControlScheme(game::ControlScheme::Touch);
        game::RewardData::rewardInfos.clear();
        game::LevelControl::pathReward.clear();
        game::LastDataManager::Reset();
        eng::Screen::reset();
        eng::log::removeListener(listener);
        eng::log::setStderrLevel(eng::LogLevel::Info);
        // The store is a file in the temporary directory, so it is closed before the directory is
        // removed.
        eng::Prefs::close();
        eng::App::reset();
        std::error_code ec;
        // The overload with an error code does not throw when the directory cannot be removed, so
        // a failed cleanup does not fail the test.
        fs::remove_all(tmp, ec);
    }

    // Makes a weapon with a full clip of 30, 120 spare rounds and no spread or recoil, so that
    // shots do not scatter. It needs the rig's weapons object as parent, starts inactive and
    // replaces whatever the slot held. haveWeapon is set for each one, including slots the stored
    // profile does not list as owned.
    kit::WeaponBehavior* gun(int slot, const std::string& name) {
        auto* o = eng::SceneObject::create(name, rig.weapons);
        o->setLayer(kit::layers::Gun);
        auto* w = o->addComponent<kit::WeaponBehavior>();
        w->haveWeapon = true;
        w->fireRate = 0.1f;
        w->bulletsPerClip = w->bulletsToReload = w->bulletsLeft = 30;
        w->ammo = w->maxAmmo = 120;
        w->shotSpread = w->spreadBloom = w->recoilAmount = w->recoilSide = 0;
        o->setActive(false);
        slots[static_cast<size_t>(slot)] = o;
        return w;
    }
    kit::WeaponBehavior* weapon(int slot) { return rig.playerWeapons->behaviorAt(slot); }

    // Selects a weapon through the game's selection and waits until it is in hand.
    void select(int slot) {
        rig.playerWeapons->selectWeapon(slot);
        settle();
    }
    // Steps until the switch is over, but for no more than 120 frames (2 seconds), so a switch
    // that never ends cannot hang the run. The one extra frame lets the rest of the game see the
    // new weapon.
    void settle() {
        for (int i = 0; i < 120 && rig.playerWeapons->switching(); ++i) frames(1);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }
    // The 0.5 rounds to the nearest frame; without it a quotient of 29.999 would be cut down to
    // 29.
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }

    // One finger event, then one frame.
    void touch(int finger, eng::TouchPhase phase, float x, float y) {
        eng::Input::injectTouch(finger, phase, x, y);
        frames(1);
    }
    // The pixel at the centre of a HUD element ("right/2").
    eng::Vector2 pixelOf(const std::string& path) {
        eng::SceneObject* o = hud->gameObject()->findChild(path);
        // A missing element fails the test but does not stop it, since ASSERT cannot be used in a
        // function that returns a value. The caller then gets pixel (0, 0).
        EXPECT_NE(o, nullptr) << path;
        return o ? eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(o)) : eng::Vector2{};
    }
    // Leaves the finger down until release is called with the same finger number, so a test can
    // step frames in between to keep a button pressed.
    void hold(int finger, const std::string& path) {
        eng::Vector2 p = pixelOf(path);
        touch(finger, eng::TouchPhase::Began, p.x, p.y);
    }
    void release(int finger, const std::string& path) {
        // The centre is worked out again here, so the touch ends where the element is now, even if
        // it has moved since hold.
        eng::Vector2 p = pixelOf(path);
        touch(finger, eng::TouchPhase::Ended, p.x, p.y);
    }
    float fov() { return eng::Camera::main() ? eng::Camera::main()->fieldOfView : 0.0f; }

    bool wasLogged(const std::string& part) const {
        for (const auto& m : logged)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    eng::Engine engine;
    fs::path tmp;
    game::dataBase* db = nullptr;
    kit::PlayerRig rig;
    game::InputControl* input = nullptr;
    std::vector<eng::SceneObject*> slots;
    eng::SceneObject* grenadePrefab = nullptr;
    eng::SceneObject* uiCanvas = nullptr;
    content::hud::HudObjects parts;
    game::battleUI* hud = nullptr;
    game::WeaponWrapControl* wrap = nullptr;
    std::vector<std::string> logged;
    int listener = 0;
};

}  // namespace player_test

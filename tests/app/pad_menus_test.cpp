// A new player with a game controller and nothing else: from the start
// screen into a battle, through the pause panel and the weapon switch, to the
// results, a retry and home again, by pad events alone (a fake device through
// the input module, as a plugged-in controller gives them).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/gamepad.h"
#include "engine/input/input.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_navigator.h"
#include "engine/ui/ui_selection.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/settlement.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "game/player/setup_battle.h"
#include "game/player/weapon_wrap_control.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "kit/input_control.h"
#include "kit/player_weapons.h"

namespace fs = std::filesystem;

namespace {

// The standard layout's button numbers (see gamepad.h).
constexpr int kA = 0, kB = 1, kY = 3, kStart = 6, kLeftShoulder = 9, kUp = 11, kDown = 12, kLeft = 13,
              kRight = 14;

class PadMenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vs-pad-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        eng::App::setPersistentDataPath(dir_);
        eng::Prefs::open((dir_ / "prefs.db").string());
        session_ = std::make_unique<app::GameSession>(app::GameSession::Poses::GameplayOnly);
        session_->install();
        session_->start();
        game::BattleFlow::enterHome();  // as the windowed game does once its window is up
    }
    void TearDown() override {
        session_.reset();
        eng::Prefs::close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void frame() {
        for (const eng::InputEvent& e : events_) eng::Input::injectEvent(e);
        events_.clear();
        session_->engine().step(1.0f / 60.0f);
    }
    // Frames until `done` holds (at most `seconds` of them); whether it did.
    bool until(const std::function<bool()>& done, float seconds = 20) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void press(int button) {
        pads_.button(1, button, true, events_);
        frame();
        pads_.button(1, button, false, events_);
        frame();
    }
    std::string selected() const {
        eng::SceneObject* o = eng::UiSelection::current();
        return o ? o->name() : "(nothing)";
    }
    static bool playing() {
        game::battleM* b = game::battleM::instance.get();
        return b && b->playing() && eng::Time::timeScale() > 0;
    }
    static bool paused() {
        game::setupBattle* s = game::setupBattle::m_this.get();
        return s && s->isOpen();
    }
    // From the start screen into the first level, by the pad.
    void playFirstLevel() {
        ASSERT_TRUE(until([] { return eng::SceneObject::find("StartPanel") != nullptr; }));
        pads_.connected(1, events_);
        ASSERT_TRUE(until([this] { return selected() == "Play"; }, 1)) << selected();
        press(kA);
        ASSERT_TRUE(until(playing)) << "the battle never started";
    }
    // The results screen with its buttons up and one of them selected.
    bool resultsReady() const { return selected() == "nextLevel" || selected() == "restart"; }

    fs::path dir_;
    std::unique_ptr<app::GameSession> session_;
    eng::Gamepads pads_;
    std::vector<eng::InputEvent> events_;
};

TEST_F(PadMenusTest, ANewPlayerPlaysPausesRetriesAndGoesHomeWithThePadAlone) {
    playFirstLevel();
    EXPECT_EQ(selected(), "(nothing)") << "in battle the selection has nowhere to be";

    // Start pauses on RESUME; the pad walks the panel and flips a switch.
    press(kStart);
    ASSERT_TRUE(paused());
    EXPECT_EQ(selected(), "close");
    press(kLeft);
    EXPECT_EQ(selected(), "back");
    press(kRight);
    press(kUp);
    EXPECT_EQ(selected(), "ToggleAssist");
    const bool assist = game::LastDataManager::bAimAssist;
    press(kA);
    EXPECT_NE(game::LastDataManager::bAimAssist, assist) << "A flips the aim assist switch";
    press(kA);
    EXPECT_EQ(game::LastDataManager::bAimAssist, assist);
    press(kRight);  // the switch's row has nothing to its right: still there
    EXPECT_EQ(selected(), "ToggleAssist");
    for (int i = 0; i < 5; ++i) press(kUp);
    EXPECT_EQ(selected(), "Sensitivity");
    const float look = game::LastDataManager::sensitivity;
    press(kRight);
    EXPECT_GT(game::LastDataManager::sensitivity, look) << "right raises the look speed";

    // RESUME with A plays on, and that A is no jump; B and Start close the panel too.
    press(kA);  // on the slider: nothing
    EXPECT_TRUE(paused());
    for (int i = 0; i < 6; ++i) press(kDown);  // down the switches to the buttons
    EXPECT_EQ(selected(), "close");
    pads_.button(1, kA, true, events_);
    frame();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(playing());
    ASSERT_NE(kit::InputControl::instance.get(), nullptr);
    EXPECT_FALSE(kit::InputControl::instance->jumpPress);
    pads_.button(1, kA, false, events_);
    frame();
    press(kStart);
    ASSERT_TRUE(paused());
    press(kB);
    EXPECT_FALSE(paused()) << "B is the panel's RESUME";
    EXPECT_TRUE(playing()) << "and does not open it again";
    press(kStart);
    ASSERT_TRUE(paused());
    press(kStart);
    EXPECT_FALSE(paused());

    // Y opens the weapon switch on the weapon in hand; the pad picks another.
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    ASSERT_NE(pw, nullptr);
    const int held = pw->currentWeapon;
    press(kY);
    game::WeaponWrapControl* wrap = game::WeaponWrapControl::instance.get();
    ASSERT_TRUE(wrap && wrap->isOpen());
    EXPECT_EQ(selected(), std::to_string(held));
    press(kB);
    EXPECT_FALSE(wrap->isOpen()) << "B closes it";
    EXPECT_TRUE(playing());
    press(kY);
    ASSERT_TRUE(wrap->isOpen());
    press(kRight);
    EXPECT_NE(selected(), std::to_string(held));
    eng::Input::injectKey("escape", true);
    frame();
    eng::Input::injectKey("escape", false);
    frame();
    EXPECT_FALSE(wrap->isOpen()) << "so does Escape";
    EXPECT_FALSE(paused()) << "and that Escape opens no pause panel";

    // A won battle: NEXT is offered first; left to RETRY, A plays the level again.
    game::battleM::instance->win();
    ASSERT_TRUE(until([this] { return resultsReady(); }, 10)) << selected();
    EXPECT_EQ(selected(), "nextLevel");
    press(kLeft);
    EXPECT_EQ(selected(), "restart");
    press(kA);
    ASSERT_TRUE(until(playing)) << "RETRY did not start the level again";

    // A second win; B on the results goes home, where PLAY is selected again.
    game::battleM::instance->win();
    ASSERT_TRUE(until([this] { return resultsReady(); }, 10)) << selected();
    press(kB);
    ASSERT_TRUE(until([this] { return selected() == "Play"; })) << selected();
    EXPECT_EQ(game::battleM::instance.get(), nullptr);
}

TEST_F(PadMenusTest, TheGrenadeOfferItsAdvertAndTheReviveOfferTakeThePad) {
    playFirstLevel();
    game::dataBase* db = game::dataBase::m_this.get();
    ASSERT_NE(db, nullptr);
    game::battleUI* hud = game::battleUI::instance.get();
    ASSERT_NE(hud, nullptr);
    const auto offerShown = [hud] { return hud->grenadeOfferShown(); };

    // No grenades left: the shoulder button brings the offer; B declines it.
    db->gainGrenade(-100);
    press(kLeftShoulder);
    ASSERT_TRUE(offerShown());
    ASSERT_TRUE(until([this] { return selected() == "btnGrenade"; }, 2)) << selected();
    press(kB);
    EXPECT_FALSE(offerShown());
    EXPECT_TRUE(playing()) << "declined, the battle plays on";

    // Again, and A watches the video; the advert's close takes the selection and B.
    press(kLeftShoulder);
    ASSERT_TRUE(until([this] { return selected() == "btnGrenade"; }, 2)) << selected();
    press(kA);
    ASSERT_TRUE(until([this] { return selected() == "Close"; }, 2)) << selected();
    press(kB);
    EXPECT_FALSE(game::adsdk::AdSdk::get().showing().has_value()) << "B closes the advert";
    ASSERT_TRUE(offerShown()) << "skipped: no grenades, the offer stays";
    ASSERT_TRUE(until([this] { return selected() == "btnGrenade"; }, 2)) << selected();
    press(kB);
    EXPECT_TRUE(playing());

    // A loss with a life in stock: the revive offer has the selection; A revives.
    db->GainExtraLifeNum(1);
    game::battleM::instance->lose();
    ASSERT_TRUE(until([this] { return selected() == "buttonRevive"; }, 2)) << selected();
    press(kA);
    ASSERT_TRUE(until(playing, 10)) << "the revive never played on";
}

}  // namespace

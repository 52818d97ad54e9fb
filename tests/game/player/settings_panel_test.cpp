// The in-battle settings panel: opened by the pause button over a paused
// battle; the sensitivity slider, the stored switches, and the way home.
#include "content/screens/screens.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/data/climb_level_data.h"
#include "game/player/setup_battle.h"
#include "player_fixture.h"

namespace player_test {

// Adds the settings panel to the fixture's running battle, along with the music and results
// objects its switches and way home rely on. The tests open it through the HUD, work its elements
// by name, and compare the static game data, the profile and the clock with what the panel should
// have done.
class SettingsPanelTest : public PlayerTest {
  protected:
    game::setupBattle* panel = nullptr;
    // Shared with the ads manager, so a test can change its readiness and read its lists while the
    // game is using it.
    std::shared_ptr<ReadyAds> ads = std::make_shared<ReadyAds>();

    void SetUp() override {
        PlayerTest::SetUp();
        game::AdsManager::Instance().SetProvider(ads);
        root = db->gameObject();
        content::screens::buildMusic(root);
        content::screens::buildResultsCanvas(root);
        buildPanel();
    }
    void buildPanel() {
        // Everything hangs on the profile's object, and the panel is then picked up from its own
        // static pointer. restart() calls this again, so panel must not be cached by a test across
        // a restart.
        content::screens::buildSettingsPanel(root);
        panel = game::setupBattle::m_this.get();
        ASSERT_NE(panel, nullptr);
        frames(1);
    }
    // The application starts again on the same profile.
    void restart() {
        // The frame after destroy lets the old panel go before a new one is built. The static data
        // is reset before the profile reads the store, so what a test sees afterwards comes from
        // the store and not from values left in memory. The battle and its HUD stay as they are.
        eng::SceneObject::find("SettingsCanvas")->destroy();
        frames(1);
        game::LastDataManager::Reset();
        db->onCreate();  // the profile reads the store again
        buildPanel();
    }

    template <class T>
    T* element(const std::string& name) {
        // The name may be a path, such as "Sensitivity/Text". A missing object fails the test and
        // returns null, which most callers dereference at once.
        eng::SceneObject* o = panel->gameObject()->findChild(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<T>() : nullptr;
    }
    // A tap on a pixel, then a frame.
    void tapAt(eng::Vector2 p) {
        // Goes straight to the UI event system, unlike touch(), which passes through the input
        // source.
        eng::UiEventSystem::get().pressAt(p);
        frames(1);
    }
    void tap(const std::string& name) {
        tapAt(eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(panel->gameObject()->findChild(name))));
    }
    void pause() {
        // A real press and release on the HUD's button, one frame each, so it also proves that the
        // button can be reached.
        hold(1, "topRight/Button");
        release(1, "topRight/Button");
    }

    eng::SceneObject* root = nullptr;
};

TEST_F(SettingsPanelTest, CreationSetsTheSensitivityBeforeAnyBattleAndHides) {
    // The fixture set 1.0, so 1.2 shows that creating the panel wrote the value: notch 20 gives
    // 0.2 + 20 * 0.05.
    EXPECT_FLOAT_EQ(game::LastDataManager::sensitivity, 1.2f);
    EXPECT_EQ(panel->notch(), 20);
    EXPECT_EQ(element<eng::Text>("Sensitivity/Text")->text(), "20");
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(game::LastDataManager::bOpenLeftAttack);
    EXPECT_TRUE(game::LastDataManager::bAimAssist);
}

// One slider position with the figures expected from it. The notch is the value in hundredths, and
// the sensitivity is 0.2 + notch * 0.05, so it runs from 0.2 to 5.2; notch 57, for example, gives
// 3.05.
struct SliderCase {
    float value;
    int notch;
    float sensitivity;
};

class SliderTest : public SettingsPanelTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTest, NotchAndSensitivityFollowTheSlider) {
    const SliderCase c = GetParam();
    eng::Slider* s = element<eng::Slider>("Sensitivity");
    s->setValue(c.value == 0.2f ? 0.7f : 0.2f);  // from somewhere else, so the value changes
    s->setValue(c.value);
    EXPECT_EQ(panel->notch(), c.notch);
    EXPECT_EQ(element<eng::Text>("Sensitivity/Text")->text(), std::to_string(c.notch));
    EXPECT_NEAR(game::LastDataManager::sensitivity, c.sensitivity, 1e-5f);
}

// 0.29 and 0.57 are the rounding cases. As floats both are stored slightly low, so cutting
// 28.999999 down to a whole number would give 28 where 29 is expected.
INSTANTIATE_TEST_SUITE_P(Figures, SliderTest,
                         ::testing::Values(SliderCase{0.0f, 0, 0.2f}, SliderCase{1.0f, 100, 5.2f},
                                           SliderCase{0.5f, 50, 2.7f}, SliderCase{0.2f, 20, 1.2f},
                                           SliderCase{0.29f, 29, 1.65f}, SliderCase{0.57f, 57, 3.05f}));

TEST_F(SettingsPanelTest, PauseButtonOpensItOverAPausedBattleAndHidesTheHud) {
    pause();
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(hud->bPause);
    EXPECT_TRUE(hud->bShowSetup);
    EXPECT_FALSE(uiCanvas->activeSelf());
    hud->setBtClick();  // a second press (Esc) does not open it twice
    EXPECT_TRUE(panel->isOpen());
}

// "close" and a tap on the backdrop both resume and give the joystick back.
class CloseTest : public SettingsPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, ResumesTheGameAndShowsTheHud) {
    // Opened before the settings panel so that the last checks can show that closing the settings
    // also leaves the weapon switch panel closed.
    wrap->Enter();     // the weapon switch panel was open under it (it covers the pause button)
    hud->setBtClick();  // as Esc or a lost focus opens it
    ASSERT_TRUE(panel->isOpen());
    if (GetParam())
        tap("close");
    else
        tapAt({10, 10});  // a corner: the backdrop
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hud->bPause);
    EXPECT_FALSE(hud->bShowSetup);
    EXPECT_TRUE(uiCanvas->activeSelf());
    EXPECT_FALSE(wrap->isOpen());
    // The joystick's frame is drawn in answer to a touch on the left of the screen, so a new
    // finger is put down there to see it.
    touch(2, eng::TouchPhase::Began, 200, 200);
    EXPECT_TRUE(hud->leftControlFrame->activeSelf()) << "the joystick is drawn again";
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "close" : "backdrop"; });

TEST_F(SettingsPanelTest, DesktopEscAndPOpenAndCloseItAndTheMouseFollowsTheSlider) {
    game::setControlScheme(game::ControlScheme::Desktop);
    frames(1);
    for (const char* key : {"escape", "p"}) {
        eng::Input::injectKey(key, true);
        frames(1);
        // The release is injected now but taken in by the next frame. Without that frame the
        // second press would not count as a new one.
        eng::Input::injectKey(key, false);
        EXPECT_TRUE(panel->isOpen()) << key;
        EXPECT_EQ(eng::Time::timeScale(), 0.0f) << key;
        EXPECT_FALSE(eng::App::cursorLocked()) << key << ": free to use the panel";
        frames(1);
        eng::Input::injectKey(key, true);
        frames(1);
        eng::Input::injectKey(key, false);
        EXPECT_FALSE(panel->isOpen()) << key;
        EXPECT_EQ(eng::Time::timeScale(), 1.0f) << key;
        // The cursor is checked one frame after closing, which gives the game a frame to lock it
        // again.
        frames(1);
        EXPECT_TRUE(eng::App::cursorLocked()) << key;
    }
    hud->setBtClick();
    element<eng::Slider>("Sensitivity")->setValue(1.0f);
    panel->close();
    // The first move sets a known position, so the second one gives a movement of 40 pixels. The
    // look input must then be that axis value times 5.2, the sensitivity of a slider at 1.0.
    eng::Input::injectMouseMove(600, 300);
    frames(1);
    eng::Input::injectMouseMove(640, 300);
    frames(1);
    const float mouse = eng::Input::getAxisRaw("Mouse X");
    EXPECT_NE(mouse, 0.0f);
    EXPECT_NEAR(input->lookX, mouse * 5.2f, 1e-4f);
}

TEST_F(SettingsPanelTest, SwitchesAreStoredAcrossARestart) {
    pause();
    element<eng::Toggle>("Toggle")->setIsOn(false);
    element<eng::Toggle>("Toggle1")->setIsOn(false);
    element<eng::Toggle>("ToggleAssist")->setIsOn(false);
    EXPECT_EQ(db->bgMusicOpen, 0);
    EXPECT_FALSE(game::LastDataManager::bAimAssist);
    // 0.9 would be a sensitivity of 4.7; the 1.2 found after the restart is the panel's starting
    // value again.
    element<eng::Slider>("Sensitivity")->setValue(0.9f);

    restart();
    EXPECT_EQ(db->bgMusicOpen, 0);
    EXPECT_EQ(db->GetVibrate(), 0);
    EXPECT_FALSE(game::LastDataManager::bAimAssist);
    EXPECT_FLOAT_EQ(game::LastDataManager::sensitivity, 1.2f) << "the slider is not stored";
    pause();
    EXPECT_FALSE(element<eng::Toggle>("Toggle")->isOn());
    EXPECT_FALSE(element<eng::Toggle>("Toggle1")->isOn());
    EXPECT_FALSE(element<eng::Toggle>("ToggleAssist")->isOn());

    // Switching it back on checks the other direction too: the stored "off" has to be overwritten,
    // or the restart would bring it back.
    element<eng::Toggle>("ToggleAssist")->setIsOn(true);
    restart();
    EXPECT_TRUE(game::LastDataManager::bAimAssist);
}

TEST_F(SettingsPanelTest, MusicSwitchDoesNothingWithoutTheHomeMusic) {
    game::bgmusicM::instance->m_homeAudioSource.reset();
    pause();
    element<eng::Toggle>("Toggle")->setIsOn(false);
    // The stored value stays 1, and the toggle goes back to on although it was just set to off.
    EXPECT_EQ(db->bgMusicOpen, 1);
    EXPECT_TRUE(element<eng::Toggle>("Toggle")->isOn()) << "the switch shows what is stored";
}

TEST_F(SettingsPanelTest, LeftFireOnWithAScopedWeaponWaitsForAnotherWeapon) {
    select(kScoped);
    pause();
    element<eng::Toggle>("ToggleShootLeft")->setIsOn(true);
    // The wish is recorded at once, while the button itself stays hidden as long as the scoped
    // rifle is in hand.
    EXPECT_TRUE(game::LastDataManager::bOpenLeftAttack);
    EXPECT_FALSE(hud->attackLeft->gameObject()->activeSelf());
    // Closed first, so that the weapon switch runs in a resumed battle.
    tap("close");
    select(kRifle);
    EXPECT_TRUE(hud->attackLeft->gameObject()->activeSelf());
}

// "back" leaves through the results screen's way home, once, with the mode's interstitial.
struct BackCase {
    game::GameMode mode;
    int floor;
    bool interstitialReady;
    std::vector<std::string> shown;
    bool slot27, slot29;
};

class BackTest : public SettingsPanelTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackTest, LeavesForHomeOnce) {
    const BackCase& c = GetParam();
    game::LastDataManager::gameMode = c.mode;
    game::ClimbLevelData::floor_ = c.floor;
    ads->interstitialReady = c.interstitialReady;
    // Set to true so that finding it false later shows that leaving cleared it.
    game::Revive::instance->SetReviveState(true);
    db->weapons[29] = 0;  // the fixture owns the slot-29 rifle
    pause();
    tap("back");
    tap("back");  // the panel is gone: a second tap reaches nothing
    // Calls the method directly, past the UI, so it is the panel itself that must ignore the
    // repeat. The interstitial list below would show a second entry if it did not.
    panel->back();
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hud->bPause);
    EXPECT_FALSE(game::Revive::instance->GetReviveState());
    EXPECT_EQ(ads->interstitials, c.shown);
    EXPECT_EQ(db->weapons[27], c.slot27 ? 1 : 0);
    EXPECT_EQ(db->weapons[29], c.slot29 ? 1 : 0);
    // The floor is static and the fixture's TearDown does not set it, so it is put back by hand.
    game::ClimbLevelData::floor_ = 1;
}

// In climb mode floor 29 gives neither weapon, floor 30 gives slot 27 and floor 100 gives both,
// while a normal battle gives none even with the floor at 120. The floor 30 case has no ad ready,
// which shows that the weapon does not depend on one.
INSTANTIATE_TEST_SUITE_P(
    Modes, BackTest,
    ::testing::Values(BackCase{game::GameMode::NORMAL, 120, true, {"setupBattle_to_home"}, false, false},
                      BackCase{game::GameMode::NORMAL, 120, false, {}, false, false},
                      BackCase{game::GameMode::CLIMB, 29, true, {"climb_setupBattle_to_home"}, false, false},
                      BackCase{game::GameMode::CLIMB, 30, false, {}, true, false},
                      BackCase{game::GameMode::CLIMB, 100, true, {"climb_setupBattle_to_home"}, true, true}));

}  // namespace player_test

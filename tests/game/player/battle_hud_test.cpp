// The battle HUD: press-to-aim, grenades and their offer, held buttons, pause, banners and the cover.
#include "engine/input/gamepad.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/battle/battle_m.h"
#include "player_fixture.h"

namespace player_test {
namespace {

using eng::TouchPhase;

// Shared base for the HUD tests. They work the buttons either by finger, through named controls,
// or by calling the HUD's touch handlers directly.
class BattleHudTest : public PlayerTest {
  protected:
    // Holds the fire button until the zoom is done (or for `maxFrames`).
    int holdFireUntilZoomed(int maxFrames = 240) {
        // The finger is still down when this returns, so the caller has to release finger 0
        // itself.
        hold(0, "right/attack");
        int n = 0;
        // The limit of 240 frames is 4 s at 60 frames a second. Running into it is not reported as
        // a failure, so a test that depends on the zoom has to check bFire afterwards.
        while (!hud->bFire && n < maxFrames) {
            frames(1);
            ++n;
        }
        return n;
    }
};

class PressToAimTest : public BattleHudTest, public ::testing::WithParamInterface<int> {};

// One whole aim cycle in order: a tap that is too short, a hold to full zoom with a shot on
// release, then the wait before the next aim. Shots are compared with the count taken at the
// start, so each stage also proves that the ones before it fired nothing extra.
TEST_P(PressToAimTest, TapDoesNotFireHeldZoomFiresOnceOnReleaseThenWaitsASecond) {
    const int slot = GetParam();
    select(slot);
    ASSERT_EQ(game::LastDataManager::playerGunCurrentIndex, slot);
    kit::WeaponBehavior* w = weapon(slot);
    const int shots0 = w->shotsFired;

    // A tap shorter than the zoom: no shot, the look back to single.
    hold(0, "right/attack");
    EXPECT_TRUE(input->zoomHold);
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 2.0f) << "doubled while aimed";
    EXPECT_FLOAT_EQ(game::LastDataManager::sensitivity, 1.0f) << "the setting itself stays";
    release(0, "right/attack");
    frames(2);
    EXPECT_EQ(w->shotsFired, shots0);
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);
    EXPECT_FALSE(input->zoomHold);
    EXPECT_FALSE(input->fireHold);
    seconds(0.5f);  // the view zooms back out

    // Held until the field of view reached the scope's: one shot on release.
    holdFireUntilZoomed();
    ASSERT_TRUE(hud->bFire);
    // The zoom counts as done slightly before the view settles at 20, so a field of view up to
    // 22.5 is accepted.
    EXPECT_LE(fov(), 20.0f + 2.5f);
    EXPECT_EQ(w->shotsFired, shots0) << "nothing fires on the press";
    release(0, "right/attack");
    // The shot is looked for a few frames after the release, not at once. By then the fire flag
    // must be down again, so that one release gives exactly one shot.
    frames(3);
    EXPECT_EQ(w->shotsFired, shots0 + 1);
    EXPECT_FALSE(input->fireHold);
    EXPECT_EQ(hud->rightState, 0);
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);

    // The next aim waits just over a second; a tap meanwhile fires nothing.
    EXPECT_FALSE(hud->bReady);
    hold(0, "right/attack");
    EXPECT_FALSE(input->zoomHold);
    release(0, "right/attack");
    frames(2);
    EXPECT_EQ(w->shotsFired, shots0 + 1) << "a tap during the wait must not fire again";
    // The two waits bracket the end of the pause. The 3 and 2 frames stepped since the shot plus
    // 0.8 s make at least 0.88 s, when the HUD must still refuse; 0.2 s more must be enough.
    seconds(0.8f);
    EXPECT_FALSE(hud->bReady);
    seconds(0.2f);
    EXPECT_TRUE(hud->bReady);
}

INSTANTIATE_TEST_SUITE_P(ScopedSlots, PressToAimTest, ::testing::Values(19, 29));

TEST_F(BattleHudTest, OrdinaryFireButtonFiresWhileHeld) {
    select(kRifle);
    kit::WeaponBehavior* w = weapon(kRifle);
    hold(0, "right/attack");
    EXPECT_TRUE(input->fireHold);
    EXPECT_FALSE(input->zoomHold);
    seconds(0.5f);
    release(0, "right/attack");
    EXPECT_FALSE(input->fireHold);
    // At least four shots from a single press show that the weapon repeats while the button is
    // down, unlike the scoped slots with their one shot on release.
    EXPECT_GE(w->shotsFired, 4);
}

TEST_F(BattleHudTest, AimingDoublesTheLookWithoutTouchingTheSensitivity) {
    select(kScoped);
    // Two presses without a release (two fingers on the button).
    hud->attackTouchStart();
    hud->attackTouchStart();
    // The doubling must not stack: two starts give 2, not 4, and a single end brings it back to 1,
    // not to 2.
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 2.0f);
    hud->attackTouchEnd();
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);

    // The sensitivity set while aimed (the settings' slider) is kept after the release.
    hud->attackTouchStart();
    game::LastDataManager::sensitivity = 3.0f;
    // The factor is applied when the sensitivity is read, so 3 becomes 6 at once. Nothing is saved
    // at the press and put back at the release, which would overwrite the slider's new value.
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 6.0f);
    hud->attackTouchEnd();
    EXPECT_FLOAT_EQ(game::LastDataManager::sensitivity, 3.0f);
    game::LastDataManager::sensitivity = 1.0f;

    // Released with another weapon in hand.
    hud->attackTouchStart();
    select(kRifle);
    // The end has to undo the aim although the weapon now in hand is not an aimed one. If it went
    // by the current weapon, the look would stay doubled.
    hud->attackTouchEnd();
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);
    frames(1);  // the HUD's wish reaches the record in its next frame
    EXPECT_FALSE(input->zoomHold);
    EXPECT_FALSE(hud->aiming());

    // The HUD hidden mid-press.
    select(kScoped);
    hud->attackTouchStart();
    // Hiding alone must end the aim. The checks follow without a frame between, because a hidden
    // HUD cannot count on a later frame to clean up.
    hud->gameObject()->setActive(false);
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);
    EXPECT_FALSE(input->zoomHold);
    hud->gameObject()->setActive(true);
    // The finger's release arrives after the aim has already been dropped and must change nothing.
    hud->attackTouchEnd();
    EXPECT_FLOAT_EQ(game::InputControl::lookSensitivity(), 1.0f);
}

// The grenade cool-down and the aim's own wait run side by side. Starting an aim must not cancel
// the cool-down, or bThrow would stay false and the button would be dead.
TEST_F(BattleHudTest, AimStartLeavesTheGrenadeCoolDownRunning) {
    hold(1, "right/3");
    release(1, "right/3");
    EXPECT_FALSE(hud->bThrow);
    select(kScoped);
    hold(0, "right/attack");
    release(0, "right/attack");
    seconds(3.6f);
    EXPECT_TRUE(hud->bThrow) << "the grenade button must come back";
}

TEST_F(BattleHudTest, HidingTheHudMidWaitDoesNotKillTheButtons) {
    // Grenade cool-down: hidden for a while, it ends 3.5 s after the throw all the same.
    hud->grenadeTouchStart();
    hud->grenadeTouchEnd();
    seconds(1.0f);
    hud->gameObject()->setActive(false);
    seconds(1.0f);
    hud->gameObject()->setActive(true);
    frames(1);
    EXPECT_FALSE(hud->bThrow);
    // Hidden time counts: 1 s shown, 1 s hidden, a frame and 1.4 s make about 3.42 s, still short
    // of 3.5. The next 0.2 s pass it at about 3.62.
    seconds(1.4f);
    EXPECT_FALSE(hud->bThrow);
    seconds(0.2f);
    EXPECT_TRUE(hud->bThrow);

    // Press-to-aim re-arm cut short by hiding: the next aim is not blocked for good.
    select(kScoped);
    holdFireUntilZoomed();
    release(0, "right/attack");
    EXPECT_FALSE(hud->bReady);
    // Hidden and shown again with no frame between, so the remaining wait cannot have run out by
    // itself. Being ready here means that hiding or showing the HUD settles it.
    hud->gameObject()->setActive(false);
    hud->gameObject()->setActive(true);
    EXPECT_TRUE(hud->bReady);
    EXPECT_FALSE(input->fireHold);
}

TEST_F(BattleHudTest, GrenadeThrowCoolsDownAndLowersTheStock) {
    auto* label = hud->grenadeNumber.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "5");
    hold(1, "right/3");
    EXPECT_TRUE(input->grenadeHold);
    EXPECT_EQ(hud->rightState, 1);
    EXPECT_FALSE(hud->bThrow);
    seconds(0.6f);
    release(1, "right/3");
    EXPECT_FALSE(input->grenadeHold);
    seconds(1.2f);
    // The stock is read well after the release, since the grenade leaves the hand later than the
    // button. The label has to follow the stored number.
    EXPECT_EQ(db->weapons[game::dataBase::kGrenadeSlot], 4);
    EXPECT_EQ(label->text(), "4");
    // A second press inside the cool-down does nothing.
    hold(1, "right/3");
    EXPECT_FALSE(input->grenadeHold);
    release(1, "right/3");
    // Since the first press 0.6 + 1.2 + 1.8 = 3.6 s have passed, just over the 3.5 s cool-down.
    // Had the refused press started it afresh, the button would still be blocked here.
    seconds(1.8f);
    EXPECT_TRUE(hud->bThrow);
}

TEST_F(BattleHudTest, NoGrenadesOffersFiveForAVideo) {
    auto ads = std::make_shared<ReadyAds>();
    for (bool ready : {false, true}) {
        ads->ready = ready;
        game::AdsManager::Instance().SetProvider(ads);
        // Far more than the stock holds, which relies on the stock stopping at zero: without that,
        // 5 - 100 would leave -95, and five gained would not give the 5 expected below.
        db->gainGrenade(-100);
        hold(1, "right/3");
        EXPECT_FALSE(input->grenadeHold);
        EXPECT_EQ(eng::Time::timeScale(), 0.0f);
        EXPECT_TRUE(hud->addRoot->activeSelf());
        // Opening the offer is not a throw, so no cool-down starts and the button works as soon as
        // the offer is closed.
        EXPECT_TRUE(hud->bThrow);
        EXPECT_EQ(hud->btnGrenade->gameObject()->activeSelf(), ready);
        release(1, "right/3");
        if (!ready) {
            // Called directly because the video button is hidden in this pass. Even then the offer
            // must stay open and give nothing.
            hud->GainGrenade();  // no video: nothing happens
            EXPECT_TRUE(hud->addRoot->activeSelf());
            hud->cancelGrenadeOffer();
            EXPECT_FALSE(hud->addRoot->activeSelf());
            EXPECT_EQ(eng::Time::timeScale(), 1.0f);
            continue;
        }
        eng::Vector2 p =
            eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(hud->btnGrenade->gameObject()));
        // Pressed at its place on the screen, so the test also fails if something covers the
        // button or it cannot be hit.
        ASSERT_TRUE(eng::UiEventSystem::get().pressAt(p));
        frames(1);
        // Comparing the whole list proves that exactly one video was shown, with none from the
        // pass that had no video ready.
        EXPECT_EQ(ads->shown, std::vector<std::string>{"gain_grenade"});
        EXPECT_EQ(db->weapons[game::dataBase::kGrenadeSlot], 5);
        EXPECT_EQ(hud->grenadeNumber->text(), "5");
        EXPECT_FALSE(hud->addRoot->activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    }
}

TEST_F(BattleHudTest, GrenadeButtonInOtherModes) {
    // Climb with none left: nothing, and the button stays usable for when grenades arrive.
    game::LastDataManager::gameMode = game::GameMode::CLIMB;
    // Climb counts its grenades apart from the Normal slot, which still holds 5. The button has to
    // look at the stock of the current mode.
    db->grenadeLeftClimb = 0;
    hud->grenadeTouchStart();
    frames(1);
    EXPECT_FALSE(input->grenadeHold);
    EXPECT_TRUE(hud->bThrow);
    EXPECT_FALSE(hud->addRoot->activeSelf());
    db->GainGrenadeClimb(2);
    hud->grenadeTouchStart();
    frames(1);
    EXPECT_TRUE(input->grenadeHold);
    hud->grenadeTouchEnd();
    seconds(1.5f);
    EXPECT_EQ(db->grenadeLeftClimb, 1) << "the Climb stock drops";
    EXPECT_EQ(db->weapons[game::dataBase::kGrenadeSlot], 5) << "the Normal stock is untouched";
    // With the 1.5 s above this makes 4 s, past the 3.5 s cool-down. Otherwise bThrow would still
    // be false from the last throw and the check below would fail for the wrong reason.
    seconds(2.5f);

    // No battle mode: the button must not die.
    game::LastDataManager::gameMode = game::GameMode::NONE;
    hud->grenadeTouchStart();
    frames(1);
    EXPECT_TRUE(hud->bThrow);
    EXPECT_FALSE(input->grenadeHold);
}

TEST_F(BattleHudTest, StockNeverGoesBelowZero) {
    db->gainGrenade(-5);
    // The hook is called without asking canThrowGrenade first, so the subtraction itself has to
    // stop at zero in both modes.
    kit::PlayerWeapons::hooks().onGrenadeThrown(*rig.playerWeapons);
    EXPECT_EQ(db->weapons[game::dataBase::kGrenadeSlot], 0);
    EXPECT_FALSE(kit::PlayerWeapons::hooks().canThrowGrenade(*rig.playerWeapons));
    game::LastDataManager::gameMode = game::GameMode::CLIMB;
    db->grenadeLeftClimb = 0;
    kit::PlayerWeapons::hooks().onGrenadeThrown(*rig.playerWeapons);
    EXPECT_EQ(db->grenadeLeftClimb, 0);
}

// Three ways out of play: the HUD hidden, a new battle begun, a battle won. Each must drop the
// held buttons at once, since the fingers are still down and no release has come yet.
TEST_F(BattleHudTest, HidingTheHudOrStartingABattleLetsGoOfEveryHeldButton) {
    game::LastDataManager::bOpenLeftAttack = true;
    hud->SetAttackLeftState(true);
    for (int way = 0; way < 3; ++way) {
        hold(1, "right/2");
        hold(2, "right/attackLeft");
        hold(3, "right/sprint");
        hold(4, "right/crouch");
        hold(5, "right/5");
        // These asserts make sure that there is something to let go of; without them the checks
        // below could pass with nothing ever pressed.
        ASSERT_TRUE(input->reloadPress);
        ASSERT_TRUE(input->fireHold);
        ASSERT_TRUE(input->sprintHold);
        ASSERT_TRUE(hud->bLeftAttackPointDonw);
        ASSERT_NE(hud->rightState, 0);
        if (way == 0) hud->gameObject()->setActive(false);
        if (way == 1) hud->enterGame();
        if (way == 2) hud->seccess();
        EXPECT_FALSE(input->reloadPress) << way;
        EXPECT_FALSE(input->fireHold) << way;
        EXPECT_FALSE(input->sprintHold) << way;
        EXPECT_FALSE(input->crouchHold) << way;
        EXPECT_FALSE(input->zoomHold) << way;
        EXPECT_FALSE(hud->bLeftAttackPointDonw) << way;
        EXPECT_EQ(hud->rightState, 0) << way;
        EXPECT_EQ(input->leftState, 0) << way;
        // The fingers lift only now, after the HUD has forgotten them. This also clears the
        // touches, so the next round can press with the same finger numbers.
        for (int f = 1; f <= 5; ++f) eng::Input::injectTouch(f, TouchPhase::Ended, 0, 0);
        hud->gameObject()->setActive(true);
        frames(2);
    }
}

TEST_F(BattleHudTest, LeftFireButtonFollowsTheSettingAutoFireAndScopedWeapons) {
    auto* left = hud->attackLeft->gameObject();
    EXPECT_FALSE(left->activeSelf());
    game::LastDataManager::bOpenLeftAttack = true;
    hud->SetAttackLeftState(true);
    EXPECT_TRUE(left->activeSelf());
    select(kScoped);
    EXPECT_FALSE(left->activeSelf()) << "slot 19 hides it";
    select(kRifle);
    EXPECT_TRUE(left->activeSelf());
    select(kScoped2);
    EXPECT_FALSE(left->activeSelf()) << "slot 29 hides it";
    select(kRifle);
    game::LastDataManager::isAutoMaticFire = true;
    // The switch was set as a plain field, which tells the HUD nothing; selecting a weapon makes
    // it work out the button again.
    select(kPistol);
    EXPECT_FALSE(left->activeSelf());
    hud->SetAttackButtonState(false);
    EXPECT_FALSE(hud->attackImg->gameObject()->activeSelf());
    EXPECT_FALSE(hud->attackImgBg->gameObject()->activeSelf());
    // Auto fire is still on here, yet true brings both buttons back: this call goes by its
    // argument, while enterGame goes by the switch.
    hud->SetAttackButtonState(true);
    EXPECT_TRUE(hud->attackImg->gameObject()->activeSelf());
    EXPECT_TRUE(left->activeSelf());
    // A battle starts with the fire buttons as the auto-fire switch wants them.
    hud->enterGame();
    EXPECT_FALSE(hud->attackImg->gameObject()->activeSelf());
    game::LastDataManager::isAutoMaticFire = false;
    hud->enterGame();
    EXPECT_TRUE(hud->attackImg->gameObject()->activeSelf());
}

TEST_F(BattleHudTest, SelectingABadSlotChangesNothing) {
    select(kRifle);
    for (int bad : {-1, 40, 99, 5}) {
        rig.playerWeapons->selectWeapon(bad);
        frames(2);
        // The slot is kept in two places, the game's data and the kit's weapons. A bad index must
        // leave both alone, or they would disagree about the weapon in hand.
        EXPECT_EQ(game::LastDataManager::playerGunCurrentIndex, kRifle) << bad;
        EXPECT_EQ(rig.playerWeapons->currentWeapon, kRifle) << bad;
    }
}

TEST_F(BattleHudTest, PauseStopsTheJoystickDrawing) {
    // Without a settings panel in the build, a second press resumes.
    touch(0, TouchPhase::Began, 1100, 650);  // a finger elsewhere does not matter
    hold(1, "topRight/Button");
    release(1, "topRight/Button");
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(hud->bShowSetup);
    EXPECT_TRUE(hud->bPause);
    touch(2, TouchPhase::Began, 200, 200);
    // The stick still notices the finger while paused; only its frame is kept off the screen.
    EXPECT_EQ(input->leftState, 1);
    EXPECT_FALSE(hud->leftControlFrame->activeSelf());
    touch(2, TouchPhase::Ended, 200, 200);
    hold(1, "topRight/Button");
    release(1, "topRight/Button");
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hud->bPause);
    EXPECT_FALSE(hud->bShowSetup);
}

TEST_F(BattleHudTest, HeadShotBannerFadesAfterASecond) {
    auto* banner = hud->m_headShoot.get();
    hud->HeadShoot();
    EXPECT_TRUE(banner->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(banner->alpha(), 1.0f);
    seconds(1.5f);
    // Full for 1 s, then faded out over another: at 1.5 s half of the fade is done, which gives
    // 0.5.
    EXPECT_NEAR(banner->alpha(), 0.5f, 0.05f);
    hud->HeadShoot();  // a new head shot starts it again
    // Counted from the second head shot, alpha is still 1 after 1 s and the banner is gone at 2.1
    // s. Had the first timer gone on, it would have vanished 0.5 s after the restart.
    seconds(1.0f);
    EXPECT_FLOAT_EQ(banner->alpha(), 1.0f);
    seconds(1.1f);
    EXPECT_FALSE(banner->gameObject()->activeSelf());
    hud->HeadShoot();
    // The end of the battle takes the banner down at once, without waiting for its fade.
    hud->seccess();
    EXPECT_FALSE(banner->gameObject()->activeSelf());
}

TEST_F(BattleHudTest, FirstBattleShowsTheHintLaterBattlesFadeAndShowTheBossTip) {
    auto* cover = hud->coverUI.get();
    auto* group = cover->getComponent<eng::CanvasGroup>();
    // A later battle (the fixture's profile has seen the hint): an empty cover fades in 1 s.
    hud->enterGame();
    EXPECT_TRUE(cover->activeSelf());
    for (auto& c : cover->children()) EXPECT_FALSE(c->activeSelf());
    seconds(1.1f);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_FALSE(hud->tipUI->activeSelf()) << "no battle manager, no boss tip";

    // On a boss level the tip follows.
    game::LastDataManager::gameMode = game::GameMode::NONE;  // a battle manager that runs nothing
    auto* battle = eng::SceneObject::create("battleM")->addComponent<game::battleM>();
    frames(1);
    // The mode goes back to NORMAL only after the manager has had its first frame. The level's
    // data is then filled in by hand, so the HUD finds a map without a level being loaded.
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    battle->hasMap = true;
    battle->mapCurrent.bossLevel = 1;
    hud->enterGame();
    seconds(1.1f);
    EXPECT_TRUE(hud->tipUI->activeSelf());
    // The tip starts when the cover is gone, after about 1 s, and lasts 2 s: it is up at 1.1 s and
    // down at 3.2 s.
    seconds(2.1f);
    EXPECT_FALSE(hud->tipUI->activeSelf());
    battle->mapCurrent.bossLevel = 2;
    hud->enterGame();
    seconds(1.1f);
    EXPECT_FALSE(hud->tipUI->activeSelf()) << "zombie boss levels get no tip";

    // The first battle ever: the hint for 3 s, then 2 s of fading; remembered.
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 0);
    battle->mapCurrent.bossLevel = 1;
    game::LastDataManager::isAutoMaticFire = false;
    hud->enterGame();
    for (auto& c : cover->children())
        EXPECT_EQ(c->activeSelf(), c->name() != "hintAuto") << c->name() << ": the fire button's hint";
    // The hint is marked as seen when the battle starts, not when the cover has faded, so leaving
    // early does not bring it back.
    EXPECT_EQ(db->GetFirstEnter(), 1);
    seconds(1.0f);
    EXPECT_NEAR(group->alpha(), 0.3f, 0.02f);
    // At 3.9 s the cover is in its fade and still active; at 5.1 s the 3 s of hint and 2 s of fade
    // are over.
    seconds(2.9f);
    EXPECT_TRUE(cover->activeSelf());
    seconds(1.2f);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_FALSE(hud->tipUI->activeSelf()) << "no boss tip on the first battle";

    // With auto fire on there is no fire button to point at: the hint says what shoots.
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 0);
    game::LastDataManager::isAutoMaticFire = true;
    hud->enterGame();
    EXPECT_FALSE(cover->findChild("hintFire")->activeSelf());
    EXPECT_TRUE(cover->findChild("hintAuto")->activeSelf());
    EXPECT_TRUE(cover->findChild("hintMove")->activeSelf());
}

TEST_F(BattleHudTest, DesktopKeysForTheHudActionsAndTheCursor) {
    frames(1);
    EXPECT_FALSE(eng::App::cursorLocked()) << "touch scheme: the mouse is a finger";
    game::setControlScheme(game::ControlScheme::Desktop);
    frames(1);
    EXPECT_TRUE(eng::App::cursorLocked());
    // The keys act through the HUD, whose wish the record takes in its next frame.
    eng::Input::injectKey("g", true);
    frames(2);
    EXPECT_TRUE(input->grenadeHold);
    eng::Input::injectKey("g", false);
    frames(2);
    EXPECT_FALSE(input->grenadeHold);
    eng::Input::injectKey("tab", true);
    frames(1);
    EXPECT_TRUE(wrap->isOpen());
    EXPECT_FALSE(eng::App::cursorLocked()) << "free to pick a weapon";
    eng::Input::injectKey("tab", false);
    eng::Input::injectKey("escape", true);
    frames(1);
    EXPECT_FALSE(wrap->isOpen());
    eng::Input::injectKey("escape", false);
    frames(1);
    EXPECT_TRUE(eng::App::cursorLocked());
    eng::Input::injectKey("p", true);
    frames(1);
    EXPECT_TRUE(hud->bPause);
    EXPECT_FALSE(eng::App::cursorLocked());
    // Hiding the HUD must not lock the cursor again while the game is paused.
    hud->gameObject()->setActive(false);
    EXPECT_FALSE(eng::App::cursorLocked());
}

TEST_F(BattleHudTest, LosingTheFocusPausesABattleBeingPlayed) {
    eng::Input::injectFocus(false);
    frames(1);
    EXPECT_TRUE(hud->bPause);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    eng::Input::injectFocus(true);
    frames(2);
    EXPECT_TRUE(hud->bPause) << "coming back leaves the game paused for the player to resume";
    // Resumed through the HUD's own calls. The assert matters for the second half: if the pause
    // were still on, the last check could not tell a new pause from the old one.
    hud->ResumeTime();
    hud->ResetSetupState(0);
    ASSERT_FALSE(hud->bPause);

    // Nothing to pause once the battle is over.
    game::LastDataManager::gameMode = game::GameMode::NONE;  // a battle manager that runs nothing
    auto* battle = eng::SceneObject::create("battleM")->addComponent<game::battleM>();
    frames(1);
    // Only the outcome is changed, so the lost focus now meets a finished battle and must leave
    // the HUD unpaused.
    battle->stats.outcome = game::BattleOutcome::Won;
    eng::Input::injectFocus(false);
    frames(1);
    EXPECT_FALSE(hud->bPause);
    eng::Input::injectFocus(true);
}

TEST_F(BattleHudTest, AControllerPlaysTheBattleAndUnpluggedGivesTheTouchControlsBack) {
    eng::Gamepads pads;
    std::vector<eng::InputEvent> events;
    // Hands the gathered pad events to the input and empties the list, so nothing is sent twice.
    // Two frames follow because the HUD's wishes reach the record a frame later.
    auto send = [&] {
        for (const eng::InputEvent& e : events) eng::Input::injectEvent(e);
        events.clear();
        frames(2);
    };
    ASSERT_EQ(game::controlScheme(), game::ControlScheme::Touch);
    pads.connected(1, events);
    send();
    EXPECT_EQ(game::controlScheme(), game::ControlScheme::Desktop) << "the desktop reading reads the pad";

    game::LastDataManager::isAutoMaticFire = false;
    pads.axis(1, 1, -1.0f, events);  // left stick forward
    pads.axis(1, 5, 1.0f, events);   // right trigger
    pads.button(1, 0, true, events);  // A
    send();
    // The stick's axis and the record have opposite signs: -1 on the axis is forward, which is
    // positive in moveY.
    EXPECT_GT(input->moveY, 0.5f);
    EXPECT_TRUE(input->fireHold);
    EXPECT_TRUE(input->jumpHold);
    // Stick, trigger and button are let go in the same batch that presses Start, so the pad itself
    // holds nothing when the pause begins.
    pads.axis(1, 1, 0, events);
    pads.axis(1, 5, 0, events);
    pads.button(1, 0, false, events);
    pads.button(1, 6, true, events);  // Start pauses
    send();
    EXPECT_TRUE(hud->bPause);
    EXPECT_FALSE(input->fireHold);

    // The battle is still paused when the pad goes, so the change back to touch must not depend on
    // game time running.
    pads.disconnected(1, events);
    send();
    EXPECT_EQ(game::controlScheme(), game::ControlScheme::Touch);
}

TEST_F(BattleHudTest, DesktopCursorIsLockedOnlyWhileTheBattleIsPlayed) {
    game::setControlScheme(game::ControlScheme::Desktop);
    game::LastDataManager::gameMode = game::GameMode::NONE;  // a battle manager that runs nothing
    auto* battle = eng::SceneObject::create("battleM")->addComponent<game::battleM>();
    frames(1);
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    frames(1);
    EXPECT_TRUE(eng::App::cursorLocked());
    // The results screen or the revive offer is up: the cursor is free to click them.
    for (auto outcome : {game::BattleOutcome::Won, game::BattleOutcome::Lost}) {
        // Won and Lost are each set on the running manager and then taken back, which checks that
        // the lock follows the outcome both ways and is not decided once at the start.
        battle->stats.outcome = outcome;
        frames(2);
        EXPECT_FALSE(eng::App::cursorLocked()) << "after the battle ended";
        EXPECT_TRUE(eng::App::cursorVisible());
        battle->stats.outcome = game::BattleOutcome::Playing;  // a revive goes on playing
        frames(1);
        EXPECT_TRUE(eng::App::cursorLocked());
    }
    // The outcome is Playing again here, so the death flag alone has to free the cursor.
    game::LastDataManager::bPlayerDie = true;
    frames(1);
    EXPECT_FALSE(eng::App::cursorLocked()) << "dead";
    game::LastDataManager::bPlayerDie = false;
    frames(1);
    EXPECT_TRUE(eng::App::cursorLocked());
}

}  // namespace
}  // namespace player_test

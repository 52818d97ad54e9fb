// The revive offer: countdown and expiry, extra lives, one revive per tap and
// per battle, the restore and the battle going on after it.
#include "engine/core/app.h"
#include "engine/core/prefs.h"
#include "game/player/control_scheme.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::test {
namespace {

class ReviveTest : public ScreensTest {
  protected:
    eng::SceneObject* panel() { return revive->gameObject(); }
    eng::SceneObject* resultsPanel() { return results->gameObject(); }
    battleM* dieIn(battleM* b) {
        player->hitPoints = 0;
        b->lose();
        return b;
    }
};

TEST_F(ReviveTest, CountsDownFromFiveAndExpiresIntoTheLossResults) {
    db->GainExtraLifeNum(3 - db->GetExtraLifeNum());
    auto* b = dieIn(battle());
    ASSERT_TRUE(panel()->activeSelf());
    EXPECT_FALSE(resultsPanel()->activeSelf());
    EXPECT_EQ(textAt(panel(), "textCount"), "5");
    EXPECT_EQ(textAt(panel(), "textLifeNum"), "x 3");
    run(1.1f);
    EXPECT_EQ(textAt(panel(), "textCount"), "4");
    run(3.9f);  // 5.0 s
    EXPECT_TRUE(panel()->activeSelf());
    run(0.4f);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(resultsPanel()->activeSelf());
    EXPECT_TRUE(shown(resultsPanel(), "lose"));
    EXPECT_EQ(db->GetExtraLifeNum(), 3);
    EXPECT_TRUE(revive->GetReviveState());  // offered once this battle
    (void)b;
}

TEST_F(ReviveTest, AFractionalCountdownStillEnds) {
    revive->countdownTime = 2.5f;
    dieIn(battle());
    run(3.5f);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(resultsPanel()->activeSelf());
}

TEST_F(ReviveTest, WithoutExtraLivesTheLossResultsOpenAtOnce) {
    db->GainExtraLifeNum(-db->GetExtraLifeNum());
    dieIn(battle());
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(resultsPanel()->activeSelf());
}

TEST_F(ReviveTest, ADoubleTapRevivesOnceAndSpendsOneLife) {
    db->GainExtraLifeNum(2 - db->GetExtraLifeNum());
    auto* b = dieIn(battle(300, 10, 2.0f));
    run(4.2f);  // accepting in the last second still works
    auto* button = buttonAt(panel(), "buttonRevive");
    ASSERT_NE(button, nullptr);
    button->press();
    button->press();
    revive->ToAds();
    run(1.1f);
    EXPECT_EQ(db->GetExtraLifeNum(), 1);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_FALSE(resultsPanel()->activeSelf());
    EXPECT_FALSE(LastDataManager::bPlayerDie);
    EXPECT_TRUE(b->playerObj->activeSelf());
    EXPECT_FALSE(player->dead);
    EXPECT_EQ(player->hitPoints, player->maximumHitPoints);
    EXPECT_EQ(ui->m_hp, player->maximumHitPoints);  // the panel shows the health of the revived player
    EXPECT_EQ(timer->state, 1);
    EXPECT_EQ(timer->m_text->text(), "2:00");  // the full limit again
    EXPECT_EQ(music->state, 1);
    run(6.0f);
    EXPECT_EQ(db->GetExtraLifeNum(), 1);
}

// The look controls come back with the player; only the desktop scheme's
// mouse look takes the cursor (with touch controls the mouse is a finger).
TEST_F(ReviveTest, TheRevivedPlayersCursorFollowsTheControlScheme) {
    for (ControlScheme scheme : {ControlScheme::Touch, ControlScheme::Desktop}) {
        SCOPED_TRACE(controlSchemeName(scheme));
        setControlScheme(scheme);
        db->GainExtraLifeNum(1);
        battleM* b = dieIn(battle());
        EXPECT_FALSE(eng::App::cursorLocked());
        revive->ToAds();
        run(1.1f);
        ASSERT_FALSE(LastDataManager::bPlayerDie);
        EXPECT_EQ(eng::App::cursorLocked(), scheme == ControlScheme::Desktop);
        EXPECT_EQ(eng::App::cursorVisible(), scheme == ControlScheme::Touch);
        revive->SetReviveState(false);  // as leaving the results screen does
        b->gameObject()->destroy();
        step();
    }
    setControlScheme(ControlScheme::Touch);
}

TEST_F(ReviveTest, TheSecondLossOfABattleGoesStraightToTheResults) {
    auto* b = dieIn(battle());
    revive->ToAds();
    run(1.2f);
    ASSERT_FALSE(LastDataManager::bPlayerDie);
    const int lives = db->GetExtraLifeNum();
    ASSERT_GT(lives, 0);
    dieIn(b);
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(resultsPanel()->activeSelf());
    EXPECT_EQ(db->GetExtraLifeNum(), lives);
}

TEST_F(ReviveTest, WithTheCoinAnimationTheRestoreStillFinishesOnceThePanelHides) {
    revive->bShowCoinAni = true;
    const int lives = db->GetExtraLifeNum();
    dieIn(battle());
    revive->ToAds();
    EXPECT_FALSE(panel()->activeSelf());  // hidden at once for the coin
    run(Revive::kCoinSeconds + Revive::kRestoreDelay + 0.2f);
    EXPECT_FALSE(LastDataManager::bPlayerDie);
    EXPECT_EQ(db->GetExtraLifeNum(), lives - 1);
    EXPECT_FALSE(resultsPanel()->activeSelf());
}

TEST_F(ReviveTest, AfterARevivalDroppedRefillsComeBackAndATotalReachedWhileDeadWins) {
    auto* b = battle(200, 10);
    b->droppedRefills = 0;
    dieIn(b);
    b->droppedRefills = 2;  // two refills were due while the player was dead
    revive->ToAds();
    run(1.1f);
    EXPECT_EQ(b->droppedRefills, 0);
    EXPECT_EQ(b->pendingRefills(), 2);

    // A second battle: the last kill landed while the player was dead.
    auto* c = battle(200, 10);
    revive->SetReviveState(false);
    dieIn(c);
    c->stats.killed = 10;
    const int gold = db->gold;
    revive->ToAds();
    run(1.1f);
    EXPECT_TRUE(LastDataManager::bWin);
    EXPECT_EQ(db->gold, gold + 200);
    run(3.5f);  // the win results open 1.5 s of half-speed game time later
    EXPECT_TRUE(resultsPanel()->activeSelf());
    EXPECT_TRUE(shown(resultsPanel(), "win"));
}

}  // namespace
}  // namespace game::test

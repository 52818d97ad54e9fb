// The status panels: health bar colours and width, heartbeat steps, the health the
// stars read, auto fire, the level timer, the minimap.
#include "engine/core/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "kit/input_control.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::test {
namespace {

using Status = ScreensTest;

// Alpha is ignored, and the small tolerance allows for a colour that was reached by easing.
bool near(const eng::Color& a, const eng::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// Each limit belongs to the band above it: 60 is still healthy and 59.5 is hurt, 20 is still hurt
// and 19.5 is critical. The width is that percentage of the full bar, and health of -5 gives zero
// width and the label "0".
TEST_F(Status, BarColourAndWidthFollowTheHealthAtTheThresholds) {
    struct Case {
        float hp;
        eng::Color color;
        std::string label;
    };
    // Read before the first case, since each setHp changes the bar's current width but not this
    // reference length.
    const float full = ui->hpOrgLength;
    ASSERT_GT(full, 0.0f);
    for (const Case& c :
         {Case{100, topLeftBattleUI::kHealthy, "100"}, Case{60, topLeftBattleUI::kHealthy, "60"},
          Case{59.5f, topLeftBattleUI::kHurt, "59.5"}, Case{20, topLeftBattleUI::kHurt, "20"},
          Case{19.5f, topLeftBattleUI::kCritical, "19.5"}, Case{-5, topLeftBattleUI::kCritical, "0"}}) {
        SCOPED_TRACE(c.hp);
        ui->setHp(c.hp, 0);
        run(0.55f);  // the colour eases over 0.5 s
        EXPECT_TRUE(near(ui->hpGreen->color(), c.color));
        EXPECT_EQ(ui->hpNumber->text(), c.label);
        EXPECT_NEAR(ui->hpGreen->rectTransform()->sizeDelta().x, std::max(c.hp, 0.0f) * full / 100.0f, 1e-3f);
    }
}

// heart() takes the health before the hit and the damage. 60 - 15 = 45 crosses 50 and 30 - 15 = 15
// crosses 20, so both beat. 45 - 15 = 30 and 100 - 45 = 55 cross neither line, and 15 - 10 = 5
// started below both.
TEST_F(Status, HeartbeatOnlyWhenAHitCrossesAHalfOrAFifth) {
    struct Case {
        float hp, damage;
        bool beats;
    };
    for (const Case& c : {Case{60, 15, true}, Case{45, 15, false}, Case{30, 15, true}, Case{100, 45, false},
                          Case{55, 10, true}, Case{15, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.hp) + " - " + std::to_string(c.damage));
        // Zeroed for each case, or a beat from the case before would pass for one from this hit.
        music->heartBeatTime = 0;
        ui->heart(c.hp, c.damage);
        EXPECT_EQ(music->heartBeatTime > 0, c.beats);
    }
}

// m_hp follows setHp both down and up, so healing from 20 to 75 counts. ResetHpBar puts it back to
// 100, which keeps the low health at the end of one battle out of the next one's stars.
TEST_F(Status, TheStarsReadThisBattlesHealthRaisedByHealing) {
    ui->heart(100, 80);
    ui->setHp(20, 0);
    EXPECT_EQ(ui->m_hp, 20.0f);
    ui->setHp(75, 0);  // healed (a pickup, the revive)
    EXPECT_EQ(ui->m_hp, 75.0f);
    ui->heart(75, 70);
    ui->setHp(5, 0);
    ui->ResetHpBar();  // the next battle starts
    EXPECT_EQ(ui->m_hp, 100.0f);
    EXPECT_EQ(ui->hpMax, 100.0f);
}

// Both inputs start held, so the checks prove that switching off clears them. Each getInt default
// is the opposite of the expected value: if nothing had been stored, the check would fail.
TEST_F(Status, SwitchingAutoFireOffReleasesTheFireInputsAndIsStored) {
    auto* input = eng::SceneObject::create("Input")->addComponent<kit::InputControl>();
    input->fireHold = input->firePress = true;
    ui->toggleAutoMaticFire->setIsOn(false);
    EXPECT_FALSE(input->fireHold);
    EXPECT_FALSE(input->firePress);
    EXPECT_FALSE(LastDataManager::isAutoMaticFire);
    EXPECT_EQ(eng::Prefs::getInt("AutoMaticFire", 1), 0);
    input->fireHold = true;
    ui->toggleAutoMaticFire->setIsOn(true);
    EXPECT_TRUE(input->fireHold);  // switching on holds nothing
    EXPECT_EQ(eng::Prefs::getInt("AutoMaticFire", 0), 1);
}

TEST_F(Status, CountersShowNumberOfMax) {
    ui->showKills(BattleStats{.killed = 3, .total = 10});
    ui->setBulletNumber(27, 90);
    EXPECT_EQ(ui->enemyText->text(), "3/10");
    EXPECT_EQ(ui->bulletText->text(), "27/90");
    // Hiding is tested on the text component itself, not on the active state of its object.
    ui->setBulletShow(false);
    EXPECT_FALSE(ui->bulletText->enabled());
}

TEST_F(Status, TimerShowsWholeMinutesAndLosesOneSecondAfterZero) {
    battleM* b = battle();
    int timeUps = 0;
    // The comparison adds 1 for a lost battle and 0 for another outcome, so timeUps counts losses
    // only.
    b->onBattleEnded.subscribe(*root, [&](const BattleStats& s) { timeUps += s.outcome == BattleOutcome::Lost; });
    MapInfo m;
    m.limitTime = 2.5f;  // 150 s: whole minutes only
    timer->enterGame(m);
    EXPECT_EQ(timer->m_text->text(), "2:00");
    run(1.05f);
    EXPECT_EQ(timer->m_text->text(), "1:59");
    const eng::Color calm = timer->m_text->color();
    EXPECT_FALSE(timer->lowTime());
    run(108.0f);
    EXPECT_EQ(timer->m_text->text(), "0:11");
    EXPECT_EQ(timer->m_text->color(), calm);
    run(2.0f);
    EXPECT_EQ(timer->m_text->text(), "0:09");
    EXPECT_TRUE(music->topTimeAS->isPlaying());  // the tick of the last ten seconds
    // The last ten seconds: red, and each tick swells the figure before it settles.
    EXPECT_TRUE(timer->lowTime());
    EXPECT_EQ(timer->m_text->color(), topTime::kWarnColour);
    // Both start outside the expected range, so the first scale read replaces them. Sixty single
    // frames cover one whole tick, enough to see both the peak and the rest size.
    float swell = 0, settled = 10;
    for (int i = 0; i < 60; ++i) {
        run(1.0f / 60.0f);
        const float s = timer->m_text->transform().localScale().x;
        swell = std::max(swell, s);
        settled = std::min(settled, s);
    }
    EXPECT_GT(swell, 1.1f);
    EXPECT_FLOAT_EQ(settled, 1.0f);
    run(8.0f);
    EXPECT_EQ(timer->m_text->text(), "0:00");
    EXPECT_EQ(timeUps, 0);
    run(1.0f);
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(timer->state, 0);
    EXPECT_EQ(b->stats.lossCause, LossCause::TimeOut);
    EXPECT_EQ(timer->m_text->color(), calm) << "the warning ends with the countdown";
    // Running on after the end shows that the loss is raised once and not again on later ticks.
    run(3.0f);
    EXPECT_EQ(timeUps, 1);
}

// The limit is 120 s. After 60 ticks exactly half is left and the star still counts; one tick
// later, at 59, it is gone.
TEST_F(Status, TimeStarWithHalfTheLimitLeft) {
    MapInfo m;
    m.limitTime = 2.0f;
    timer->enterGame(m);
    run(60.5f);
    EXPECT_EQ(timer->remainderTime, 60);
    EXPECT_TRUE(timer->GetRemainderTimeStar());
    run(1.0f);
    EXPECT_EQ(timer->remainderTime, 59);
    EXPECT_FALSE(timer->GetRemainderTimeStar());
}

// The arguments are the enemy's position, the player's position, forward and right, and the
// longest distance shown. The result's x runs along right and its y along forward; height is
// dropped.
TEST_F(Status, MinimapPlacesByThePlayersFrameAndCentresAnEnemyOnThePlayer) {
    const eng::Vector3 q{0, 0, 0}, f{0, 0, 1}, r{1, 0, 0};
    EXPECT_EQ(smallmap::placement({0, 5, 0}, q, f, r, 30), eng::Vector2(0, 0));  // straight above: centre
    // With both the offset and the limit zero, the answer has to be the centre and not the result
    // of dividing zero by zero.
    EXPECT_EQ(smallmap::placement({0, 0, 0}, q, f, r, 0), eng::Vector2(0, 0));
    eng::Vector2 ahead = smallmap::placement({0, 0, 10}, q, f, r, 30);
    EXPECT_NEAR(ahead.y, 10, 1e-4f);
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    eng::Vector2 right = smallmap::placement({10, 0, 0}, q, f, r, 30);
    EXPECT_NEAR(right.x, 10, 1e-4f);
    eng::Vector2 far = smallmap::placement({0, 0, -90}, q, f, r, 30);  // behind, shortened to maxDis
    EXPECT_NEAR(far.y, -30, 1e-4f);
    // Facing +x: an enemy at +x is ahead.
    eng::Vector2 turned = smallmap::placement({10, 0, 0}, q, {1, 0, 0}, {0, 0, -1}, 30);
    EXPECT_NEAR(turned.y, 10, 1e-4f);
    EXPECT_NEAR(turned.x, 0, 1e-4f);
}

// The enemies stand 5, 10, 15 and 0 units from the player, so maxDis becomes 15, the farthest of
// them. Dot i belongs to the enemy that was at index i when rebuild() ran.
TEST_F(Status, MinimapDotsStayInStepWithTheEnemiesOfTheLastRebuild) {
    auto* player = eng::SceneObject::create("Player");
    std::vector<eng::SceneObject*> enemies;
    for (int i = 0; i < 3; ++i) {
        auto* e = eng::SceneObject::create("Enemy" + std::to_string(i));
        e->transform().setPosition({static_cast<float>(5 * (i + 1)), 0, 0});
        enemies.push_back(e);
    }
    enemies.push_back(eng::SceneObject::create("AtThePlayer"));  // at the player's own position
    map->playerObj = player;
    map->rebuild(enemies);
    map->EnterGame();
    step();
    ASSERT_EQ(map->list.size(), 4u);
    EXPECT_FLOAT_EQ(map->maxDis, 15.0f);
    auto pos = [&](size_t i) { return eng::RectTransform::of(map->list[i].get())->anchoredPosition(); };
    EXPECT_NEAR(pos(2).x, 15, 1e-3f);
    EXPECT_EQ(pos(3), eng::Vector2(0, 0));

    // The first enemy dies and leaves the list before the next rebuild: its dot
    // hides, the others still show their own enemies.
    enemies[0]->destroyImmediate();
    enemies.erase(enemies.begin());
    // After the erase, index 1 holds the third enemy made, which still owns dot 2. Looking dots up
    // by the current index would move the wrong one.
    enemies[1]->transform().setPosition({0, 0, 6});
    step();
    EXPECT_FALSE(map->list[0]->activeSelf());
    EXPECT_NEAR(pos(2).y, 6, 1e-3f);
    // A rebuild pairs dots and enemies afresh, so the count drops from four to three.
    map->rebuild(enemies);
    EXPECT_EQ(map->list.size(), 3u);
    map->free();
    EXPECT_TRUE(map->list.empty());
    EXPECT_EQ(map->state, 0);
}

}  // namespace
}  // namespace game::test

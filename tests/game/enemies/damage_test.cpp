// Damage to enemies (spread, body parts, head-shot kills, death once, the
// Climb bonuses, the revive threshold) and to the player (defence, vibration,
// enemy shots and strikes, the kill volume).
#include <cmath>
#include <set>

#include "content/screens/screens.h"
#include "engine/physics/character_body.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/enemies/health_text.h"
#include "game/battle/top_left_battle_ui.h"
#include "tests/game/battle/battle_fixture.h"
#include "tests/game/fake_climb_rules.h"

namespace game::test {
namespace {

// Shared helpers for the damage tests. Shots can go straight to an enemy's CharacterDamage, or
// through a LocationDamage body part when the multiplier or the head-shot rule matters.
class Damage : public BattleTest {
  protected:
    CharacterDamage* cdOf(EnemyBase* e) { return e->gameObject()->getComponent<CharacterDamage>(); }
    // The name must be one of the child objects of the enemy's template, since the found child is
    // used at once.
    LocationDamage* part(EnemyBase* e, const char* name) {
        return e->gameObject()->findChild(name)->getComponent<LocationDamage>();
    }
    // Fires at a body part with the player as attacker, so makePlayer has to come first. The
    // explosion flag decides whether a kill on the head can count as a head shot.
    void shoot(LocationDamage* p, float dmg, bool explosion = false) {
        kit::DamageInfo d = shot(dmg, explosion);
        d.attackerPos = {0, 1.6f, -10};
        d.attacker = &rig.player->transform();
        p->ApplyDamage(d);
    }
    // Climb mode with these additions in force.
    ClimbRules::Keep& climb() {
        // Returns a reference to the live additions, so a test can change a bonus after installing
        // the rules and the next hit uses it. The rules pointer is kept for tests that change
        // values between cases.
        rules = FakeClimbRules::install();
        return rules->additions;
    }
    FakeClimbRules* rules = nullptr;
    // The status panels the player's health shows on.
    topLeftBattleUI* statusPanel() {
        // Building the panels is what fills topLeftBattleUI::m_this, so the build has to come
        // before the read.
        content::screens::buildStatusPanels(eng::SceneObject::create("Screens"));
        return topLeftBattleUI::m_this.get();
    }
};

TEST_F(Damage, SpreadIsTenPercentRoundedHalfToEven) {
    // Halves go to the even neighbour: 10.5 drops to 10 while 11.5 and 9.5 rise to 12 and 10.
    // Ordinary rounding would turn 10.5 into 11.
    const std::pair<float, float> rounding[] = {{10.5f, 10}, {11.5f, 12}, {9.49f, 9}, {9.5f, 10}};
    for (auto [in, out] : rounding) EXPECT_FLOAT_EQ(CharacterDamage::roundSpread(in), out) << in;
    makePlayer({0, 0.02f, -40});
    Enemy* e = spawnSoldier({0, 0, 0});
    CharacterDamage* cd = cdOf(e);
    // Two hundred hits take at most 2200, so the enemy lives through the loop. Whole numbers of
    // this size are exact in a float, so the difference before and after a hit is exact too.
    cd->hitPoints = 1e5f;
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        float before = cd->hitPoints;
        cd->ApplyDamage(shot(10));
        float dealt = before - cd->hitPoints;
        EXPECT_GE(dealt, 9);
        EXPECT_LE(dealt, 11);
        EXPECT_FLOAT_EQ(dealt, std::round(dealt));
        seen.insert(dealt);
    }
    // A hit of 10 spreads between 9 and 11 and is rounded to a whole number, so 9, 10 and 11 are
    // the possible results, and all three must turn up.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Damage, BodyPartsMultiplyAndOnlyTheHeadShotKillCounts) {
    makePlayer({0, 0.02f, -40});
    // The deaths, as the battle manager hears of them.
    std::vector<EnemyDeath> deaths;
    // Collects the deaths of several enemies in one list, in the order they happen, so the checks
    // below can refer to them by index.
    auto listen = [&](Enemy* enemy) {
        cdOf(enemy)->onDie.subscribe(*floor, [&](const EnemyDeath& d) { deaths.push_back(d); });
    };
    auto headShots = [&] {
        return std::count_if(deaths.begin(), deaths.end(), [](const EnemyDeath& d) { return d.headShot; });
    };
    Enemy* e = spawnSoldier({0, 0, 0});
    listen(e);
    CharacterDamage* cd = cdOf(e);
    cd->hitPoints = 100;
    float before = cd->hitPoints;
    shoot(part(e, "Chest"), 20);
    // The chest has no multiplier: 20 with a tenth of spread either way is 18 to 22. The head shot
    // of 10 below is doubled to 20 and lands in the same range.
    EXPECT_GE(before - cd->hitPoints, 18);
    EXPECT_LE(before - cd->hitPoints, 22);
    before = cd->hitPoints;
    shoot(part(e, "HeadBox"), 10);  // x2
    EXPECT_GE(before - cd->hitPoints, 18);
    EXPECT_LE(before - cd->hitPoints, 22);
    EXPECT_TRUE(deaths.empty()) << "a head shot that does not kill is no head-shot kill";
    // At least 56 of the 100 hit points are left after the two hits, and 500 doubled is far more
    // than enough to kill.
    shoot(part(e, "HeadBox"), 500);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_TRUE(deaths[0].headShot);
    EXPECT_EQ(deaths[0].enemy, e);
    EXPECT_EQ(deaths[0].body, e->gameObject());
    EXPECT_TRUE(part(e, "HeadBox")->headShotState);
    // The corpse: more head shots change nothing.
    shoot(part(e, "HeadBox"), 500);
    // With the part's own flag cleared, only the enemy's record of being dead can stop a second
    // death from being reported.
    part(e, "HeadBox")->headShotState = false;  // even a part that forgot its state
    shoot(part(e, "HeadBox"), 500);
    EXPECT_EQ(deaths.size(), 1u);
    // An explosion kill on the head is not a head shot; a chest kill neither.
    Enemy* f = spawnSoldier({5, 0, 0});
    listen(f);
    // The last argument marks the shot as an explosion. It kills through the head box, yet the
    // number of head-shot kills must stay at 1.
    shoot(part(f, "HeadBox"), 500, true);
    Enemy* g = spawnSoldier({-5, 0, 0});
    listen(g);
    shoot(part(g, "Chest"), 5000);
    ASSERT_EQ(deaths.size(), 3u);
    EXPECT_TRUE(deaths[1].explosion);
    EXPECT_EQ(headShots(), 1);
}

TEST_F(Damage, DeathHappensOnceWhateverHitsTheBody) {
    makePlayer({0, 0.02f, -40});
    Enemy* e = spawnSoldier({0, 0, 0});
    CharacterDamage* cd = cdOf(e);
    int died = 0;
    cd->onDie.subscribe(*floor, [&](const EnemyDeath&) { ++died; });
    int kills = 0;
    // ApplyDamage returns true only for the hit that kills, so five deadly shots add up to one
    // kill.
    for (int i = 0; i < 5; ++i) kills += cd->ApplyDamage(shot(1000)) ? 1 : 0;
    kit::DamageInfo blast;
    blast.amount = 500;
    blast.isExplosion = true;
    // The blast comes in through receiveDamage, a different way in from the shots, and must find
    // the enemy already dead as well.
    cd->receiveDamage(blast);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(e->state, EnemyState::DIE);
    // The first shot takes far more than the enemy has, yet the hit points stop at exactly 0 and
    // do not go negative.
    EXPECT_FLOAT_EQ(cd->hitPoints, 0);
    frames(1);
    EXPECT_TRUE(e->gameObject()->getComponent<kit::AI>()->dead);
    EXPECT_EQ(kit::AI::livingCount(), 0);
    EXPECT_TRUE(e->gameObject()->getComponent<RemoveBody>()->enabled());
    // The body goes after its stay time.
    eng::Ref<eng::SceneObject> body(e->gameObject());
    // The two waits bracket the stay time: the body is still there after about 4.5 seconds and
    // gone after about 5.2.
    seconds(4.5f);
    EXPECT_TRUE(body);
    seconds(0.7f);
    EXPECT_FALSE(body);
}

// Each further hit on the same target adds the accurate value of 2 to the base of 10, so three
// hits in a row start from 12, 14 and 16 before the spread.
TEST_F(Damage, ClimbAccurateFireGrowsOnOneTargetAndStartsAgainOnAnother) {
    climb().accurate = 2;
    makePlayer({0, 0.02f, -40});
    Enemy* a = spawnSoldier({0, 0, 0});
    Enemy* b = spawnSoldier({5, 0, 0});
    cdOf(a)->hitPoints = cdOf(b)->hitPoints = 1e5f;
    auto hit = [&](Enemy* e) {
        float before = cdOf(e)->hitPoints;
        cdOf(e)->ApplyDamage(shot(10));
        return before - cdOf(e)->hitPoints;
    };
    for (float base : {12.0f, 14.0f, 16.0f}) {
        float d = hit(a);
        // The range is a tenth either way, widened by 1 for rounding. For 12 that gives 10 to 14.
        EXPECT_GE(d, std::round(0.9f * base) - 1) << base;
        EXPECT_LE(d, std::round(1.1f * base) + 1) << base;
    }
    hit(b);
    float again = hit(a);
    // A fresh streak starts from 12 and gives at most 14. Had the hit on b not broken the streak,
    // the base would be 18 and the hit would take at least 16.
    EXPECT_LE(again, std::round(1.1f * 12) + 1) << "the streak on a starts over after a hit on b";
}

TEST_F(Damage, ClimbStolenLifeHealsOnShotsNotBlasts) {
    climb().stealLife = 0.1f;
    makePlayer({0, 0.02f, -40});
    frames(1);
    // Starting from half health leaves room for the healing to show.
    player()->hitPoints = 50;
    Enemy* e = spawnSoldier({0, 0, 0});
    cdOf(e)->hitPoints = 1e5f;
    float before = cdOf(e)->hitPoints;
    cdOf(e)->ApplyDamage(shot(20));
    float dealt = before - cdOf(e)->hitPoints;
    // The healing is a tenth of the damage really dealt, after spread and rounding, not of the 20
    // that was fired. A hit that deals 22 brings the player to 52.2.
    EXPECT_NEAR(player()->hitPoints, 50 + 0.1f * dealt, 1e-4);
    float hp = player()->hitPoints;
    cdOf(e)->ApplyDamage(shot(20, true));
    EXPECT_FLOAT_EQ(player()->hitPoints, hp);
}

// For 500 hit points, 10 to 15 percent is 50 to 75, so the minimum always wins and the result is
// exactly 100. For 1000 the range is 100 to 150 and the percentage decides.
TEST_F(Damage, ReviveThresholdIsTenToFifteenPercentButAtLeastAHundred) {
    makePlayer({0, 0.02f, -40});
    for (float hp : {500.0f, 1000.0f}) {
        auto* o = eng::SceneObject::instantiate(soldierTemplate(), {0, 0, 0}, eng::Quaternion::identity());
        auto* cd = o->getComponent<CharacterDamage>();
        // The hit points are set before the first frame because that is when the initial value and
        // the threshold are taken from them.
        cd->hitPoints = hp;
        frames(1);
        EXPECT_FLOAT_EQ(cd->initialHitPoints, hp);
        if (hp == 500.0f) {
            EXPECT_FLOAT_EQ(cd->reviveHitPoint, 100);
        } else {
            EXPECT_GE(cd->reviveHitPoint, 100);
            EXPECT_LE(cd->reviveHitPoint, 150);
        }
    }
}

TEST_F(Damage, ABodyPartWithoutItsEnemyLogsAndDealsNothing) {
    auto* loose = eng::SceneObject::create("Loose")->addComponent<LocationDamage>();
    loose->ApplyDamage(shot(10));
    EXPECT_TRUE(logged("NPC body part hit without reference to its main AI script component"));
}

// Follows a hit on the player through defence, vibration and both health displays. The panel shows
// the number; the HealthText object keeps its value but leaves its own text empty.
TEST_F(Damage, PlayerDefenceVibrationAndTheHealthNumber) {
    makePlayer();
    dataBase* db = makeProfile();
    auto* panel = statusPanel();
    eng::SceneObject* holder = eng::UiFactory::text("HealthText", panel->gameObject(), {}, {100, 40}, "100", 20,
                                                    eng::Color::white())
                                   ->gameObject();
    auto* healthText = holder->addComponent<HealthText>();
    frames(1);
    EXPECT_EQ(panel->hpNumber->text(), "100") << "the player's first frame shows the hit points";
    EXPECT_EQ(healthText->healthGui, 100);
    EXPECT_EQ(holder->getComponent<eng::Text>()->text(), "") << "the health text shows nothing itself";
    struct Case {
        bool climbMode;
        float defence;
        int vibrate;
        float hit, lost;
        int vibrations;
    };
    // Defence divides the hit and does not subtract a share: 30 / (1 + 0.5) = 20, not 15. The
    // first case has the same defence but takes the full 30, since defence counts in Climb only.
    const Case cases[] = {
        {false, 0.5f, 0, 30, 30, 0}, {true, 0.5f, 1, 30, 20, 1}, {true, 0, 0, 12.5f, 12.5f, 0}};
    climb();
    for (const Case& c : cases) {
        LastDataManager::gameMode = c.climbMode ? GameMode::CLIMB : GameMode::NORMAL;
        rules->additions.defencePercentage = c.defence;
        db->SetVibrate(c.vibrate);
        player()->hitPoints = 100;
        // The log keeps growing over the cases, so the count is taken before the hit and only the
        // difference is compared.
        int v0 = infoCount("vibrate");
        player()->ApplyDamage(c.hit);
        EXPECT_FLOAT_EQ(player()->hitPoints, 100 - c.lost);
        EXPECT_EQ(infoCount("vibrate") - v0, c.vibrations);
        // The displays show whole numbers while the hit points keep their fraction: after a hit of
        // 12.5 the player has 87.5 and both displays say 88.
        EXPECT_EQ(panel->hpNumber->text(), std::to_string(static_cast<int>(std::nearbyint(100 - c.lost))));
        EXPECT_EQ(healthText->healthGui, std::nearbyint(100 - c.lost));
    }
    // Below one hit point nothing more is taken; the count clamps to 0.
    player()->hitPoints = 0.5f;
    player()->ApplyDamage(10);
    EXPECT_FLOAT_EQ(player()->hitPoints, 0);
}

TEST_F(Damage, EnemyShotsHitWithGrowingChanceAndOnlyThroughThePlayersBody) {
    // A roll hits when the first number is not above the second, so equal numbers count as a hit.
    // The checks sit on both sides of that border, for 0, 50 and 1.
    EXPECT_TRUE(NPCAttack::rollHitsOther(0, 0));
    EXPECT_FALSE(NPCAttack::rollHitsOther(1, 0));
    EXPECT_TRUE(NPCAttack::rollHitsOther(50, 50));
    EXPECT_FALSE(NPCAttack::rollHitsOther(51, 50));
    EXPECT_TRUE(NPCAttack::rollHitsPlayerLayer(1, 1));
    EXPECT_FALSE(NPCAttack::rollHitsPlayerLayer(2, 1));

    makePlayer({0, 0.02f, 10});
    makeProfile()->SetVibrate(0);
    Enemy* e = spawnSoldier({0, 0, 0});
    e->minAp = 4;
    e->maxAp = 6;
    auto* atk = e->gameObject()->getComponent<NPCAttack>();
    rig.player->transform().setPosition({0, 0.02f, 10});
    // A sure hit.
    atk->accuracyAmi = 100;
    atk->Fire();
    // The hit takes between minAp and maxAp, 4 to 6, which leaves 94 to 96. A hit also puts the
    // accuracy back to 0, so the chance has to build up again.
    EXPECT_GE(player()->hitPoints, 94);
    EXPECT_LE(player()->hitPoints, 96);
    EXPECT_FLOAT_EQ(atk->accuracyAmi, 0);
    EXPECT_EQ(infoCount("vibrate"), 0) << "vibration follows the player's setting";
    // A miss raises the chance by two points.
    frames(8);
    // A chance of -1 is below every roll, which makes the miss certain. Two points more bring it
    // to 1.
    atk->accuracyAmi = -1;
    atk->Fire();
    EXPECT_FLOAT_EQ(atk->accuracyAmi, 1);
    // A wall in between takes the shot.
    auto* wall = eng::SceneObject::create("Wall");
    // The wall stands halfway between the enemy at z 0 and the player at z 10, across the line of
    // fire.
    wall->transform().setPosition({0, 1, 5});
    wall->addComponent<eng::BoxCollider>(eng::Vector3{4, 4, 0.5f});
    frames(8);
    float hp = player()->hitPoints;
    atk->accuracyAmi = 100;
    atk->Fire();
    EXPECT_FLOAT_EQ(player()->hitPoints, hp);
    // A blocked shot counts as neither a hit nor a miss, so the accuracy is not reset to 0 and
    // does not gain the two points.
    EXPECT_FLOAT_EQ(atk->accuracyAmi, 100);
    // A strike always lands, wherever the player is.
    rig.player->transform().setPosition({0, 0.02f, 80});
    // The argument multiplies the attack power, so 4 to 6 becomes 8 to 12. The player is 80 units
    // away to show that a strike checks no distance.
    atk->MeleeAttack(2);
    EXPECT_GE(hp - player()->hitPoints, 8);
    EXPECT_LE(hp - player()->hitPoints, 12);
}

TEST_F(Damage, TheKillVolumeEndsTheBattleThroughThePlayersDeath) {
    battleM* bm = startBattle(2, 4);
    (void)bm;
    auto* dc = eng::SceneObject::create("Pit")->addComponent<DieCollider>();
    // The trigger is called by hand with the player's body, so no physics step is needed. The
    // death must reach both the player's own flag and the shared state.
    dc->onTriggerEnter(*rig.player->getComponent<eng::CharacterBody>());
    EXPECT_TRUE(player()->dead);
    EXPECT_TRUE(LastDataManager::bPlayerDie);
}

TEST_F(Damage, PlayerShotsReachTheHitBoxAndClimbBonusesApply) {
    makePlayer({0, 0.02f, -40});
    Enemy* e = spawnSoldier({0, 0, 0});
    auto* wo = eng::SceneObject::create("rifle", rig.weapons);
    auto* w = wo->addComponent<kit::WeaponBehavior>();
    eng::RaycastHit hit;
    // The hit is filled in by hand instead of by a ray. What counts is the object that was struck:
    // a body part makes it an enemy target, while the floor does not.
    hit.sceneObject = e->gameObject()->findChild("Chest");
    hit.point = hit.sceneObject->transform().position();
    EXPECT_TRUE(hitIsEnemyTarget(hit));
    eng::RaycastHit wallHit;
    wallHit.sceneObject = floor;
    EXPECT_FALSE(hitIsEnemyTarget(wallHit));
    auto& hooks = kit::WeaponBehavior::hooks();
    w->damageAmt = 20;
    float before = cdOf(e)->hitPoints;
    // The return value tells whether the hit found something to damage: true for the chest, false
    // for the floor below.
    EXPECT_TRUE(hooks.dispatchHit(*w, hit, {0, 0, 1}));
    EXPECT_LT(cdOf(e)->hitPoints, before);
    EXPECT_FALSE(hooks.dispatchHit(*w, wallHit, {0, 0, 1}));
    // Climb: damage bonus, doubled for the scoped rifle, and a sure critical hit.
    ClimbRules::Keep& keep = climb();
    // 20 with a bonus of 0.5 is 30, and a critical value of 1 adds the same again, giving 60. A
    // probability of 1 makes the critical hit certain, so the result can be checked exactly.
    keep.damage = 0.5f;
    keep.criticalProbability = 1;
    keep.critical = 1;
    w->damageAmt = 20;
    hooks.adjustDamage(*w, hit);
    EXPECT_FLOAT_EQ(w->damageAmt, 60);
    EXPECT_TRUE(w->bCritical);
    // The rifle is recognised by its object name. Its bonus counts twice, 0.5 becoming 1, so 20
    // grows to 40 and the critical hit makes it 80.
    wo->setName("newawp");
    // The hook writes its result back into damageAmt, so the value must return to 20 or the
    // bonuses would pile up on the earlier 60.
    w->damageAmt = 20;
    hooks.adjustDamage(*w, hit);
    EXPECT_FLOAT_EQ(w->damageAmt, 80);
}

}  // namespace
}  // namespace game::test

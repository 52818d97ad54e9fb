// The battle manager: first wave, refills and their timing, win and loss and
// their guards, a revive's resumption.
#include <cmath>
#include "engine/ui/text.h"
#include <set>

#include "engine/gfx/camera.h"
#include "game/battle/battle_state_json.h"
#include "tests/game/battle/battle_fixture.h"
#include "tests/game/enemies/enemy_kinds_fixture.h"

namespace game::test {
namespace {

// Plays whole battles in simulated time and checks the manager's bookkeeping: how many enemies it
// has created, holds in surplus and has alive, and which outcome it reaches. A kill updates the
// stats and schedules a refill two seconds on, the last kill of the total wins, and a loss drops
// refills until a revive resumes the battle. The outcome lives in static LastDataManager fields
// and the gold in dataBase::m_this, so both are read beside the manager's own members. Tests with
// a layout of their own build level, profile, player, markers and pools first, create the manager
// last and run one frame before reading anything.
class BattleM : public BattleTest {};

// Four alive out of ten leave a surplus of six: kills 1 to 6 each bring one refill, kills 7 to 9
// bring none, and the tenth wins.
TEST_F(BattleM, TotalTenAliveFourRefillsTwoSecondsAfterEachOfTheFirstSixKills) {
    battleM* bm = startBattle(4, 10);
    ASSERT_TRUE(bm->hasMap);
    EXPECT_EQ(bm->createdCount, 4);
    EXPECT_EQ(alive(bm), 4);
    EXPECT_EQ(bm->surplusEnemyNum, 6);
    for (int k = 1; k <= 6; ++k) {
        kill(firstAlive(bm));
        EXPECT_EQ(bm->stats.killed, k);
        EXPECT_EQ(alive(bm), 3);
        // 1.9 s and then 0.2 s more bracket the two-second delay. After kill 1 the count is still
        // 4 at 1.9 s and 5 at 2.1 s. Each round waits for its refill, so two delays never overlap
        // here.
        seconds(1.9f);
        EXPECT_EQ(bm->createdCount, 3 + k) << "no refill before 2 s (kill " << k << ")";
        seconds(0.2f);
        EXPECT_EQ(bm->createdCount, 4 + k) << "refill 2 s after kill " << k;
        EXPECT_EQ(alive(bm), 4);
    }
    EXPECT_EQ(bm->surplusEnemyNum, 0);
    // The surplus is spent, so 2.5 s pass without a creation while the living fall from three to
    // one. The win must wait for the tenth kill, not for the empty surplus.
    for (int k = 7; k <= 9; ++k) {
        kill(firstAlive(bm));
        seconds(2.5f);
        EXPECT_EQ(bm->createdCount, 10);
        EXPECT_FALSE(LastDataManager::bWin);
    }
    kill(firstAlive(bm));
    EXPECT_TRUE(LastDataManager::bWin);
    EXPECT_EQ(bm->maxAliveCount, 4);
    EXPECT_EQ(LastDataManager::lastAddHistoryKIllNum, 10);
}

// The opening glide comes down from above the player's start, however far
// the start is from where the scene left the player.
TEST_F(BattleM, TheOpeningViewStartsAboveTheChosenStart) {
    addLevel(2, 4, 300);
    LastDataManager::gameMode = GameMode::NORMAL;
    makeProfile();
    makePlayer();
    // Both markers lie about 60 along x, so whichever one is drawn, the check for x above 59 shows
    // that the player already stands there before the camera is compared with it.
    makeEditor({{60, 0.02f, 0}, {61, 0.02f, 0}}, enemyLine(6));
    makePools();
    makeBornPoint();
    eng::SceneObject::create("battleM")->addComponent<battleM>();
    frames(1);
    const eng::Vector3 foot = player()->transform().position();
    ASSERT_GT(foot.x, 59.0f);
    const eng::Vector3 view = eng::Camera::main()->transform().position();
    // After one frame the view is within a metre of the player on the ground plane but more than
    // four metres up; three seconds later it has come down to within 2.5 m of the feet.
    EXPECT_LT(std::hypot(view.x - foot.x, view.z - foot.z), 1.0f);
    EXPECT_GT(view.y, foot.y + 4.0f);
    seconds(3.0f);
    const eng::Vector3 settled = eng::Camera::main()->transform().position();
    EXPECT_LT(eng::Vector3::distance(settled, foot), 2.5f);
}

TEST_F(BattleM, WinSlowsTimeUntilTheResultsOpenAndGrantsGoldOnce) {
    settlement* results = makeScreens();
    // The first wave (5) is larger than the level's total (3).
    battleM* bm = startBattle(5, 3, 10, 250);
    EXPECT_EQ(bm->createdCount, 3);
    EXPECT_EQ(bm->surplusEnemyNum, 0);
    // The handlers get a reference to the stats, so they store copies. That is why kills[0] can
    // still show one kill after the later ones are booked.
    std::vector<BattleStats> kills, ends;
    bm->onKill.subscribe(*floor, [&](const BattleStats& s) { kills.push_back(s); });
    bm->onBattleEnded.subscribe(*floor, [&](const BattleStats& s) { ends.push_back(s); });
    int goldBefore = dataBase::m_this->gold;
    // Only this kill is by head, so the head shot count must stay at 1 through the other two.
    kill(firstAlive(bm), true);
    for (int i = 0; i < 2; ++i) kill(firstAlive(bm));
    EXPECT_TRUE(LastDataManager::bWin);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
    EXPECT_EQ(dataBase::m_this->gold, goldBefore + 250);
    // Each kill is booked once, the head shot with it; the win ends the battle once.
    ASSERT_EQ(kills.size(), 3u);
    EXPECT_EQ(kills[0].killed, 1);
    EXPECT_EQ(kills[0].headShots, 1);
    EXPECT_EQ(kills[2].killed, 3);
    EXPECT_EQ(kills[2].total, 3);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].won());
    EXPECT_EQ(ends[0].gold, 250);
    EXPECT_EQ(LastDataManager::lastAddHistoryKIllNum, 3);
    EXPECT_EQ(LastDataManager::lastAddHistoryHeadShootNum, 1);
    // A killed enemy moves from listEnemies to listDeadEnemy, so after the win the first is empty
    // and the second holds all three.
    EXPECT_TRUE(bm->listEnemies.empty());
    EXPECT_EQ(bm->listDeadEnemy.size(), 3u);
    bm->whenEnemyDie(EnemyDeath{});  // a late kill after the win
    EXPECT_EQ(dataBase::m_this->gold, goldBefore + 250);
    EXPECT_EQ(ends.size(), 1u);
    // 1.5 s of game time at half speed: 3 s of frames.
    seconds(2.8f);
    // 2.8 s of frames are only 1.4 s of game time, just short of the opening; the next 0.3 s carry
    // it past 1.5 s.
    EXPECT_FALSE(results->gameObject()->activeSelf());
    seconds(0.3f);
    EXPECT_TRUE(results->gameObject()->activeSelf());
    EXPECT_TRUE(results->m_isWin);
    // Opening the results also ends the slow motion.
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(LastDataManager::winCount, 1);
}

TEST_F(BattleM, LossShowsHalfTheGoldAndLosesOnceWhenDeathAndTimeOutMeet) {
    settlement* results = makeScreens();
    battleM* bm = startBattle(3, 8, 10, 31);
    // Taking away as many lives as the profile holds leaves zero, so no revive can be offered and
    // the loss goes straight to the results.
    dataBase::m_this->GainExtraLifeNum(-dataBase::m_this->GetExtraLifeNum());
    int losses = 0;
    bm->onBattleEnded.subscribe(*floor, [&](const BattleStats& s) { losses += s.won() ? 0 : 1; });
    bm->lose();
    bm->lose();  // the time-out in the same frame
    EXPECT_EQ(losses, 1);
    // Half of the level's 31 gold, rounded down: 31 / 2 = 15. The odd amount makes the rounding
    // visible.
    EXPECT_EQ(bm->stats.gold, 15);
    EXPECT_EQ(bm->stats.outcome, BattleOutcome::Lost);
    EXPECT_TRUE(results->gameObject()->activeSelf()) << "no extra life: the results open at once";
    EXPECT_FALSE(results->m_isWin);
    EXPECT_EQ(results->shownGold(), 15);
    EXPECT_TRUE(LastDataManager::bPlayerDie);
    // Every living enemy hears of the death.
    for (auto& r : bm->listEnemies) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->state, EnemyState::WALK);
    }
}

// All four cases run in one battle: each loses, checks the text on the screen that opens, and then
// resumes so that the next loss counts.
TEST_F(BattleM, ALossSaysWhetherTimeRanOutOrThePlayerWasKilled) {
    settlement* results = makeScreens();
    Revive* revive = Revive::instance.get();
    battleM* bm = startBattle(3, 8);
    auto text = [](eng::SceneObject* root, const char* path) {
        return root->findChild(path)->getComponent<eng::Text>()->text();
    };
    struct Case {
        LossCause cause;
        bool extraLife;  // the revive is offered first
        const char* says;
    };
    for (const Case& c : {Case{LossCause::TimeOut, true, "Time ran out"}, Case{LossCause::Killed, true, "You were killed"},
                          Case{LossCause::TimeOut, false, "Time ran out: the enemy held the ground. Try again!"},
                          Case{LossCause::Killed, false, "You were killed: the enemy held the ground. Try again!"}}) {
        SCOPED_TRACE(c.says);
        // A case that expects the offer gets a life added; the others have the stock emptied,
        // which sends the loss to the results.
        dataBase::m_this->GainExtraLifeNum(c.extraLife ? 1 : -dataBase::m_this->GetExtraLifeNum());
        // The state records that a revive was taken, and a taken one rules out another offer.
        // Clearing it lets every case start without that mark.
        revive->SetReviveState(false);
        bm->lose(c.cause);
        EXPECT_EQ(bm->stats.lossCause, c.cause);
        if (c.extraLife) {
            ASSERT_TRUE(revive->bCount);
            EXPECT_EQ(text(revive->gameObject(), "Reason"), c.says);
            // Nobody answers the offer here, so the countdown is stopped and the panel hidden by
            // hand before the battle goes on.
            revive->bCount = false;
            revive->gameObject()->setActive(false);
        } else {
            ASSERT_TRUE(results->gameObject()->activeSelf());
            EXPECT_EQ(text(results->gameObject(), "lose/Hint"), c.says);
            results->gameObject()->setActive(false);
        }
        bm->ResumeAfterRevive();  // plays on for the next case
        // Resuming clears the cause as well as the loss itself. Without it the next lose() would
        // be ignored as a repeat, and the old cause would stay.
        EXPECT_EQ(bm->stats.lossCause, LossCause::None);
    }
}

// Killing two of two wins, and a lose() after that must neither raise the ended event as a loss
// nor set the death flag.
TEST_F(BattleM, DeathAfterTheWinIsIgnored) {
    battleM* bm = startBattle(2, 2);
    int losses = 0;
    bm->onBattleEnded.subscribe(*floor, [&](const BattleStats& s) { losses += s.won() ? 0 : 1; });
    kill(firstAlive(bm));
    kill(firstAlive(bm));
    ASSERT_TRUE(LastDataManager::bWin);
    bm->lose();
    EXPECT_EQ(losses, 0);
    EXPECT_FALSE(LastDataManager::bPlayerDie);
}

TEST_F(BattleM, RevivesAreOfferedOnceThenASecondLossGoesStraightToTheResults) {
    settlement* results = makeScreens();
    battleM* bm = startBattle(3, 8);
    // Two lives, so that the second loss is refused an offer by the rule of one revive a battle
    // and not by an empty stock.
    dataBase::m_this->GainExtraLifeNum(2);
    Revive* revive = Revive::instance.get();
    // Starts above zero so that the reset shows. The loss clears the count at once, even while the
    // revive is still on offer.
    LastDataManager::winCount = 4;
    bm->lose();
    EXPECT_TRUE(revive->bCount) << "the offer counts down";
    EXPECT_FALSE(results->gameObject()->activeSelf());
    EXPECT_EQ(LastDataManager::winCount, 0);
    // Plays the accepted offer by hand: mark it taken, stop the countdown, resume. With bCount
    // false here, a true value after the next loss could only come from a new offer.
    revive->SetReviveState(true);  // taken
    revive->bCount = false;
    bm->ResumeAfterRevive();
    bm->lose();
    EXPECT_FALSE(revive->bCount) << "one revive a battle";
    EXPECT_TRUE(results->gameObject()->activeSelf());
}

TEST_F(BattleM, ARefillDroppedAtDeathComesBackAfterTheRevive) {
    battleM* bm = startBattle(3, 6);
    kill(firstAlive(bm));
    EXPECT_EQ(bm->pendingRefills(), 1);
    // Half of the refill delay, so the refill is still pending when the player dies and falls due
    // during the death.
    seconds(1.0f);
    bm->lose();
    seconds(3.0f);
    EXPECT_EQ(bm->createdCount, 3) << "the pending refill is dropped";
    EXPECT_EQ(bm->droppedRefills, 1);
    // A kill while dead schedules a refill that is dropped too.
    kill(firstAlive(bm));
    seconds(2.5f);
    EXPECT_EQ(bm->createdCount, 3);
    EXPECT_EQ(bm->droppedRefills, 2);
    bm->ResumeAfterRevive();
    EXPECT_FALSE(LastDataManager::bPlayerDie);
    seconds(2.5f);
    // The resumption brings back both dropped refills: 3 + 2 = 5 created, and the one survivor
    // plus two makes three alive.
    EXPECT_EQ(bm->createdCount, 5);
    EXPECT_EQ(alive(bm), 3);
    // Every enemy of the total can still be created and killed.
    while (!LastDataManager::bWin && bm->createdCount <= 6) {
        // Two of six are dead, so four more kills are needed; the first of them brings the sixth
        // and last enemy. If refills were lost, no enemy would be left, the loop would break, and
        // the win check below would fail.
        EnemyBase* e = firstAlive(bm);
        if (!e) break;
        kill(e);
        seconds(2.5f);
    }
    EXPECT_TRUE(LastDataManager::bWin);
    EXPECT_EQ(bm->createdCount, 6);
}

// A kill while the player is dead still counts but does not win. The resumption has to check the
// total itself, because no enemy is left whose death could trigger the win.
TEST_F(BattleM, ATotalReachedWhileDeadWinsAtTheRevive) {
    battleM* bm = startBattle(2, 2);
    kill(firstAlive(bm));
    bm->lose();
    kill(firstAlive(bm));
    EXPECT_EQ(bm->stats.killed, 2);
    EXPECT_FALSE(LastDataManager::bWin);
    bm->ResumeAfterRevive();
    EXPECT_TRUE(LastDataManager::bWin);
}

TEST_F(BattleM, EnemiesTakeTheLevelsHitPointsAndDamageAndTheFarthestFreeMarker) {
    battleM* bm = startBattle(2, 4);
    for (auto& r : bm->listEnemies) {
        ASSERT_TRUE(r);
        EXPECT_FLOAT_EQ(r->minAp, 2);
        EXPECT_FLOAT_EQ(r->maxAp, 3);
        EXPECT_FLOAT_EQ(r->gameObject()->getComponent<CharacterDamage>()->hitPoints, 100);
        EXPECT_GE(r->transform().position().z, 50.0f) << "never the three markers nearest the player";
    }
    kill(firstAlive(bm));
    seconds(2.1f);
    ASSERT_EQ(bm->createdCount, 3);
    // New enemies are appended to listEnemies, so the last entry is the refill.
    EnemyBase* refill = bm->listEnemies.back().get();
    ASSERT_NE(refill, nullptr);
    // Ten markers 20..110 along z: the farthest one no living enemy uses.
    float farthestFree = 0;
    // Works out the expected marker independently. The refill is left out, as its own marker would
    // otherwise count as used; the killed enemy is no longer in the list, so its marker is free
    // again. Distances rise, so the last free one found is the farthest.
    for (float z = 20; z <= 110; z += 10) {
        bool used = false;
        for (auto& r : bm->listEnemies)
            if (r && r.get() != refill && std::abs(r->transform().position().z - z) < 0.01f) used = true;
        if (!used) farthestFree = z;
    }
    EXPECT_FLOAT_EQ(refill->transform().position().z, farthestFree);
}

TEST_F(BattleM, ClearEnemyRemovesTheLivingAndTheDeadSkippingBodiesAlreadyGone) {
    battleM* bm = startBattle(3, 8);
    EnemyBase* a = firstAlive(bm);
    eng::SceneObject* aObj = a->gameObject();
    kill(a);
    ASSERT_EQ(bm->listDeadEnemy.size(), 1u);
    // Destroys the body while its entry is still in listDeadEnemy, so ClearEnemy() meets an entry
    // whose object has gone.
    aObj->destroy();
    frames(1);
    bm->ClearEnemy();
    frames(1);
    EXPECT_TRUE(bm->listEnemies.empty());
    EXPECT_TRUE(bm->listDeadEnemy.empty());
    EXPECT_EQ(eng::SceneObject::findWithTag("Enemy"), nullptr);
    int soldiers = 0;
    for (auto* e : eng::SceneObject::find("PoolBehaviour")->getComponentsInChildren<Enemy>(true))
        soldiers += e ? 1 : 0;
    EXPECT_EQ(soldiers, 0);
}

// Destroying the manager must take the living and the dead with it. The check looks under the pool
// object, which outlives the manager.
TEST_F(BattleM, EnemiesGoWithTheirBattle) {
    battleM* bm = startBattle(3, 8);
    kill(firstAlive(bm));
    bm->gameObject()->destroy();
    frames(1);
    EXPECT_TRUE(eng::SceneObject::find("PoolBehaviour")->getComponentsInChildren<Enemy>(true).empty());
}

// Battles whose level kind calls for zombies or bosses instead of soldiers. start() fills the
// pools with every template before it creates the manager, then runs one frame so that the first
// wave stands when it returns.
class BattleWaves : public EnemyKindsTest {
  protected:
    // A battle of the given level kind with every enemy template in the pools.
    battleM* start(int kind, int live) {
        addLevel(live, 20, 300, kind);
        LastDataManager::gameMode = GameMode::NORMAL;
        makeProfile();
        makePlayer();
        // Fourteen markers are enough for a first wave of ten beside the three nearest, which a
        // first wave leaves out.
        makeEditor({{0, 0.02f, 0}, {1, 0.02f, 0}}, enemyLine(14));
        PoolBehaviour* pools = makePools();
        pools->enemyZombie = {zombieTemplate(true), zombieTemplate(false)};
        pools->bossPrefab = bossTemplate();
        auto* zb = body("ZombieBoss");
        zb->addComponent<EnemyZombie>()->enemyType = EnemyType::ZOMBIEBOSS;
        auto* zbr = body("ZombieBossRanged");
        zbr->addComponent<EnemyZombieRanged>()->enemyType = EnemyType::ZOMBIEBOSSRANGE;
        pools->enemyZombieBoss = zb;
        pools->enemyZombieBossRanged = zbr;
        makeBornPoint();
        auto* bm = eng::SceneObject::create("battleM")->addComponent<battleM>();
        frames(1);
        return bm;
    }
};

TEST_F(BattleWaves, AZombieLevelCreatesZombiesSomeOfThemRanged) {
    battleM* bm = start(2, 10);
    ASSERT_EQ(bm->createdCount, 10);
    // The whole level (killed ones are refilled like soldiers): about three in ten throw.
    std::set<EnemyBase*> seen;
    int ranged = 0;
    // Ten zombies stand in the first round and each kill brings one more, so ten kills complete
    // the twenty. The eleventh round is needed to look at the last refill.
    for (int round = 0; round < 11; ++round) {
        for (auto& r : bm->listEnemies) {
            ASSERT_TRUE(r);
            // Survivors stay in the list from round to round; skipping those already seen counts
            // each zombie once.
            if (!seen.insert(r.get()).second) continue;
            EXPECT_EQ(r->enemyType, EnemyType::ZOMBIE);
            ASSERT_NE(dynamic_cast<EnemyZombie*>(r.get()), nullptr);
            // A ranged zombie has the same enemyType as the others, so only its class tells it
            // apart.
            ranged += dynamic_cast<EnemyZombieRanged*>(r.get()) ? 1 : 0;
            EXPECT_FALSE(static_cast<EnemyZombie*>(r.get())->bCanRevive);  // map 1: no revives
        }
        kill(firstAlive(bm));
        seconds(2.1f);
    }
    EXPECT_EQ(bm->createdCount, 20);
    // The kind is drawn at random: three in ten of twenty is about six, and the bounds of 1 to 14
    // leave room for chance.
    EXPECT_GT(ranged, 0);
    EXPECT_LT(ranged, 15);
}

TEST_F(BattleWaves, ABossLevelCreatesBossesAndRevivableZombieBosses) {
    battleM* bm = start(1, 10);
    ASSERT_EQ(bm->createdCount, 10);
    int bosses = 0;
    for (auto& r : bm->listEnemies) {
        ASSERT_TRUE(r);
        if (r->enemyType == EnemyType::BOSS) {
            ++bosses;
            // Bosses leave the loop body here, so the cast below is applied to zombie bosses
            // alone.
            continue;
        }
        EXPECT_TRUE(r->enemyType == EnemyType::ZOMBIEBOSS || r->enemyType == EnemyType::ZOMBIEBOSSRANGE);
        EXPECT_TRUE(static_cast<EnemyZombie*>(r.get())->bCanRevive);
    }
    // Each creation draws its kind, so a wave of ten should hold at least one boss and at least
    // one zombie boss.
    EXPECT_GT(bosses, 0);
    EXPECT_LT(bosses, 10);
    EXPECT_EQ(bm->createdByType[static_cast<size_t>(EnemyType::BOSS)], bosses);
}

TEST_F(BattleWaves, ZombieRevivesByMap) {
    // The draws sit on either side of each limit: 0.3 revives on map 3 but 0.31 does not on map 4,
    // and 0.5 revives on map 5 but 0.51 does not on map 6, so the limit itself still counts. On
    // maps 1 and 2 even 0 and 0.1 do not revive.
    const std::tuple<int, float, bool> cases[] = {{1, 0.0f, false}, {2, 0.1f, false}, {3, 0.3f, true},
                                                  {4, 0.31f, false}, {5, 0.5f, true}, {6, 0.51f, false}};
    for (auto [map, draw, revives] : cases)
        EXPECT_EQ(battleM::zombieRevives(map, draw), revives) << map << " " << draw;
}

TEST_F(BattleM, AMissingLevelRowFallsBackToTheFirstRowAndAnEmptyTableStartsNothing) {
    battleM* bm = startBattle(2, 4);
    (void)bm;
    // Checked before the level is changed, so that the same message further down can only come
    // from the second manager.
    EXPECT_FALSE(logged("no level row"));
    // Index 5 has no row in this table. The manager logs that and still starts a battle, from the
    // first row.
    dataBase::m_this->SetLastLevel(5);
    auto* bm2 = eng::SceneObject::create("battleM2")->addComponent<battleM>();
    frames(1);
    EXPECT_TRUE(logged("no level row for level index 5"));
    EXPECT_TRUE(bm2->hasMap);
    LevelData::levelDataInfos.clear();
    auto* bm3 = eng::SceneObject::create("battleM3")->addComponent<battleM>();
    frames(1);
    EXPECT_TRUE(logged("the level table is empty"));
    EXPECT_FALSE(bm3->hasMap);
}

TEST_F(BattleM, StartPlacesThePlayerAtAMarkerFacingItsWay) {
    addLevel(2, 4);
    LastDataManager::gameMode = GameMode::NORMAL;
    makeProfile();
    makePlayer({50, 0.02f, 50});
    auto* editor = makeEditor({{5, 0.02f, 5}}, enemyLine(6));
    // The marker is turned before the manager exists, since the manager reads it in its first
    // frame. The player's yaw must then follow the marker's 90 degrees.
    editor->findChild("BornPoint/Player/P0")->transform().setRotation(eng::Quaternion::euler(0, 90, 0));
    makePools();
    makeBornPoint();
    eng::SceneObject::create("battleM")->addComponent<battleM>();
    frames(1);
    eng::Vector3 p = rig.player->transform().position();
    EXPECT_NEAR(p.x, 5, 1e-3);
    EXPECT_NEAR(p.z, 5, 1e-3);
    EXPECT_NEAR(rig.mouseLook->yaw(), 90, 1e-2);
    // Once the battle has started, the whole marker tree is switched off.
    EXPECT_FALSE(editor->findChild("BornPoint")->activeSelf());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// BattleM is in reach here because all unnamed namespaces within the same enclosing namespace of
// one translation unit are the same namespace.
TEST_F(BattleM, TheDriverSeesTheBattleAndItsEnemies) {
    battleM* bm = startBattle(3, 8);
    // This is a snapshot by value, so the check after the kill has to ask for a new one.
    nlohmann::json j = battleStateJson();
    EXPECT_EQ(j["mode"], "NORMAL");
    EXPECT_EQ(j["level"]["enemyCountAll"], 8);
    EXPECT_EQ(j["surplusEnemyNum"], 5);
    EXPECT_EQ(j["everyLivingCount"], 3);
    ASSERT_EQ(j["enemies"].size(), 3u);
    EXPECT_EQ(j["enemies"][0]["typeName"], "WITH_AK");
    EXPECT_EQ(j["enemies"][0]["hitPoints"], 100.0);
    EXPECT_TRUE(j["enemies"][0]["spawn"].is_object());
    EXPECT_FLOAT_EQ(j["player"]["hitPoints"].get<float>(), 100.0f);
    EXPECT_FLOAT_EQ(j["timeScale"].get<float>(), 1.0f);
    // The developer kill by head: one kill, one head shot.
    EXPECT_TRUE(killEnemyForTests(0, true));
    EXPECT_EQ(bm->stats.killed, 1);
    EXPECT_EQ(bm->stats.headShots, 1);
    // Index 7 is beyond the two enemies left, so the call reports false and kills nobody.
    EXPECT_FALSE(killEnemyForTests(7, false));
    EXPECT_EQ(battleStateJson()["enemies"].size(), 2u);
}

}  // namespace
}  // namespace game::test

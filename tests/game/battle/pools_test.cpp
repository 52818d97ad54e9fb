// Object pools: reuse, caps, and the enemy facade's creation and removal.
#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

class Pools : public BattleTest {
  protected:
    // The pointer is borrowed from the facade that makePools() returns, so each test fetches it
    // once and keeps it.
    GameObjectPoolManager* manager() { return makePools()->poolManager.get(); }
};

TEST_F(Pools, EmptyPoolCopiesUnderItsParentAndReturnsAreReusedOnce) {
    GameObjectPoolManager* m = manager();
    eng::SceneObject* tpl = eng::SceneObject::createTemplate("Dot");
    auto* parent = eng::SceneObject::create("Parent");
    // Made empty: no copy exists until GetGameObject() asks for one. The transform given here
    // becomes the parent of the pool's own node, which is why the test below looks two levels up
    // from an object.
    GameObjectPool* pool = m->CreatGameObjectPool("Dots", tpl, &parent->transform());
    // A repeated name returns the existing pool, even though this call leaves the parent out.
    EXPECT_EQ(m->CreatGameObjectPool("Dots", tpl), pool) << "one pool per name";
    eng::SceneObject* a = m->GetGameObject("Dots", {1, 2, 3}, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent()->parent(), parent);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FLOAT_EQ(a->transform().position().y, 2);
    m->Remove("Dots", a, false);
    // Giving the same object back twice must leave one queue entry. With two, later requests could
    // hand one object to two users.
    m->Remove("Dots", a, false);
    EXPECT_EQ(m->GetPoolCount("Dots"), 1) << "queued once";
    EXPECT_FALSE(a->activeSelf());
    // The queued object is handed out before a new copy is made, and the false flag leaves it
    // inactive.
    EXPECT_EQ(m->GetGameObject("Dots", {0, 0, 0}, false), a);
    EXPECT_FALSE(a->activeSelf());
    // A name without a pool is tolerated by all three calls: the request gives null, the return is
    // ignored and the count is 0.
    EXPECT_EQ(m->GetGameObject("Nope", {}, true), nullptr);
    m->Remove("Nope", a, false);  // does nothing
    EXPECT_EQ(m->GetPoolCount("Nope"), 0);
}

TEST_F(Pools, LiveCountsWhatIsOutAndNotGivenBackOrDestroyed) {
    GameObjectPoolManager* m = manager();
    GameObjectPool* pool = m->CreatGameObjectPool("Dots", eng::SceneObject::createTemplate("Dot"));
    eng::SceneObject* a = m->GetGameObject("Dots", {}, true);
    eng::SceneObject* b = m->GetGameObject("Dots", {}, true);
    // The result is dropped on purpose: an object handed out inactive still counts as live, which
    // makes 3.
    m->GetGameObject("Dots", {}, false);
    EXPECT_EQ(pool->GetLiveCount(), 3);
    m->Remove("Dots", a, false);
    EXPECT_EQ(pool->GetLiveCount(), 2);
    EXPECT_EQ(pool->GetQueueCount(), 1);
    // This object is never returned, so the pool has to notice the destruction itself. Live falls
    // from 2 to 1 while the queue still holds one.
    b->destroy();  // gone without coming back
    EXPECT_EQ(pool->GetLiveCount(), 1);
    // Reuse moves an object from the queue to the live side: live goes from 1 to 2 and the queue
    // from 1 to 0.
    EXPECT_EQ(m->GetGameObject("Dots", {}, true), a);
    EXPECT_EQ(pool->GetLiveCount(), 2);
    EXPECT_EQ(pool->GetQueueCount(), 0);
}

TEST_F(Pools, AFullQueueDestroysTheSurplus) {
    GameObjectPoolManager* m = manager();
    m->CreatGameObjectPool("Dots", eng::SceneObject::createTemplate("Dot"));
    std::vector<eng::SceneObject*> made;
    // All twelve are taken before one is returned, so they are twelve different objects and the
    // queue starts empty.
    for (int i = 0; i < 12; ++i) made.push_back(m->GetGameObject("Dots", {}, true));
    for (int i = 0; i < 11; ++i) m->Remove("Dots", made[static_cast<size_t>(i)], false);
    EXPECT_EQ(m->GetPoolCount("Dots"), 11);
    // The queue already holds 11, so the twelfth return is destroyed instead of stored and the
    // count stays at 11.
    m->Remove("Dots", made[11], false);
    EXPECT_EQ(m->GetPoolCount("Dots"), 11);
    EXPECT_TRUE(made[11]->destroyPending());
}

TEST_F(Pools, EveryEnemyKindIsDestroyedOnRemovalAndSoldiersComeFreshFromTheirPool) {
    PoolBehaviour* pb = makePools();
    makeEditor({{0, 0, 0}}, enemyLine(4));
    BornPoint* bp = makeBornPoint();
    // Init() has to run before enemyBornInfo is indexed below.
    bp->Init();
    eng::SceneObject* a = pb->AddEnemy(bp->enemyBornInfo[0]);
    ASSERT_NE(a, nullptr);
    // Spawning marks the born info as used, and the soldier starts idle with its AI on and its
    // body removal off.
    EXPECT_TRUE(bp->enemyBornInfo[0]->bUse);
    EXPECT_EQ(a->getComponent<Enemy>()->state, EnemyState::IDLE);
    EXPECT_TRUE(a->getComponent<kit::AI>()->enabled());
    EXPECT_FALSE(a->getComponent<RemoveBody>()->enabled());
    pb->RemoveEnemy(a);
    EXPECT_TRUE(a->destroyPending());
    // Destruction is only pending until a frame runs. The count of 0 afterwards shows that the
    // soldier did not go back to its queue.
    frames(1);
    EXPECT_EQ(pb->poolManager->GetPoolCount(PoolBehaviour::enemyPoolName), 0);
    eng::SceneObject* b = pb->AddEnemy(bp->enemyBornInfo[1]);
    EXPECT_NE(b, nullptr);
    // A rocket soldier whose pool was never made, a boss, an object without enemy parts.
    for (EnemyType t : {EnemyType::WITH_ROCKET, EnemyType::BOSS, EnemyType::ZOMBIE}) {
        // Copied straight from the template, so the object did not come out of a pool. The three
        // passes differ only in enemyType.
        auto* o = eng::SceneObject::instantiate(soldierTemplate());
        o->getComponent<Enemy>()->enemyType = t;
        pb->RemoveEnemy(o);
        EXPECT_TRUE(o->destroyPending()) << enemyTypeName(t);
    }
    auto* plain = eng::SceneObject::create("Plain");
    pb->RemoveEnemy(plain);
    EXPECT_TRUE(plain->destroyPending());
}

TEST_F(Pools, SpawnedSoldiersGetTheirMarkersPatrolRoute) {
    PoolBehaviour* pb = makePools();
    // One marker at z 30 with two route points, so the soldier must appear at z 30 carrying two
    // patrol entries.
    makeEditor({{0, 0, 0}}, {{{0, 0, 30}, {{2, 0, 30}, {4, 0, 30}}}});
    BornPoint* bp = makeBornPoint();
    bp->Init();
    eng::SceneObject* a = pb->AddEnemy(bp->enemyBornInfo[0]);
    EXPECT_EQ(a->getComponent<Enemy>()->patrols.size(), 2u);
    EXPECT_FLOAT_EQ(a->transform().position().z, 30);
}

TEST_F(Pools, ZombieTemplateChoiceStaysInsideTheList) {
    struct Case {
        // Here count is the length of the template list, and lo and hi are the inclusive bounds of
        // the index.
        int range, count, lo, hi;
    };
    // Range 1 takes the first template and range 0 takes one of the others, so four templates give
    // 1 to 3. With a single template both give 0, and an empty list gives -1.
    for (const Case c :
         {Case{1, 4, 0, 0}, Case{0, 4, 1, 3}, Case{0, 1, 0, 0}, Case{1, 1, 0, 0}, Case{0, 0, -1, -1}}) {
        // Only the bounds are checked, over repeated calls, so the pick between 1 and 3 is free to
        // vary.
        for (int i = 0; i < 20; ++i) {
            int k = PoolBehaviour::zombieTemplateIndex(c.range, c.count);
            EXPECT_GE(k, c.lo);
            EXPECT_LE(k, c.hi);
        }
    }
    PoolBehaviour* pb = makePools();
    pb->enemyZombie = {eng::SceneObject::createTemplate("ZombieRanged")};
    auto info = std::make_shared<EnemyBornInfo>();
    eng::SceneObject* z = pb->AddEnemyZombie(info, 0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->parent(), pb->zombieRoot.get());
    EXPECT_EQ(pb->zombieRoot->name(), "Zombie");
    pb->enemyZombie.clear();
    // With no template left there is nothing to copy, and the caller must be ready for null.
    EXPECT_EQ(pb->AddEnemyZombie(info, 0), nullptr);
}

TEST_F(Pools, ASecondFacadeRemovesItselfAndTheFirstStays) {
    PoolBehaviour* first = makePools();
    EXPECT_EQ(first->gameObject()->name(), "PoolBehaviour");
    auto* o = eng::SceneObject::create("Other");
    o->addComponent<GameObjectPoolManager>();
    o->addComponent<PoolBehaviour>();
    EXPECT_TRUE(o->destroyPending());
    // Lets the second object really go. Its teardown must not clear or replace the shared
    // instance.
    frames(1);
    EXPECT_EQ(PoolBehaviour::instance.get(), first);
}

TEST_F(Pools, InterfacePiecesComeFromTheirPools) {
    PoolBehaviour* pb = makePools();
    pb->hpTextPrefab = eng::SceneObject::createTemplate("HPText");
    pb->pointRedPrefab = eng::SceneObject::createTemplate("PointRed");
    auto* canvas = eng::SceneObject::create("Canvas");
    eng::SceneObject* t = pb->AddHPText({0, 0}, nullptr);
    ASSERT_NE(t, nullptr);
    // The return moves the text under the canvas and also queues it, so the next AddHPText() gives
    // the same object back.
    pb->RemoveHPText(t, &canvas->transform());
    EXPECT_EQ(t->parent(), canvas);
    EXPECT_EQ(pb->poolManager->GetPoolCount(PoolBehaviour::hpTextPoolName), 1);
    EXPECT_EQ(pb->AddHPText({0, 0}, nullptr), t);
    eng::SceneObject* dot = pb->AddSmallmapPoint({10, 20, 30});
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->activeSelf());
}

}  // namespace
}  // namespace game::test

// The rocket soldier: stops and fires within 20, chases beyond, reloads an
// empty launcher, and each launch takes one rocket from the pool.
#include "game/enemies/animator_event_by_rocket.h"
#include "tests/game/enemies/enemy_kinds_fixture.h"

namespace game::test {
namespace {

// Builds the player and a soldier at the origin with a full launcher of two rockets. The launch
// point is looked up again on the spawned enemy, by name, rather than kept from the template.
class RocketSoldierTest : public EnemyKindsTest {
  protected:
    EnemyRocket* soldier(const eng::Vector3& playerAt) {
        makePlayer(playerAt);
        auto* t = body("EnemyRocket");
        auto* gun = t->addComponent<GunRocket>();
        gun->bulletTotal = gun->bulletCurrent = 2;
        t->addComponent<EnemyRocket>()->enemyType = EnemyType::WITH_ROCKET;
        eng::SceneObject::create("rocketPoint", t)->transform().setLocalPosition({0.3f, 1.5f, 0.8f});
        auto* e = spawn<EnemyRocket>(t, {0, 0, 0});
        e->rocketPoint = e->gameObject()->findChild("rocketPoint");
        return e;
    }
};

TEST_F(RocketSoldierTest, FiresWithinTwentyAndChasesBeyond) {
    struct Case {
        float distance;
        EnemyState expected;
    };
    // Both distances lie inside the finding range of 27, so the case at 20.5 tests the firing
    // limit and not a lost player. Starting from TRACE, 19.5 must change the state and 20.5 must
    // leave it.
    for (const Case c : {Case{19.5f, EnemyState::FIRE}, Case{20.5f, EnemyState::TRACE}}) {
        EnemyRocket* e = soldier({0, 0.02f, c.distance});
        EXPECT_FLOAT_EQ(e->toFindDis, 27);
        e->bAttack = true;
        e->state = EnemyState::TRACE;
        frames(2);
        EXPECT_EQ(e->state, c.expected) << c.distance;
        // Player and soldier go at once, so the next round builds its own pair with none left
        // over.
        e->gameObject()->destroyImmediate();
        rig.player->destroyImmediate();
    }
}

TEST_F(RocketSoldierTest, EachLaunchSpendsARocketAndAnEmptyLauncherReloads) {
    makeProjectilePools();
    EnemyRocket* e = soldier({0, 0.02f, 15});
    auto* events = e->gameObject()->findChild("Model")->addComponent<AnimatorEventByRocket>();
    frames(1);
    e->bAttack = true;
    e->state = EnemyState::FIRE;
    frames(1);
    // The launcher goes from 2 to 1 to 0, and the third call finds it empty. No frame runs in
    // between, so no rocket can return and be reused, and the root's children count the launches.
    events->ShootRocket();
    events->ShootRocket();
    events->ShootRocket();  // empty: nothing
    EXPECT_EQ(e->gun->GetBulletCurrent(), 0);
    auto* root = eng::SceneObject::find(PoolBehaviour::rocketPoolName);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->children().size(), 2u);
    // The empty launcher turns into RELOAD only in the soldier's own frame, while ReloadEnd
    // refills it and restores FIRE directly.
    frames(1);
    EXPECT_EQ(e->state, EnemyState::RELOAD);
    events->ReloadEnd();
    EXPECT_EQ(e->gun->GetBulletCurrent(), 2);
    EXPECT_EQ(e->state, EnemyState::FIRE);
}

}  // namespace
}  // namespace game::test

#include <cmath>
#include <functional>

#include "engine/physics/box_collider.h"
#include "game/battle/battle_m.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/location_damage.h"
#include "game/player/arm_xifu.h"
#include "game/player/automatic_fire.h"
#include "kit/kit_layers.h"
#include "kit/smooth_mouse_look.h"
#include "kit/target_dummy.h"
#include "player_fixture.h"
#include "tests/game/fake_climb_rules.h"

namespace player_test {

// The player at the origin facing +z, eye at 1.6; enemies stand on the floor
// with a body and a head box, the eye's height between them, held in a
// battle manager's list of the living (no level is entered).
class AimAssistTest : public PlayerTest {
  protected:
    game::battleM* battle = nullptr;

    void SetUp() override {
        PlayerTest::SetUp();
        game::LastDataManager::gameMode = game::GameMode::NONE;
        battle = eng::SceneObject::create("battleM")->addComponent<game::battleM>();
        frames(1);
    }

    // An enemy `distance` units away, `degrees` to the right of the view, standing `step` high.
    game::EnemyBase* enemyAt(float distance, float degrees, float step = 0) {
        const float a = degrees * eng::mathf::kDeg2Rad;
        return enemy({distance * std::sin(a), step, distance * std::cos(a)});
    }
    game::EnemyBase* enemy(const eng::Vector3& feet) {
        auto* o = eng::SceneObject::create("Enemy" + std::to_string(battle->listEnemies.size()));
        o->transform().setPosition(feet);
        auto* e = o->addComponent<game::EnemyBase>();
        part(o, "Hips", {0, 0.675f, 0}, {0.5f, 0.45f, 0.3f});     // 0.45 to 0.9
        part(o, "Body", {0, 1.2f, 0}, {0.5f, 0.6f, 0.3f});        // 0.9 to 1.5
        part(o, "HeadBox", {0, 1.76f, 0}, {0.25f, 0.25f, 0.25f});  // 1.635 to 1.885
        battle->listEnemies.emplace_back(e);
        return e;
    }

    // A hit box; between the body and the head is a gap at the eye's height (1.6).
    static void part(eng::SceneObject* enemy, const char* name, const eng::Vector3& at, const eng::Vector3& size) {
        auto* p = eng::SceneObject::create(name, enemy);
        p->setLayer(kit::layers::Enemy);
        p->transform().setLocalPosition(at);
        p->addComponent<eng::BoxCollider>(size);
        p->addComponent<game::LocationDamage>();
    }

    kit::SmoothMouseLook& look() { return *rig.mouseLook; }
    eng::Vector3 viewForward() { return look().transform().forward(); }
    game::armXifu& assist() { return *input->m_armXifu; }
};

struct ThresholdCase {
    float distance, degrees;
    bool turns;
};

class AimAssistThresholdTest : public AimAssistTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(AimAssistThresholdTest, TurnsOnlyInsideTheDistancesCone) {
    const ThresholdCase c = GetParam();
    game::EnemyBase* e = enemyAt(c.distance, c.degrees);
    const float yaw0 = look().horizontalAngle;
    frames(1);
    EXPECT_EQ(assist().turned, c.turns);
    EXPECT_EQ(assist().target.get() == e, c.turns);
    if (c.turns)
        EXPECT_GT(look().horizontalAngle, yaw0) << "toward the enemy on the right";
    else
        EXPECT_FLOAT_EQ(look().horizontalAngle, yaw0);
}

INSTANTIATE_TEST_SUITE_P(Cones, AimAssistThresholdTest,
                         ::testing::Values(ThresholdCase{10, 12.0f, true}, ThresholdCase{10, 13.0f, false},
                                           ThresholdCase{20, 3.5f, true}, ThresholdCase{20, 3.7f, false},
                                           ThresholdCase{40, 3.5f, true}));

TEST_F(AimAssistTest, ThresholdGrowsWithDistanceAndIsCappedFrom18Units) {
    EXPECT_FLOAT_EQ(game::armXifu::threshold(0), 0.95f);
    EXPECT_FLOAT_EQ(game::armXifu::threshold(10), 0.975f);
    EXPECT_FLOAT_EQ(game::armXifu::threshold(17.9f), 0.99475f);
    EXPECT_FLOAT_EQ(game::armXifu::threshold(18), 0.998f);
    EXPECT_FLOAT_EQ(game::armXifu::threshold(500), 0.998f);
}

TEST_F(AimAssistTest, StepsAtMostPointZeroOneUntilTheCrosshairRestsOnTheBody) {
    enemyAt(10, 12);
    int turning = 0;
    for (int i = 0; i < 120; ++i) {
        const eng::Vector3 before = viewForward();
        frames(1);
        const eng::Vector3 after = viewForward();
        ASSERT_LE((after - before).magnitude(), game::armXifu::kStep + 1e-4f) << "frame " << i;
        if (assist().turned) ++turning;
    }
    // About 12 degrees (0.21 of the unit vector) takes a score of frames, then it rests.
    EXPECT_GE(turning, 12);
    EXPECT_LT(turning, 60);
    EXPECT_FALSE(assist().turned);
    EXPECT_FALSE(assist().IsDamagePart()) << "the centre ray is on the hit box";

    // The aim point is below the eye: the view pitched down and the look kept it
    // (the kit's next frame did not undo it); the body turned only about y.
    EXPECT_LT(viewForward().y, -0.01f);
    EXPECT_LT(look().verticalAngle, -0.5f);  // a negative vertical angle looks down
    EXPECT_NEAR(rig.player->transform().forward().y, 0.0f, 1e-4f);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, look().yaw(), 1e-3f);
}

TEST_F(AimAssistTest, CrosshairAlreadyOnABodyPartDoesNotTurn) {
    enemyAt(10, 1, 0.3f);  // 0.17 off centre on a 0.5 wide box; on a step, the eye's height is on its body
    const eng::Vector3 before = viewForward();
    frames(5);
    EXPECT_TRUE(assist().bSwith) << "inside the cone";
    EXPECT_FALSE(assist().turned);
    EXPECT_EQ((viewForward() - before).magnitude(), 0.0f);
}

TEST_F(AimAssistTest, PicksTheEnemyNearestTheFacingAndSkipsOneAtTheEye) {
    enemy(rig.player->transform().position());  // no direction: passed over
    enemyAt(10, -20);
    game::EnemyBase* near = enemyAt(10, 10);
    frames(1);
    EXPECT_EQ(assist().target.get(), near);
    EXPECT_TRUE(assist().turned);
    frames(30);
    const eng::Vector3 f = viewForward();
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
    EXPECT_TRUE(std::isfinite(look().horizontalAngle) && std::isfinite(look().verticalAngle));
}

TEST_F(AimAssistTest, AnEnemyAtThePlayersPositionOrEyeLeavesTheViewAlone) {
    for (eng::SceneObject* at : {rig.player, rig.mainCamera}) {
        game::EnemyBase* e = enemy(at->transform().position());
        const eng::Vector3 before = viewForward();
        frames(1);
        EXPECT_FALSE(assist().turned) << at->name();
        const eng::Vector3 f = viewForward();
        ASSERT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z)) << at->name();
        EXPECT_EQ((f - before).magnitude(), 0.0f) << at->name();
        e->gameObject()->destroy();
        battle->listEnemies.clear();
        frames(1);
    }
}

// A wall on the eye's line to the enemy: the thin sweep that finds the hit
// box beside the line stops at it, unless the sweep starts inside it (a sweep
// passes over what it starts in), when it goes on to the enemy's boxes. The
// assist is asked directly, so the walker cannot push the player off a wall
// at the eye.
TEST_F(AimAssistTest, AWallOnTheLineToTheEnemyStopsTheSweepUnlessItStartsInIt) {
    enemyAt(10, 12);
    const struct {
        const char* what;
        float near, far;  // the wall's faces along z; none: no wall
        bool turns;
    } cases[] = {
        {"no wall", 0, 0, true},
        {"a wall half way", 5, 6, false},
        {"a thin wall within the sweep's radius of the eye", 0.05f, 0.1f, true},
    };
    for (const auto& c : cases) {
        eng::SceneObject* wall = nullptr;
        if (c.far > c.near) {
            wall = eng::SceneObject::create("Wall");
            wall->transform().setPosition({0, 1.5f, (c.near + c.far) / 2});
            wall->addComponent<eng::BoxCollider>(eng::Vector3{10, 3, c.far - c.near});
        }
        assist().update();
        EXPECT_TRUE(assist().bSwith) << c.what << ": in the cone";
        EXPECT_EQ(assist().turned, c.turns) << c.what;
        if (wall) wall->destroyImmediate();
    }
}

// Whether a hit box could be near a segment is told from the transforms: the
// segment against a ball about each box's object that holds its shape (at
// any rotation and scale), for the boxes in the world only.
TEST_F(AimAssistTest, HitBoxesNearASegmentAreToldFromTheirTransforms) {
    game::EnemyBase* e = enemy({0, 0, 10});  // boxes 0.45 to 1.885 high, 0.15 deep about z = 10
    const eng::Vector3 eye{0, 1.6f, 0}, ahead{0, 0, 1};
    auto near = [&](const eng::Vector3& dir, float length, float reach = 0.25f) {
        return game::LocationDamage::anyNear(eye, dir, length, reach);
    };
    EXPECT_TRUE(near(ahead, 20)) << "through the enemy";
    EXPECT_FALSE(near({1, 0, 0}, 20)) << "sideways";
    EXPECT_FALSE(near(ahead, 9)) << "stopping short of it";
    EXPECT_TRUE(near(ahead, 9.5f)) << "within the body box's ball";
    EXPECT_FALSE(near({0.6f, 0, 0.8f}, 20)) << "passing 6 m beside it";
    EXPECT_TRUE(near({0.6f, 0, 0.8f}, 20, 6.0f)) << "with 6 m of reach";

    eng::SceneObject* body = e->gameObject()->findChild("Body");
    body->getComponent<eng::BoxCollider>()->setSize({0.5f, 0.6f, 3});
    EXPECT_TRUE(near(ahead, 9)) << "the body box made deeper";
    body->getComponent<eng::BoxCollider>()->setSize({0.5f, 0.6f, 0.3f});
    e->transform().setLocalScale({1, 1, 4});
    EXPECT_TRUE(near(ahead, 9)) << "the enemy scaled";
    e->transform().setLocalScale({1, 1, 1});
    ASSERT_FALSE(near(ahead, 9));

    e->gameObject()->setActive(false);
    EXPECT_FALSE(near(ahead, 20)) << "out of the world";
    e->gameObject()->setActive(true);
    EXPECT_TRUE(near(ahead, 20));
    e->gameObject()->destroyImmediate();
    EXPECT_FALSE(near(ahead, 20)) << "destroyed";
}

TEST_F(AimAssistTest, AClimbRunsEnemiesAreAssistedToo) {
    game::EnemyBase* e = enemyAt(10, 12);
    battle->listEnemies.clear();  // the run's enemies are not the battle manager's
    game::test::FakeClimbRules::install()->living = {e->gameObject()};
    frames(1);
    EXPECT_EQ(assist().target.get(), e);
    EXPECT_TRUE(assist().turned);
}

TEST_F(AimAssistTest, SwitchedOffItNeverTurns) {
    enemyAt(10, 12);
    game::LastDataManager::bAimAssist = false;
    frames(10);
    EXPECT_FALSE(assist().turned);
    EXPECT_FLOAT_EQ(look().horizontalAngle, 0.0f);
}

// While paused, dead or choosing an addition neither aid acts: the view does
// not drift behind the panel and auto fire holds nothing.
struct RestCase {
    const char* name;
    std::function<void()> enter, leave;
};

class AimAidsRestTest : public AimAssistTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(AimAidsRestTest, NeitherTheAssistNorAutoFireActs) {
    const RestCase& c = GetParam();
    enemyAt(10, 12);  // in the assist's cone
    game::EnemyBase* ahead = enemyAt(6, 0, 0.3f);  // in the weapon's ray
    auto* dummy = ahead->gameObject()->findChild("Body")->addComponent<kit::TargetDummy>();
    dummy->maxHitPoints = dummy->hitPoints = 1e6f;
    game::LastDataManager::isAutoMaticFire = true;
    eng::SceneObject::create("AutoFire")->addComponent<game::AutoMaticFire>();
    weapon(rig.playerWeapons->currentWeapon)->semiAuto = false;
    frames(2);
    ASSERT_TRUE(input->fireHold) << "auto fire holds the trigger on the enemy ahead";
    ahead->gameObject()->setActive(false);  // only the assist's enemy is left
    frames(1);

    c.enter();
    const float yaw = look().horizontalAngle;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_FALSE(assist().turned) << c.name;
    }
    EXPECT_FLOAT_EQ(look().horizontalAngle, yaw) << c.name;

    ahead->gameObject()->setActive(true);
    frames(2);
    EXPECT_FALSE(input->fireHold) << c.name;
    EXPECT_FALSE(input->firePress) << c.name;
    c.leave();
    frames(2);
    EXPECT_TRUE(input->fireHold) << c.name << ": auto fire is back";
}

INSTANTIATE_TEST_SUITE_P(
    States, AimAidsRestTest,
    ::testing::Values(RestCase{"paused", [] { eng::Time::setTimeScale(0); }, [] { eng::Time::setTimeScale(1); }},
                      RestCase{"dead", [] { game::LastDataManager::bPlayerDie = true; },
                               [] { game::LastDataManager::bPlayerDie = false; }},
                      RestCase{"choosing", [] { game::test::FakeClimbRules::install(false)->choiceOpen = true; },
                               [] { game::test::FakeClimbRules::current()->choiceOpen = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace player_test

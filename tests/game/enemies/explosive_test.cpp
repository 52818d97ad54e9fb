// Explosive props and grenades: the delay, the falloff and line of sight, the
// player's share, chains, recycling through the kit's pool, the fuse, the
// clean-up without a sound, and what a blast leaves behind.
#include <set>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/explosive_object.h"
#include "game/enemies/grenade_object.h"
#include "kit/object_pool.h"
#include "tests/game/battle/battle_fixture.h"
#include "tests/game/fake_climb_rules.h"

namespace game::test {
namespace {

using eng::Vector3;

class Blast : public BattleTest {
  protected:
    // The pool is static and outlives a test, so it is emptied before the base class tears down
    // the rest.
    void TearDown() override {
        kit::ObjectPool::clear();
        BattleTest::TearDown();
    }
    // A 1 x 1 x 1 can whose collider's middle is at `centre`, awake; with a
    // sound it stays (hidden) for a second after its blast.
    ExplosiveObject* can(const Vector3& centre, float hp = 100, bool withSound = true) {
        auto* o = eng::SceneObject::create("Can");
        o->transform().setPosition(centre);
        o->addComponent<eng::BoxCollider>(Vector3{1, 1, 1});
        if (withSound) {
            auto* a = o->addComponent<eng::AudioSource>();
            a->playOnAwake = false;
            // 22050 samples at 22050 Hz make one second of silence, which is what keeps the can
            // around after its blast.
            a->clip = eng::AudioClip::fromSamples("boom", std::vector<float>(22050, 0.0f), 1, 22050);
        }
        auto* e = o->addComponent<ExplosiveObject>();
        e->hitPoints = hp;
        frames(1);
        return e;
    }
    // A bare enemy hit box with hit points to spare.
    CharacterDamage* hitBox(const Vector3& at) {
        auto* o = eng::SceneObject::create("Box");
        o->setLayer(kit::layers::Enemy);
        o->transform().setPosition(at);
        o->addComponent<eng::BoxCollider>(Vector3{0.4f, 0.4f, 0.4f});
        auto* cd = o->addComponent<CharacterDamage>();
        cd->hitPoints = cd->initialHitPoints = 1e5f;
        return cd;
    }
    // Holds just for boxes made by hitBox, which start at 1e5. Floats of that size are spaced
    // 1/128 apart, fine enough for blasts of around 100.
    float taken(CharacterDamage* cd) const { return 1e5f - cd->hitPoints; }
};

TEST_F(Blast, FalloffOverTheRadiusOnlyInSightAfterTheDelay) {
    makePlayer({0, 0.02f, -30});
    ExplosiveObject* e = can({0, 1, 0});
    // The first and third boxes are equally far from the can on opposite sides, so the wall alone
    // accounts for a difference between them.
    CharacterDamage* near = hitBox({3.5f, 1, 0});
    CharacterDamage* edge = hitBox({0, 1, 6.99f});
    CharacterDamage* hidden = hitBox({-3.5f, 1, 0});
    auto* wall = eng::SceneObject::create("Wall");
    wall->transform().setPosition({-2, 1, 0});
    wall->addComponent<eng::BoxCollider>(Vector3{0.3f, 3, 3});

    // The damage falls linearly from 200 at the centre to 0 at 7 units: 200 x (1 - 3.5 / 7) is
    // 100, and at 6.99 about 0.29 is left.
    EXPECT_FLOAT_EQ(e->damageAt(3.5f), 100);
    EXPECT_LT(e->damageAt(6.99f), 1);
    // 60 of the 100 hit points leave the can whole, and the next 50 use up the rest. The detonated
    // flag is set at once, while exploded() turns true with the blast after the delay.
    e->ApplyDamage(60);
    EXPECT_FALSE(e->detonated);
    e->ApplyDamage(50);
    EXPECT_TRUE(e->detonated);
    seconds(0.15f);
    EXPECT_FLOAT_EQ(taken(near), 0) << "nothing before the 0.2 s delay";
    seconds(0.1f);
    EXPECT_GE(taken(near), 90) << "100 within the +-10 % spread";
    EXPECT_LE(taken(near), 110);
    EXPECT_FLOAT_EQ(taken(edge), 0) << "below 1 at the rim";
    EXPECT_FLOAT_EQ(taken(hidden), 0) << "the wall shields it";
    EXPECT_TRUE(e->exploded());
    // More damage starts no second blast.
    float before = taken(near);
    e->ApplyDamage(100);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(taken(near), before);
}

TEST_F(Blast, ThePlayerTakesTwentyToTwentyNineAndAThirtiethOfTheAmount) {
    makePlayer({0, 0.02f, 0});
    // Thirty blasts of at most about 32.3 take less than 970, so the player survives the whole
    // loop with 1000 hit points.
    player()->maximumHitPoints = player()->hitPoints = 1000;
    auto* body = rig.player->getComponent<eng::Collider>();
    ASSERT_NE(body, nullptr);
    std::set<int> seen;
    for (int i = 0; i < 30; ++i) {
        // At 3.5 units the blast amounts to 100, of which a thirtieth is 3.33. Added to 20 to 29
        // this gives 23.33 to 32.33, and the cast below cuts it to 23 to 32.
        Vector3 c = body->bounds().center + Vector3{3.5f, 0, 0};  // each can goes after its blast
        ExplosiveObject* e = can(c, 100, false);
        float before = player()->hitPoints;
        e->ApplyDamage(1000);
        seconds(0.25f);
        int lost = static_cast<int>(before - player()->hitPoints);
        EXPECT_GE(lost, 23);
        EXPECT_LE(lost, 32);
        seen.insert(lost);
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(Blast, ASecondCanInSightGoesOffADelayLater) {
    makePlayer({0, 0.02f, -30});
    ExplosiveObject* a = can({0, 1, 0});
    // At 4 units the blast gives 200 x 3 / 7, about 85.7, so 50 hit points are used up even at the
    // low end of the spread. The third can is 12 units from the first and about 12.6 from the
    // second, both beyond the radius of 7.
    ExplosiveObject* b = can({4, 1, 0}, 50);
    ExplosiveObject* far = can({0, 1, 12});
    a->ApplyDamage(100);
    // The first can blasts at about 0.2 s and sets off the second, whose own delay ends at about
    // 0.4 s. The checks at 0.25 s and 0.45 s fall on either side of that.
    seconds(0.25f);
    EXPECT_TRUE(a->exploded());
    EXPECT_TRUE(b->detonated) << "about 85 damage at 4 units";
    EXPECT_FALSE(b->exploded());
    seconds(0.2f);
    EXPECT_TRUE(b->exploded());
    EXPECT_FALSE(far->detonated) << "out of reach of both";
}

TEST_F(Blast, AnUnpooledCanWithoutASoundGoesAtOnceAndOneWithASoundWaitsForIt) {
    makePlayer({0, 0.02f, -30});
    ExplosiveObject* silent = can({0, 1, 0}, 100, false);
    eng::Ref<eng::SceneObject> silentObj(silent->gameObject());
    silent->gameObject()->addComponent<eng::AudioSource>();  // a source without a clip
    // The cans stand 30 units apart so that neither can set off the other. This one gets its
    // two-second clip after it was made, so its aSource is assigned by hand.
    ExplosiveObject* loud = can({30, 1, 0}, 100, false);
    auto* src = loud->gameObject()->addComponent<eng::AudioSource>();
    src->playOnAwake = false;
    src->clip = eng::AudioClip::fromSamples("boom", std::vector<float>(22050 * 2, 0.1f), 1, 22050);
    loud->aSource = src;
    eng::Ref<eng::SceneObject> loudObj(loud->gameObject());
    silent->ApplyDamage(100);
    loud->ApplyDamage(100);
    seconds(0.7f);
    EXPECT_FALSE(silentObj) << "no clip: nothing to wait for";
    EXPECT_TRUE(loudObj) << "the two-second sound is still playing";
    EXPECT_TRUE(loud->audioPlayed);
    // This brings the total to 3 s, past the 0.2 s delay plus the longest playing time of 2.67 s.
    seconds(2.3f);  // the clip lasts up to 2.67 s at the lowest pitch
    EXPECT_FALSE(loudObj);
}

TEST_F(Blast, ARecycledGrenadeIsSolidAgainAndItsFuseFiresOnce) {
    makePlayer({0, 0.02f, -30});
    auto* tpl = eng::SceneObject::createTemplate("Grenade");
    tpl->addComponent<eng::SphereCollider>(0.1f);
    tpl->addComponent<eng::Rigidbody>()->setMass(0.4f);
    auto* ex = tpl->addComponent<ExplosiveObject>();
    ex->objectPoolIndex = 3;
    tpl->addComponent<GrenadeObject>()->fuseTimeAmt = 1.0f;
    CharacterDamage* box = hitBox({2, 0.3f, 0});

    eng::SceneObject* g = kit::ObjectPool::spawn(3, tpl, {0, 0.5f, 0}, eng::Quaternion::identity());
    ExplosiveObject* e = g->getComponent<ExplosiveObject>();
    // The checks at 0.9 s and 1.1 s bracket the one-second fuse. The further 0.3 s covers the 0.2
    // s blast delay and the return to the pool.
    seconds(0.9f);
    EXPECT_FALSE(e->detonated);
    seconds(0.2f);
    EXPECT_TRUE(e->detonated);
    seconds(0.3f);
    EXPECT_GT(taken(box), 0);
    float hitPoints = e->hitPoints;
    EXPECT_EQ(kit::ObjectPool::parked(3), 1) << "back in the pool once its (missing) sound is over";
    EXPECT_FALSE(g->activeSelf());
    EXPECT_FLOAT_EQ(hitPoints, 100) << "reset to its initial hit points";

    eng::SceneObject* again = kit::ObjectPool::spawn(3, tpl, {0, 2, 0}, eng::Quaternion::identity());
    // The checks that follow go on using e, which is valid for the second throw just because the
    // pool hands back the same object.
    ASSERT_EQ(again, g) << "the same copy";
    EXPECT_FALSE(e->detonated);
    EXPECT_TRUE(g->getComponent<eng::Collider>()->enabled());
    EXPECT_TRUE(g->getComponent<eng::Rigidbody>()->enabled());
    // A free fall of 0.8 s covers about 3.1 units at ordinary gravity, more than the starting
    // height of 2, so without its collider the grenade would be below the floor by now.
    seconds(0.8f);
    EXPECT_GT(g->transform().position().y, 0) << "rests on the floor, not through it";
    EXPECT_FALSE(e->detonated) << "a new fuse for the new throw";
    float before = taken(box);
    seconds(0.25f);
    ASSERT_TRUE(e->detonated);
    // The fuse deals the remaining hit points plus one: 101 against 100 leaves -1.
    EXPECT_FLOAT_EQ(e->hitPoints, -1) << "hit points + 1 of damage";
    seconds(0.1f);
    EXPECT_FLOAT_EQ(e->hitPoints, -1) << "the fuse is spent: no damage every frame";
    seconds(0.2f);
    EXPECT_GT(taken(box), before) << "the second throw blasts too";
    EXPECT_EQ(kit::ObjectPool::parked(3), 1);
}

TEST_F(Blast, AClimbRunsExtraGrenadeDamageCountsOnEveryThrow) {
    makePlayer({0, 0.02f, -30});
    FakeClimbRules* rules = FakeClimbRules::install();
    rules->additions.grenadeAddDamage = 50;
    auto* tpl = eng::SceneObject::createTemplate("Grenade");
    tpl->addComponent<eng::SphereCollider>(0.1f);
    tpl->addComponent<ExplosiveObject>()->objectPoolIndex = 2;
    tpl->addComponent<GrenadeObject>()->fuseTimeAmt = 0.5f;
    eng::SceneObject* g = kit::ObjectPool::spawn(2, tpl, {0, 0.5f, 0}, eng::Quaternion::identity());
    ExplosiveObject* e = g->getComponent<ExplosiveObject>();
    frames(1);
    EXPECT_FLOAT_EQ(e->explosionDamage, 250);
    EXPECT_FLOAT_EQ(e->damageAt(0), 250) << "at the centre";
    seconds(1.0f);
    ASSERT_EQ(kit::ObjectPool::parked(2), 1);
    // The bonus changes while the grenade is parked. The next spawn has to start from 200 again
    // and give 280; adding to the previous 250 would give 330. No frame runs in between, so the
    // value is set during the spawn itself.
    rules->additions.grenadeAddDamage = 80;
    kit::ObjectPool::spawn(2, tpl, {0, 0.5f, 0}, eng::Quaternion::identity());
    EXPECT_FLOAT_EQ(e->explosionDamage, 280) << "from the template's 200 again, not stacked";
}

TEST_F(Blast, WhatABlastLeavesByMode) {
    // Each upper bound belongs to its own range: up to 0.3 gives kind 0, up to 0.8 kind 3, up to
    // 0.9 kind 4, and anything above gives kind 5.
    const std::pair<float, int> climb[] = {{0.0f, 0}, {0.3f, 0}, {0.31f, 3}, {0.8f, 3},
                                           {0.81f, 4}, {0.9f, 4}, {0.91f, 5}, {1.0f, 5}};
    for (auto [draw, kind] : climb) EXPECT_EQ(ExplosiveObject::climbDropKind(draw), kind) << draw;

    auto* dm = eng::SceneObject::create("DropItemM");
    eng::SceneObject::create("root", dm);
    auto* m = dm->addComponent<dropItemM>();
    // One template for each kind from 0 to 5, named by its number so that the test can tell from a
    // pickup's name which template it came from.
    for (int k = 0; k < 6; ++k) {
        auto* p = eng::SceneObject::createTemplate("Pickup" + std::to_string(k));
        p->addComponent<eng::SphereCollider>(0.5f)->setTrigger(true);
        p->addComponent<eng::Rigidbody>();
        m->objs.emplace_back(p);
    }
    makePlayer({0, 0.02f, -30});
    LastDataManager::gameMode = GameMode::NORMAL;
    ExplosiveObject* crate = can({0, 0.5f, 0});
    crate->dropByIndex = 3;
    crate->DropByIndex();
    ASSERT_EQ(m->pickups().size(), 1u);
    // rfind with position 0 tests for a prefix, so whatever is appended to the copy's name does
    // not matter.
    EXPECT_EQ(m->pickups()[0]->name().rfind("Pickup3", 0), 0u);
    EXPECT_NEAR(m->pickups()[0]->transform().position().y, 1.1f, 1e-4f) << "0.6 above the prop";
    EXPECT_FALSE(m->pickups()[0]->getComponent<eng::Rigidbody>()->useGravity());
    crate->dropByIndex = -1;
    crate->DropByIndex();
    LastDataManager::gameMode = GameMode::NONE;
    crate->dropByIndex = 2;
    crate->DropByIndex();
    EXPECT_EQ(m->pickups().size(), 1u) << "none when negative, none outside both modes";
    LastDataManager::gameMode = GameMode::CLIMB;
    // dropByIndex is still 2 from the step before, a kind the climb draw cannot give, so the last
    // check shows that the draw replaced it.
    crate->DropByIndex();
    EXPECT_EQ(m->pickups().size(), 2u);
    EXPECT_TRUE(crate->dropByIndex == 0 || crate->dropByIndex >= 3) << "the drawn kind is kept";
}

}  // namespace
}  // namespace game::test

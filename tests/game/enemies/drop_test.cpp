// Pickups: the drop manager's checks, what each kind gives, one payment per
// pickup, the lifetime, and the supply run's health pickup.
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/drop_item_unit.h"
#include "game/enemies/supply_receiver.h"
#include "tests/game/battle/battle_fixture.h"
#include "tests/game/fake_climb_rules.h"

namespace game::test {
namespace {

using eng::Vector3;

// Counts GetSupple calls instead of healing, so a test can tell one delivery from two.
class Supplied : public eng::Component, public SupplyReceiver {
    VS_COMPONENT(Supplied)
  public:
    int taken = 0;
    void GetSupple() override { ++taken; }
};

class Drops : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        db = makeProfile();
        makePlayer({0, 0.02f, 0});
        dm = makeDropManager();
        frames(1);
    }
    // Gives null when Generate refuses the kind, so the tests that chain applyEffect onto the
    // result need a valid one. They use {20, 1, 0}, 20 units from the player's start, so that the
    // effect comes from the direct call and not from a touch.
    dropItemUnit* drop(int kind, const Vector3& at) {
        eng::SceneObject* o = dm->Generate(kind, at);
        return o ? o->getComponent<dropItemUnit>() : nullptr;
    }
    eng::Collider& playerBody() { return *rig.player->getComponent<eng::Collider>(); }
    dataBase* db = nullptr;
    dropItemM* dm = nullptr;
};

TEST_F(Drops, GoldHealthAndAmmunitionByKindAndMode) {
    LastDataManager::gameMode = GameMode::NORMAL;
    int gold = db->gold;
    // Both modes pay into the same profile: 100 in NORMAL, then 10 more in CLIMB, which makes the
    // second expectation gold + 110.
    drop(dropItemUnit::GOLD, {20, 1, 0})->applyEffect();
    EXPECT_EQ(db->gold, gold + 100);
    LastDataManager::gameMode = GameMode::CLIMB;
    drop(dropItemUnit::GOLD, {20, 1, 0})->applyEffect();
    EXPECT_EQ(db->gold, gold + 110);

    player()->maximumHitPoints = 100;
    // The amount is drawn anew for each pickup, hence the repeats. Going from 20 to between 50 and
    // 69 is a gain of 30 to 49, which stays clear of the maximum of 100.
    for (int i = 0; i < 20; ++i) {
        player()->hitPoints = 20;
        drop(dropItemUnit::HEALTH, {20, 1, 0})->applyEffect();
        EXPECT_GE(player()->hitPoints, 50);
        EXPECT_LE(player()->hitPoints, 69);
    }
    // Even the smallest gain of 30 would carry 90 past 100, so the cap shows whatever is drawn.
    player()->hitPoints = 90;
    drop(dropItemUnit::HEALTH, {20, 1, 0})->applyEffect();
    EXPECT_FLOAT_EQ(player()->hitPoints, 100) << "capped at the maximum";

    auto* o = eng::SceneObject::create("rifle", rig.weapons);
    auto* w = o->addComponent<kit::WeaponBehavior>();
    w->haveWeapon = true;
    w->maxAmmo = 180;
    w->ammo = 3;
    std::vector<eng::SceneObject*> slots(kit::PlayerWeapons::kSlotCount, nullptr);
    slots[24] = o;
    rig.playerWeapons->setWeaponOrder(slots);
    rig.playerWeapons->startSelectWeapon(24);
    seconds(1);
    ASSERT_EQ(rig.playerWeapons->currentWeapon, 24);
    drop(dropItemUnit::AMMO, {20, 1, 0})->applyEffect();
    EXPECT_EQ(w->ammo, 180);
}

TEST_F(Drops, BuffPickupsStartTheClimbRunsBuffs) {
    drop(dropItemUnit::HEADSHOT, {20, 1, 0})->applyEffect();  // no run: nothing to start
    FakeClimbRules* rules = FakeClimbRules::install();
    drop(dropItemUnit::HEADSHOT, {20, 1, 0})->applyEffect();
    drop(dropItemUnit::FURY, {20, 1, 0})->applyEffect();
    drop(dropItemUnit::FURY, {20, 1, 0})->applyEffect();
    // The first headshot pickup was applied before the rules were installed, so two pickups give
    // one buff.
    EXPECT_EQ(rules->headShotBuffs, 1);
    EXPECT_EQ(rules->furyBuffs, 2);
}

TEST_F(Drops, TheWeaponPickupLendsTheSlotOnceAndSelectsIt) {
    std::vector<int> selected;
    kit::PlayerWeapons::hooks().onSelectWeapon = [&](kit::PlayerWeapons&, int i) { selected.push_back(i); };
    ASSERT_EQ(db->tempWeapons[16], 0);
    drop(dropItemUnit::WEAPON, {20, 1, 0})->applyEffect();
    EXPECT_EQ(db->tempWeapons[16], 1);
    EXPECT_EQ(selected, std::vector<int>{16});
    // Slot 16 is made current by hand; the second pickup then adds no entry to the recorded
    // selections.
    rig.playerWeapons->currentWeapon = 16;
    drop(dropItemUnit::WEAPON, {20, 1, 0})->applyEffect();
    EXPECT_EQ(selected.size(), 1u) << "already in hand: nothing to select";
}

TEST_F(Drops, APickupTouchedTwicePaysOnceAndGoes) {
    LastDataManager::gameMode = GameMode::NORMAL;
    int gold = db->gold;
    dropItemUnit* u = drop(dropItemUnit::GOLD, {20, 1, 0});
    // The Ref turns false once the object is destroyed, while the raw pointer u must not be read
    // after that. Both touches arrive before the next frame, with the object still there, so the
    // pickup itself has to refuse the second payment.
    eng::Ref<eng::SceneObject> obj(u->gameObject());
    u->onTriggerEnter(playerBody());
    u->onTriggerEnter(playerBody());
    EXPECT_EQ(db->gold, gold + 100);
    EXPECT_TRUE(u->taken());
    frames(1);
    EXPECT_FALSE(obj);
    // Walking into one: the physics delivers the touch.
    dropItemUnit* v = drop(dropItemUnit::GOLD, rig.player->transform().position() + Vector3{0, 0.8f, 0});
    eng::Ref<eng::SceneObject> vo(v->gameObject());
    frames(3);
    EXPECT_EQ(db->gold, gold + 200);
    EXPECT_FALSE(vo);
}

TEST_F(Drops, APickupSpinsAndLastsThirtySeconds) {
    dropItemUnit* u = drop(dropItemUnit::AMMO, {20, 1, 0});
    eng::Ref<eng::SceneObject> obj(u->gameObject());
    seconds(1.0f);
    EXPECT_NEAR(obj->transform().eulerAngles().y, 60, 2);
    EXPECT_NEAR(u->timeLeft(), 29, 0.05f);
    // The waits add up to 29.9 s, when the pickup is still there, and then to 30.1 s, when it is
    // gone.
    seconds(28.9f);
    EXPECT_TRUE(obj);
    seconds(0.2f);
    EXPECT_FALSE(obj);
}

TEST_F(Drops, TheHealthPickupHealsASupplyRunOnlyAndOrdinaryEnemiesPassIt) {
    // The collider sits on the child "Body" and the receiver on the root, so a pickup that is
    // handed the collider has to look further up the hierarchy to find the receiver.
    auto makeNpc = [](bool supplied) {
        auto* npc = eng::SceneObject::create("Boss");
        npc->setLayer(kit::layers::NPCs);
        auto* body = eng::SceneObject::create("Body", npc);
        body->setLayer(kit::layers::NPCs);
        auto* c = body->addComponent<eng::SphereCollider>(0.5f);
        Supplied* s = supplied ? npc->addComponent<Supplied>() : nullptr;
        return std::pair{c, s};
    };
    auto [plain, none] = makeNpc(false);
    auto [boss, skill] = makeNpc(true);
    dropItemUnit* health = drop(dropItemUnit::HEALTH, {20, 1, 0});
    dropItemUnit* gold = drop(dropItemUnit::GOLD, {25, 1, 0});
    health->onTriggerEnter(*plain);
    EXPECT_FALSE(health->taken()) << "an enemy without the supply skill leaves it";
    // This is the boss whose touch takes the health pickup below, so the refusal here depends on
    // the pickup's kind.
    gold->onTriggerEnter(*boss);
    EXPECT_FALSE(gold->taken()) << "only health pickups feed the supply run";
    health->onTriggerEnter(*boss);
    health->onTriggerEnter(*boss);
    EXPECT_TRUE(health->taken());
    EXPECT_EQ(skill->taken, 1);
}

TEST_F(Drops, KilledSoldiersLeaveRealPickups) {
    makePools();
    LastDataManager::gameMode = GameMode::NORMAL;
    int made = 0;
    for (int i = 0; i < 10; ++i) {
        // The soldiers stand 3 units apart in x but share z 20, so one z check fits every pickup.
        // The count is cumulative, and the bound of 7 leaves room for three deaths without loot.
        Enemy* e = spawnSoldier({float(i) * 3, 0, 20});
        kill(e);
        frames(1);
        size_t n = dm->pickups().size();
        made = static_cast<int>(n);
    }
    EXPECT_GE(made, 7) << "nine in ten deaths leave something";
    for (eng::SceneObject* p : dm->pickups()) {
        EXPECT_NEAR(p->transform().position().z, 20, 1e-3f);
        EXPECT_LE(p->getComponent<dropItemUnit>()->type, 2) << "gold, weapon or ammunition";
    }
}

TEST_F(Drops, BadKindsAndBodilessTemplatesAreLoggedNotFatal) {
    EXPECT_EQ(dm->Generate(6, {}), nullptr);
    EXPECT_EQ(dm->Generate(-1, {}), nullptr);
    EXPECT_TRUE(logged("no pickup template for kind 6"));
    auto* bare = eng::SceneObject::createTemplate("Bare");
    bare->addComponent<dropItemUnit>();
    dm->objs[0] = bare;
    EXPECT_NE(dm->Generate(0, {1, 2, 3}), nullptr);
    EXPECT_TRUE(logged("has no rigid body"));
    // An emptied template slot gives null just as a kind outside the range does, whereas the
    // template without a body above still produced a pickup.
    dm->objs[1].reset();
    EXPECT_EQ(dm->Generate(1, {}), nullptr);
}

}  // namespace
}  // namespace game::test

// The autopilot's errands besides the fight, on a small battlefield with a
// walkable floor: it sets off an explosive beside a group only while it stands
// clear of the blast, and walks over the pickups it needs (health when hurt,
// ammunition when low) and past the others.
#include <ostream>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_system.h"
#include "game/battle/battle_bot.h"
#include "game/battle/bot_choices.h"
#include "game/enemies/explosive_object.h"
#include "tests/engine/nav/nav_fixtures.h"
#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

using eng::Vector3;

class BotErrands : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        eng::NavBuildInput in;
        navtest::addFloor(in, -60, 60, -60, 120);
        eng::NavSystem::get().install(eng::NavMeshBuilder::build(in, eng::NavBuildSettings{}).mesh);
    }

    // A battle of soldiers standing where the test puts them, the player at
    // the origin facing them with a rifle in hand (hit points to spare unless
    // the test says otherwise), and the autopilot.
    void start(const std::vector<Vector3>& soldiers) {
        const int n = static_cast<int>(soldiers.size());
        dm = makeDropManager();  // the killed soldiers' loot
        bm = startBattle(n, n, n + 3);
        player()->maximumHitPoints = player()->hitPoints = 1000;
        auto* o = eng::SceneObject::create("rifle", rig.weapons);
        o->setLayer(kit::layers::Gun);
        rifle = o->addComponent<kit::WeaponBehavior>();
        rifle->haveWeapon = true;
        rifle->fireRate = 0.1f;
        rifle->bulletsPerClip = rifle->bulletsToReload = rifle->bulletsLeft = 30;
        rifle->ammo = rifle->maxAmmo = 120;
        rifle->shotSpread = rifle->spreadBloom = rifle->recoilAmount = rifle->recoilSide = 0;
        std::vector<eng::SceneObject*> slots(kit::PlayerWeapons::kSlotCount, nullptr);
        slots[16] = o;
        rig.playerWeapons->setWeaponOrder(slots);
        rig.playerWeapons->startSelectWeapon(16);
        seconds(1);
        ASSERT_EQ(rig.playerWeapons->currentWeapon, 16);
        int i = 0;
        for (auto& r : bm->listEnemies)
            if (r && i < n) r->transform().setPosition(soldiers[static_cast<size_t>(i++)]);
        ASSERT_EQ(i, n);
        bot = eng::SceneObject::create("Autopilot")->addComponent<BattleBot>();
    }

    // A can whose collider's middle is at `centre`; one round sets it off.
    ExplosiveObject* can(const Vector3& centre) {
        auto* o = eng::SceneObject::create("Can");
        o->transform().setPosition(centre);
        o->addComponent<eng::BoxCollider>(Vector3{1, 1, 1});
        auto* e = o->addComponent<ExplosiveObject>();
        e->hitPoints = 1;
        return e;
    }

    dropItemM* dm = nullptr;
    battleM* bm = nullptr;
    kit::WeaponBehavior* rifle = nullptr;
    BattleBot* bot = nullptr;
};

// Where the can and the soldiers stand, and whether the autopilot should set
// the can off.
struct BlastCase {
    const char* name;
    Vector3 can;
    std::vector<Vector3> soldiers;
    bool shoots;
};

void PrintTo(const BlastCase& c, std::ostream* os) {
    *os << c.name;
}

class BotBlasts : public BotErrands, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BotBlasts, ShootsACanBesideTwoEnemiesOnlyFromOutsideItsReach) {
    const BlastCase& c = GetParam();
    start(c.soldiers);
    eng::Ref<ExplosiveObject> x(can(c.can));  // a can without a sound goes after its blast
    seconds(3);
    EXPECT_GT(bot->triggerPulls, 0) << "it fought all along";
    if (c.shoots) {
        EXPECT_GT(bot->barrelShots, 0);
        EXPECT_TRUE(!x || x->detonated);
        EXPECT_EQ(alive(bm), 0) << "the blast took both";
    } else {
        EXPECT_EQ(bot->barrelShots, 0);
        ASSERT_TRUE(x);
        EXPECT_FALSE(x->detonated);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BotBlasts,
    ::testing::Values(BlastCase{"TwoBesideItPlayerClear", {0, 0.5f, 14}, {{-2, 0, 15}, {2, 0, 15}}, true},
                      BlastCase{
                          "TwoBesideItPlayerInside", {0, 0.5f, 6}, {{-2.5f, 0, 7}, {2.5f, 0, 7}}, false},
                      BlastCase{"OneBesideItOneAway", {0, 0.5f, 14}, {{2, 0, 15}, {12, 0, 28}}, false}),
    [](const ::testing::TestParamInfo<BlastCase>& i) { return std::string(i.param.name); });

// The player's state and what it should walk for: the health pickup lies to
// the left, the ammunition to the right; the only enemy is far out of sight.
struct PickupCase {
    const char* name;
    float hitPoints;  // of 100
    int reserve;      // of 120, a magazine of 30
    bool health, ammo;
};

void PrintTo(const PickupCase& c, std::ostream* os) {
    *os << c.name;
}

class BotPickups : public BotErrands, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(BotPickups, WalksOverThePickupsItNeedsAndPastTheOthers) {
    const PickupCase& c = GetParam();
    start({{0, 0, 100}});
    eng::Ref<eng::SceneObject> health(dm->Generate(dropItemUnit::HEALTH, {-6, 0.3f, 4}));
    eng::Ref<eng::SceneObject> ammo(dm->Generate(dropItemUnit::AMMO, {6, 0.3f, 4}));
    player()->maximumHitPoints = 100;
    player()->hitPoints = c.hitPoints;
    rifle->ammo = c.reserve;
    seconds(5);
    EXPECT_EQ(!health, c.health) << "the health pickup";
    EXPECT_EQ(!ammo, c.ammo) << "the ammunition";
    EXPECT_EQ(bot->pickupRuns > 0, c.health || c.ammo);
    if (c.health) {
        EXPECT_GE(player()->hitPoints, c.hitPoints + 30);
    }
    if (c.ammo) {
        EXPECT_EQ(rifle->ammo, 120);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BotPickups,
                         ::testing::Values(PickupCase{"HurtTakesHealth", 30, 120, true, false},
                                           PickupCase{"LowOnRoundsTakesAmmunition", 100, 10, false, true},
                                           PickupCase{"NeitherIgnoresBoth", 100, 120, false, false}),
                         [](const ::testing::TestParamInfo<PickupCase>& i) {
                             return std::string(i.param.name);
                         });

// The edges of the rules, without a scene.
TEST(BotChoices, TheEdgesOfTheBlastAndPickupRules) {
    const Vector3 can{0, 0.5f, 0};
    const std::vector<Vector3> two{{4.8f, 0, 0}, {0, 3, -4.8f}};  // inside 0.7 x 7 on the ground
    EXPECT_TRUE(bot::worthBlasting(can, 7, {0, 0, 8}, two)) << "a metre beyond the radius is clear";
    EXPECT_FALSE(bot::worthBlasting(can, 7, {0, 0, 7.9f}, two));
    const std::vector<Vector3> oneOut{{4.8f, 0, 0}, {5.0f, 0, 0}};
    EXPECT_FALSE(bot::worthBlasting(can, 7, {0, 0, 20}, oneOut))
        << "4.9 is where the blast stops hurting well";

    struct Row {
        bot::Supplies s;
        bool health, ammo;
    };
    const Row rows[] = {
        {{59, 100, true, 30, 30}, true, false},   // under 60 %; a magazine in reserve is enough
        {{61, 100, true, 29, 30}, false, true},   // above 60 % is not hurt; short of a magazine
        {{100, 100, false, 0, 0}, false, false},  // a knife needs no rounds
    };
    for (const Row& r : rows) {
        const bot::PickupNeeds n = bot::pickupNeeds(r.s, 0.6f);
        EXPECT_EQ(n.health, r.health) << r.s.hitPoints;
        EXPECT_EQ(n.ammo, r.ammo) << r.s.reserve;
        EXPECT_EQ(n.wants(dropItemUnit::HEALTH), r.health);
        EXPECT_EQ(n.wants(dropItemUnit::AMMO), r.ammo);
        EXPECT_FALSE(n.wants(dropItemUnit::GOLD));
    }
}

}  // namespace
}  // namespace game::test

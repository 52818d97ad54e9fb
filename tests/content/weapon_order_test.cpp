// The player's weapon order (content) and the kit's practice range driven
// through the automation commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content/setup/kit_setup.h"
#include "content/weapons/weapon_order.h"
#include "content/weapons/weapon_sounds.h"
#include "engine/core/driver_commands.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "kit/input_control.h"
#include "kit/kit_layers.h"
#include "kit/player_weapons.h"
#include "kit/target_dummy.h"
#include "kit/thrown_grenade.h"
#include "kit/weapon_behavior.h"

namespace {

using content::weapons::weaponOrder;
using content::weapons::WeaponDef;
using nlohmann::json;

// Pins the slot numbers, because weapons are fetched by index: moving an entry would hand out a
// different weapon without any error.
TEST(WeaponOrder, FortySlotsWithTheArsenalWhereTheProfileLooksForIt) {
    const auto& order = weaponOrder();
    ASSERT_EQ(order.size(), 40u);
    std::set<std::string> names;
    for (size_t i = 0; i < order.size(); ++i) {
        // The stored slot must equal the position, so that the list can be indexed by slot
        // directly. Unique names matter too, as weapons are also looked up by name.
        EXPECT_EQ(order[i].slot, static_cast<int>(i));
        EXPECT_TRUE(names.insert(order[i].name).second) << "duplicate name " << order[i].name;
    }
    const std::pair<int, const char*> arsenal[] = {
        {16, "newak47"}, {17, "newasg"},  {18, "newaug"}, {19, "newawp"},  {20, "newknife"},
        {21, "newm4a1"}, {22, "newm249"}, {23, "newp90"}, {24, "newp228"}, {25, "newscar"}};
    for (auto [slot, name] : arsenal) EXPECT_STREQ(order[static_cast<size_t>(slot)].name, name);
    // The press-to-aim weapons aim far and fire once per press; the knife is a blade; the start is a pistol.
    for (int slot : {19, 29}) {
        // A zoom field of view above 0 and below 20 is far narrower than the limit of 60 that the
        // guns in general have to keep.
        EXPECT_GT(order[static_cast<size_t>(slot)].zoomFOV, 0);
        EXPECT_LT(order[static_cast<size_t>(slot)].zoomFOV, 20);
        EXPECT_TRUE(order[static_cast<size_t>(slot)].semiAuto);
        // The HUD re-arms a press-to-aim shot after just over a second: the weapon is ready by then.
        EXPECT_LE(order[static_cast<size_t>(slot)].fireRate, 1.0f);
    }
    // A positive melee delay is what marks a weapon as a blade; the tuning test below branches on
    // the same field.
    EXPECT_GT(order[20].meleeDelay, 0);
    EXPECT_TRUE(order[24].semiAuto);
    EXPECT_EQ(order[content::weapons::kGrenadeSlot].model, content::weapons::Model::Grenade);
}

TEST(WeaponOrder, RewardRowsNameWeaponsOfTheOrder) {
    std::ifstream f(std::string(VS_TEST_ASSETS) + "/Reward.json");
    ASSERT_TRUE(f) << "Reward.json";
    // Malformed JSON throws here, which GoogleTest reports as a failure of this test.
    json rows = json::parse(f);
    int weapons = 0;
    for (auto& row : rows) {
        // A row without a name becomes an empty string and is still looked up, not skipped.
        std::string name = row.value("name", "");
        if (name == "gold") continue;
        EXPECT_NE(content::weapons::weaponDef(name), nullptr) << name;
        // Counted so that a file with nothing but gold rows, or no rows, does not pass unnoticed.
        ++weapons;
    }
    EXPECT_GT(weapons, 0);
}

TEST(WeaponOrder, NumbersAreTunedAndEveryGunSoundsItsOwn) {
    // Holds the start of every gunshot heard so far. A set refuses an equal vector, so a failed
    // insert means two guns share a sound.
    std::set<std::vector<float>> shots;
    for (const WeaponDef& w : weaponOrder()) {
        SCOPED_TRACE(w.name);
        EXPECT_GT(w.fireRate, 0.04f);
        EXPECT_LE(w.fireRate, 1.5f);
        // Grenades only have their firing interval checked: the damage, clip and sound rules below
        // are not applied to them.
        if (w.model == content::weapons::Model::Grenade) continue;
        EXPECT_GT(w.damage, 0);
        // A blade has to land its hit before the next swing may begin, so the delay stays below
        // the firing interval. The gun rules on clip, range and sound are then skipped.
        if (w.meleeDelay > 0) {
            EXPECT_LT(w.meleeDelay, w.fireRate);
            EXPECT_GE(w.meleeRange, 1.5f);
            continue;
        }
        EXPECT_GT(w.clip, 0);
        EXPECT_GE(w.maxAmmo, w.clip);
        EXPECT_GE(w.range, 25);
        EXPECT_LT(w.zoomFOV, 60);
        // Damage per second stays within one band, so no gun makes the others pointless.
        float dps = w.damage * static_cast<float>(w.pellets) / w.fireRate;
        // fireRate is the time between shots in seconds, so damage is divided by it. A rifle with
        // 20 damage, one pellet and 0.1 s gives 200; a shotgun with 10 damage, 8 pellets and 0.8 s
        // gives 100. Both lie within the band.
        EXPECT_GE(dps, 90);
        EXPECT_LE(dps, 600);
        auto b = content::weapons::gunshot(w.sound, 1000u + static_cast<unsigned>(w.slot));
        // The copy below takes exactly 2000 samples, so a shorter sound must stop the test here.
        ASSERT_GT(b.samples.size(), 2000u);
        std::vector<float> head(b.samples.begin(), b.samples.begin() + 2000);
        EXPECT_TRUE(shots.insert(head).second) << "sounds like another gun";
    }
}

// Loads the practice range into a real engine and drives it frame by frame. Log output below Error
// is silenced for the duration and restored afterwards, since the level is set globally and not on
// the engine.
class KitRange : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        content::installKit(engine);
        engine.scenes().loadSceneImmediate(content::kKitRangeScene);
        // A few frames let the freshly loaded objects start up before a test looks at them.
        frames(5);
    }
    void TearDown() override { eng::log::setStderrLevel(eng::LogLevel::Info); }
    // The fixed step makes waiting independent of the machine: 60 frames are one second of game
    // time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60.0f);
    }
    // Runs a command's handler directly, with no connection in between. Errors raised by the
    // handler pass through as exceptions, which the bad-request checks rely on; an unknown command
    // throws a different type, so it cannot be mistaken for one of them.
    json call(const json& req) {
        const auto* h = eng::DriverCommands::find(req.at("cmd").get<std::string>());
        if (!h) throw std::runtime_error("no command");
        return (*h)(req);
    }
    eng::Engine engine;
};

TEST_F(KitRange, TheWeaponOrderIsBuiltOnThePlayer) {
    auto* pw = kit::PlayerWeapons::m_this.get();
    ASSERT_TRUE(pw);
    ASSERT_EQ(pw->weaponOrder.size(), 40u);
    EXPECT_EQ(pw->weaponBehaviors.size(), 40u);
    for (int slot = 0; slot < 40; ++slot) {
        kit::WeaponBehavior* w = pw->behaviorAt(slot);
        ASSERT_TRUE(w) << slot;
        EXPECT_EQ(w->gameObject()->name(), weaponOrder()[static_cast<size_t>(slot)].name);
        EXPECT_EQ(w->gameObject()->layer(), kit::layers::Gun);
        EXPECT_TRUE(w->gameObject()->findChild("Model")) << slot;
        EXPECT_EQ(w->gameObject()->activeSelf(), slot == 24) << "only the starting pistol is out";
        EXPECT_TRUE(w->haveWeapon) << "the range hands out everything";
    }
    kit::WeaponBehavior* g = pw->behaviorAt(4);
    // Slot 4 is thrown instead of fired: its projectile is an object with both a grenade script
    // and a physics body. It is also left out of weapon cycling, unlike the rifle in slot 16 and
    // the knife in slot 20.
    ASSERT_TRUE(g->projectile);
    EXPECT_TRUE(g->projectile->getComponent<kit::ThrownGrenade>());
    EXPECT_TRUE(g->projectile->getComponent<eng::Rigidbody>());
    EXPECT_FALSE(g->cycleSelect);
    EXPECT_TRUE(pw->behaviorAt(16)->cycleSelect);
    EXPECT_TRUE(pw->behaviorAt(20)->cycleSelect);
}

TEST_F(KitRange, TheDriverMovesFiresReloadsAndReadsThePlayer) {
    json p = call({{"cmd", "player"}});
    ASSERT_TRUE(p["exists"].get<bool>());
    EXPECT_EQ(p["currentWeapon"], 24);
    EXPECT_EQ(p["weaponName"], "newp228");
    EXPECT_EQ(p["bulletsLeft"], 13);
    // Ten full clips of 13 in reserve, on top of the one that is loaded.
    EXPECT_EQ(p["ammo"], 130);
    EXPECT_FLOAT_EQ(p["hitPoints"].get<float>(), 100);
    json state = call({{"cmd", "state"}});
    EXPECT_TRUE(state.contains("player"));

    // Fire at the 10 m dummy: one press, one shot, one hit.
    kit::PlayerWeapons::m_this->behaviorAt(24)->shotSpread = 0;
    auto* dummy = eng::SceneObject::find("Range/Dummy10")->getComponent<kit::TargetDummy>();
    // Press and hold are set together, as a real button would do, and last two frames. The pistol
    // is semi-automatic, so the second frame of holding must not fire again and the clip goes from
    // 13 to 12.
    call({{"cmd", "input"}, {"set", {{"fireHold", true}, {"firePress", true}}}, {"frames", 2}});
    frames(10);
    p = call({{"cmd", "player"}});
    EXPECT_EQ(p["bulletsLeft"], 12);
    EXPECT_EQ(dummy->hits, 1);

    // Reload, then walk forward for half a second.
    call({{"cmd", "input"}, {"set", {{"reloadPress", true}}}, {"frames", 1}});
    // Two seconds, enough for the reload to finish. Only the missing round is taken from the
    // reserve: 130 - 1 = 129.
    frames(120);
    p = call({{"cmd", "player"}});
    EXPECT_EQ(p["bulletsLeft"], 13);
    EXPECT_EQ(p["ammo"], 129);
    float z0 = p["position"][2].get<float>();
    // The input lasts 30 frames, half a second, so 2.5 units of travel mean about 5 units per
    // second. The 60 frames that follow include the stop, and the tolerance covers speeding up and
    // slowing down.
    call({{"cmd", "input"}, {"set", {{"moveY", 1}}}, {"frames", 30}});
    frames(60);
    p = call({{"cmd", "player"}});
    EXPECT_NEAR(p["position"][2].get<float>() - z0, 2.5f, 0.2f);

    // Select the AK47, take some damage.
    p = call({{"cmd", "player"}, {"select", 16}, {"damage", 30}});
    // The damage already shows in this reply, 100 - 30 = 70, while the weapon is read only after
    // another second, when the switch has finished.
    EXPECT_FLOAT_EQ(p["hitPoints"].get<float>(), 70);
    frames(60);
    p = call({{"cmd", "player"}});
    EXPECT_EQ(p["weaponName"], "newak47");
    EXPECT_EQ(p["bulletsLeft"], 30);

    // Bad requests are errors, not crashes.
    EXPECT_THROW(call({{"cmd", "player"}, {"select", 77}}), eng::DriverError);
    // The remaining requests are each wrong in another way: text where a number belongs, an input
    // name that does not exist, and a negative frame count.
    EXPECT_THROW(call({{"cmd", "player"}, {"damage", "lots"}}), eng::DriverError);
    EXPECT_THROW(call({{"cmd", "input"}, {"set", {{"warp", true}}}}), eng::DriverError);
    EXPECT_THROW(call({{"cmd", "input"}, {"set", {{"moveY", 1}}}, {"frames", -3}}), eng::DriverError);
}

}  // namespace

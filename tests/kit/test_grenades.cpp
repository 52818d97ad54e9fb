// The offhand grenade throw, the grenade's blast, and the NPC registry.
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "kit/kit_layers.h"
#include "kit/npc_ai.h"
#include "kit_fixture.h"

using namespace kit_test;
using eng::Vector3;

namespace {

// Sets up a player with a pistol in slot 24, which is in hand at the start, and a grenade weapon
// in slot 4 that throws copies of a shared template. Tests either throw through the input or place
// a grenade by hand to control its blast.
class GrenadeTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // The rig has to exist before gun() is called, and both guns have to be in their slots
        // before arm() passes them on.
        makePlayer();
        prefab = eng::SceneObject::createTemplate("Grenade");
        prefab->setLayer(kit::layers::Grenade);
        prefab->addComponent<eng::SphereCollider>(0.08f);
        prefab->addComponent<eng::Rigidbody>()->setMass(0.4f);
        auto* g = prefab->addComponent<kit::ThrownGrenade>();
        g->fuseTime = 2.5f;
        pistol = gun(24, "newp228");
        // The clip size is zero and reloading is off. The ammo of 7 set below is a marker: a throw
        // must leave it unchanged.
        grenade = gun(4, "fraggrenade", 1.0f, 0, 0);
        grenade->doReload = false;
        grenade->cycleSelect = false;
        grenade->projectile = prefab;
        grenade->ammo = 7;
        arm(24);
    }
    std::vector<kit::ThrownGrenade*> thrown() {
        std::vector<kit::ThrownGrenade*> out;
        // The template bears the same name but is not found here, as the checks for an empty list
        // rely on. find() gives one object at most, so the list holds zero or one grenade.
        for (auto* o : {eng::SceneObject::find("Grenade")})
            if (o)
                if (auto* g = o->getComponent<kit::ThrownGrenade>()) out.push_back(g);
        return out;
    }
    // A live grenade placed by hand.
    kit::ThrownGrenade* placeGrenade(const Vector3& at, float damage, float radius) {
        auto* o = eng::SceneObject::instantiate(prefab, at, eng::Quaternion::identity());
        // Kinematic, so it stays at the given point instead of falling before the blast.
        o->getComponent<eng::Rigidbody>()->setKinematic(true);
        auto* g = o->getComponent<kit::ThrownGrenade>();
        g->explosionDamage = damage;
        g->radius = radius;
        // Far longer than the tests run, so only a call to Detonate() sets it off.
        g->fuseTime = 100;
        return g;
    }

    eng::SceneObject* prefab = nullptr;
    kit::WeaponBehavior* pistol = nullptr;
    kit::WeaponBehavior* grenade = nullptr;
};

// The button is held for 0.8 s, long enough for the grenade to replace the pistol and the pin to
// come out. The throw itself waits for the release. A second later the pistol is back, the states
// are clear and the hook has run once.
TEST_F(GrenadeTest, AThrowRaisesTheCompletionHookOnceAndLowersNothing) {
    int completed = 0;
    kit::PlayerWeapons::hooks().onGrenadeThrown = [&](kit::PlayerWeapons& pw) {
        ++completed;
        EXPECT_TRUE(pw.offhandThrowActive) << "called before the states are cleared";
    };
    auto& pw = *rig.playerWeapons;
    in().grenadeHold = true;
    seconds(0.3f);
    EXPECT_TRUE(pw.offhandThrowActive);
    EXPECT_EQ(pw.prevWepToGrenIndex, 24);
    seconds(0.5f);
    EXPECT_EQ(pw.currentWeapon, 4);
    EXPECT_TRUE(pw.pullGrenadeState) << "the pin is out while the button is held";
    EXPECT_TRUE(thrown().empty()) << "held: not thrown yet";
    in().grenadeHold = false;
    seconds(0.2f);
    EXPECT_EQ(thrown().size(), 1u);
    seconds(1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(pw.offhandThrowActive);
    EXPECT_FALSE(pw.pullGrenadeState);
    EXPECT_FALSE(pw.grenadeThrownState);
    EXPECT_EQ(pw.currentWeapon, 24) << "the pistol comes back";
    EXPECT_TRUE(pistol->gameObject()->activeSelf());
    EXPECT_FALSE(grenade->gameObject()->activeSelf());
    EXPECT_EQ(grenade->ammo, 7) << "the kit keeps no grenade stock of its own";

    // The grenade flew forward and blows up at the end of its fuse.
    auto list = thrown();
    // The grenade left the hand between 1.0 and 1.2 s ago, inside its fuse of 2.5 s, so it is
    // still in flight or on the ground. The two further seconds below take it past the fuse.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_GT(list[0]->transform().position().z, 2.0f);
    seconds(2.0f);
    EXPECT_TRUE(thrown().empty());
    EXPECT_EQ(completed, 1);
}

// The refusal has to hold through the press and the release, and for a while after, so that a
// refused throw is not merely delayed.
TEST_F(GrenadeTest, AThrowNeedsTheGameToAllowIt) {
    kit::PlayerWeapons::hooks().canThrowGrenade = [](kit::PlayerWeapons&) { return false; };
    in().grenadeHold = true;
    seconds(0.5f);
    in().grenadeHold = false;
    seconds(1.5f);
    EXPECT_FALSE(rig.playerWeapons->offhandThrowActive);
    EXPECT_TRUE(thrown().empty());
    EXPECT_EQ(rig.playerWeapons->currentWeapon, 24);
}

// The blast sits at (0, 1, 10) with radius 7, and damage falls in a line to zero at the rim. Close
// is 2 away and takes 200 * (1 - 2 / 7), about 142.9; Edge is 5 away and takes less. Hidden is 4
// away, within reach but behind the wall, and Outside is 8 away, beyond the radius.
TEST_F(GrenadeTest, BlastFallsOffWithDistanceAndWallsShield) {
    auto* close = dummy("Close", {2, 0, 10});
    auto* edge = dummy("Edge", {-5, 0, 10});
    auto* hidden = dummy("Hidden", {0, 0, 14});
    auto* outside = dummy("Outside", {8, 0, 10});
    box("Wall", {0, 1, 12.5f}, {3, 2, 0.3f});
    auto* g = placeGrenade({0, 1, 10}, 200, 7);
    frames(2);
    g->Detonate();
    frames(2);
    EXPECT_EQ(close->hits, 1);
    EXPECT_NEAR(close->lastDamage, 200 * (1 - 2.0f / 7), 1.0f);
    EXPECT_EQ(close->explosionHits, 1);
    EXPECT_EQ(edge->hits, 1);
    EXPECT_LT(edge->lastDamage, close->lastDamage);
    EXPECT_EQ(hidden->hits, 0) << "behind the wall";
    EXPECT_EQ(outside->hits, 0);
    EXPECT_EQ(eng::SceneObject::find("Grenade"), nullptr);
    EXPECT_EQ(rig.effects->played()[4], 1) << "one blast";
    EXPECT_EQ(rig.effects->played()[5], 1) << "and its smoke";
}

TEST_F(GrenadeTest, BlastHurtsThePlayerThroughTheGameRule) {
    // The rule gets the damage after falloff, below 200 at this distance. The loss is therefore
    // more than 20 and less than 20 + 200 / 30, about 26.7, which gives the two bounds below.
    kit::ThrownGrenade::hooks().playerDamage = [](kit::ThrownGrenade&, float d) { return 20 + d / 30; };
    auto* g = placeGrenade({0, 1, 3}, 200, 7);
    frames(2);
    g->Detonate();
    EXPECT_LT(rig.fpsPlayer->hitPoints, 100 - 20);
    EXPECT_GT(rig.fpsPlayer->hitPoints, 100 - 20 - 200.0f / 30);

    // The game's own blast replaces the kit's.
    int blasts = 0;
    // Returning true tells the grenade that the blast is dealt with, so the kit deals no damage.
    // The expression counts the call and is true each time.
    kit::ThrownGrenade::hooks().blast = [&](kit::ThrownGrenade&) { return ++blasts > 0; };
    float hp = rig.fpsPlayer->hitPoints;
    auto* g2 = placeGrenade({0, 1, 3}, 200, 7);
    frames(2);
    g2->Detonate();
    // A second call on the same grenade must do nothing, which is why blasts stays at 1.
    g2->Detonate();
    EXPECT_EQ(blasts, 1);
    EXPECT_FLOAT_EQ(rig.fpsPlayer->hitPoints, hp);
}

TEST_F(GrenadeTest, NpcsAreRegisteredWhileEnabledAndAlive) {
    auto* a = eng::SceneObject::create("NPC A");
    a->transform().setPosition({0, 0, 10});
    auto* aiA = a->addComponent<kit::AI>();
    auto* b = eng::SceneObject::create("NPC B");
    auto* aiB = b->addComponent<kit::AI>();
    frames(1);
    EXPECT_EQ(kit::AI::livingCount(), 2);
    // Deactivating takes the NPC off the list and activating puts it back. It is then removed by
    // hand, so destroying it afterwards must not lower the count a second time.
    b->setActive(false);
    EXPECT_EQ(kit::AI::living(), (std::vector<kit::AI*>{aiA}));
    b->setActive(true);
    aiB->unregister();
    EXPECT_EQ(kit::AI::livingCount(), 1);
    b->destroyImmediate();
    EXPECT_EQ(kit::AI::livingCount(), 1);

    // The player as a target; behind or in front.
    aiA->TargetPlayer();
    EXPECT_TRUE(aiA->targetsPlayer());
    EXPECT_TRUE(aiA->huntPlayer);
    // The expected eye height is a quarter of 1.8, or 0.45.
    EXPECT_NEAR(aiA->targetEyeHeight, 1.8f * 0.25f, 1e-4f);
    EXPECT_TRUE(aiA->playerIsBehind()) << "the NPC faces +z, the player is at its back";
    a->transform().setRotation(eng::Quaternion::euler(0, 180, 0));
    EXPECT_FALSE(aiA->playerIsBehind());
    EXPECT_TRUE(aiA->canSeeTarget());
    // Stands halfway between the NPC at z = 10 and the player near the origin, so it cuts a line
    // of sight that was clear a moment before.
    box("Wall", {0, 1, 5}, {4, 4, 0.3f});
    EXPECT_FALSE(aiA->canSeeTarget());
    rig.fpsPlayer->ApplyDamage(1000);
    // The NPC is given one frame to drop the dead player as its target.
    frames(1);
    EXPECT_FALSE(aiA->targetsPlayer()) << "a dead player is no target";
    a->destroyImmediate();
    EXPECT_EQ(kit::AI::livingCount(), 0);
}

}  // namespace

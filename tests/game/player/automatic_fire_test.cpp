/*
 * Checks the auto-fire component through the two fire flags it leaves in the input record. The
 * fixture stands a target ten units ahead at eye height and runs one frame. Each test then picks
 * the setting, and the weapon's semi-auto flag where it matters, and reads the flags after
 * stepping frames or calling the component directly.
 */
#include "engine/physics/box_collider.h"
#include "game/player/automatic_fire.h"
#include "kit/target_dummy.h"
#include "player_fixture.h"

namespace player_test {

class AutoFireTest : public PlayerTest {
  protected:
    game::AutoMaticFire* autoFire = nullptr;
    eng::SceneObject* target = nullptr;

    void SetUp() override {
        PlayerTest::SetUp();
        autoFire = eng::SceneObject::create("AutoFire")->addComponent<game::AutoMaticFire>();
        target = eng::SceneObject::create("Target");
        target->transform().setPosition({0, 1.6f, 10});
        // Centred at 1.6 and 2 high, the box spans 0.6 to 2.6, so a level ray from the eye meets
        // it well inside its edges.
        target->addComponent<eng::BoxCollider>(eng::Vector3{1, 2, 1});
        target->addComponent<kit::TargetDummy>()->resetDelay = 0.01f;
        frames(1);
    }

    // How many of the next n frames end with the fire flags held.
    int firingFrames(int n) {
        int firing = 0;
        for (int i = 0; i < n; ++i) {
            frames(1);
            if (input->fireHold && input->firePress) ++firing;
        }
        return firing;
    }
};

TEST_F(AutoFireTest, AutomaticWeaponFiresWhileTheRayHitsATarget) {
    game::LastDataManager::isAutoMaticFire = true;
    rig.playerWeapons->behaviorAt(rig.playerWeapons->currentWeapon)->semiAuto = false;
    EXPECT_EQ(firingFrames(30), 30);
    target->setActive(false);
    EXPECT_EQ(firingFrames(10), 0);
}

TEST_F(AutoFireTest, SemiAutomaticWeaponIsPulsedEveryWaitTime) {
    game::LastDataManager::isAutoMaticFire = true;
    rig.playerWeapons->behaviorAt(rig.playerWeapons->currentWeapon)->semiAuto = true;
    // 1.2 s at 60 frames a second: one pulse each 0.3 s.
    int pulses = firingFrames(72);
    // firingFrames counts frames, not presses, so these bounds also demand one-frame pulses: 1.2 /
    // 0.3 gives 4, and pulses two frames long would count as 6 or more.
    EXPECT_GE(pulses, 3);
    EXPECT_LE(pulses, 4);
}

TEST_F(AutoFireTest, SwitchedOffItNeverTouchesTheFireFlags) {
    game::LastDataManager::isAutoMaticFire = false;
    input->fireHold = true;
    // Called directly, so no other component gets a frame in which to rewrite the flag between
    // setting and checking it.
    autoFire->onFrame();
    EXPECT_TRUE(input->fireHold);
    input->fireHold = false;
    autoFire->onFrame();
    EXPECT_FALSE(input->fireHold);
}

}  // namespace player_test

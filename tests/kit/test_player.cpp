// The player's body: walking, hit points and death, the look, the input record.
#include "kit_fixture.h"

using namespace kit_test;
using eng::Vector3;

namespace {

// Each test here works on one shared rig: it writes the input record through in(), lets time run
// with seconds() or frames(), then reads the walker, the look and the weapons back. KitTest::SetUp
// has to run before makePlayer(), since the player is built into the world the base fixture
// prepares.
class PlayerTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        makePlayer();
    }
    // Horizontal speed over `s` seconds, measured after the walker got going.
    float measuredSpeed(float s = 1.0f) {
        // The run-up keeps the acceleration out of the average, so the movement input must already
        // be set when this is called.
        seconds(0.4f);
        Vector3 a = playerPos();
        seconds(s);
        Vector3 b = playerPos();
        // Height is left out, and the distance is the straight line between the two ends: 5 units
        // in 1 s gives 5, but a curved path would read too low.
        return Vector3{b.x - a.x, 0, b.z - a.z}.magnitude() / s;
    }
};

// moveX and moveY are the raw stick axes and expected is in units per second. Backwards is 5 *
// 0.65 = 3.25, and the sprint's 8.5 is 1.7 times the walk.
struct WalkCase {
    const char* what;
    float walkSpeed, moveX, moveY;
    bool sprint;
    float expected;
};

class WalkSpeeds : public PlayerTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkSpeeds, MovesAtTheAskedSpeedOnFlatGround) {
    const WalkCase& c = GetParam();
    seconds(0.2f);  // settle on the floor
    rig.walker->walkSpeed = c.walkSpeed;
    in().moveX = c.moveX;
    in().moveY = c.moveY;
    in().sprintHold = c.sprint;
    // The tolerance is tight enough to tell the cases apart: a diagonal that simply added both
    // axes would give 5 * 1.41 = 7.07 instead of 5.
    EXPECT_NEAR(measuredSpeed(), c.expected, 0.05f) << c.what;
    EXPECT_TRUE(rig.walker->grounded);
    EXPECT_NEAR(playerPos().y, 0.02f, 0.03f) << "stays on the floor";
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkSpeeds,
                         ::testing::Values(WalkCase{"walk", 5, 0, 1, false, 5},
                                           WalkCase{"knob past its radius", 7, 0, 1, false, 7},
                                           WalkCase{"strafe", 5, -1, 0, false, 5},
                                           WalkCase{"diagonal is not faster", 5, 1, 1, false, 5},
                                           WalkCase{"backwards", 5, 0, -1, false, 5 * 0.65f},
                                           WalkCase{"sprint", 5, 0, 1, true, 8.5f}));

TEST_F(PlayerTest, StopsAtWallsAndSlidesAlongThem) {
    // The wall is 0.5 thick around z = 4, so its near face is at 3.75. The two bounds below put
    // the stopped player between z = 3.30 and 3.36, that is 0.39 to 0.45 from the face.
    box("Wall", {0, 1.5f, 4}, {20, 3, 0.5f});
    seconds(0.2f);
    in().moveY = 1;
    seconds(2);
    EXPECT_LT(playerPos().z, 4 - 0.25f - 0.39f);
    EXPECT_GT(playerPos().z, 4 - 0.25f - 0.45f) << "stopped against the wall, not before it";
    EXPECT_LT(rig.walker->velocity.magnitude(), 0.1f);
    // Walking into it at an angle slides sideways.
    in().moveX = 1;
    // Forward stays held, so this is a diagonal push. At a walk of 5 its sideways share is about
    // 3.5 units per second; 2.5 leaves room for getting under way but fails if the wall holds the
    // player fast.
    float x0 = playerPos().x;
    seconds(1);
    EXPECT_GT(playerPos().x - x0, 2.5f);
    EXPECT_LT(playerPos().z, 4 - 0.25f - 0.39f);
}

TEST_F(PlayerTest, JumpsCrouchesAndCancelsSprint) {
    seconds(0.2f);
    in().jumpPress = true;
    float top = 0;
    // The peak falls between the start and the landing, so the height is sampled after every frame
    // rather than once at the end.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        top = std::max(top, playerPos().y);
    }
    in().jumpPress = false;
    EXPECT_GT(top, 0.8f);
    seconds(1);
    EXPECT_TRUE(rig.walker->grounded);

    in().sprintHold = true;
    in().moveY = 1;
    seconds(0.3f);
    EXPECT_TRUE(rig.walker->sprintActive);
    // The cancel takes effect inside the call: both the flag and the cleared inputY are read
    // before another frame runs.
    rig.fpsPlayer->seccess();
    EXPECT_TRUE(rig.walker->cancelSprint);
    EXPECT_EQ(rig.walker->inputY, 0);
    // sprintHold and moveY are still held through these frames, so nothing but the cancel can keep
    // the sprint off. It takes a frame with the button up to clear the flag.
    frames(2);
    EXPECT_FALSE(rig.walker->sprintActive) << "cancelled until the button is let go";
    in().sprintHold = false;
    frames(1);
    EXPECT_FALSE(rig.walker->cancelSprint);

    in().crouchHold = true;
    // moveY is still 1 from the sprint part, and crouching scales the walk to 5 * 0.55 = 2.75.
    EXPECT_NEAR(measuredSpeed(0.5f), 5 * 0.55f, 0.05f);
    EXPECT_TRUE(rig.walker->crouched);
    // The box's underside is at 1.6 - 0.2 = 1.4. It is added after the player has crouched and at
    // the z reached by then, and moveY is cleared next so that the player does not walk out from
    // under it.
    box("Low ceiling", {0, 1.6f, playerPos().z}, {4, 0.4f, 4});
    in().moveY = 0;
    in().crouchHold = false;
    frames(2);
    EXPECT_TRUE(rig.walker->crouched) << "no room to stand";
}

TEST_F(PlayerTest, DamageToZeroRaisesDieOnce) {
    int deaths = 0;
    std::vector<float> shown;
    // The hooks belong to the class, not to this player, and these lambdas refer to locals of the
    // test, so they must not be called after it returns.
    kit::FPSPlayer::hooks().onDie = [&](kit::FPSPlayer&) { ++deaths; };
    kit::FPSPlayer::hooks().onHitPointsChanged = [&](kit::FPSPlayer& p) { shown.push_back(p.hitPoints); };
    frames(1);
    auto& p = *rig.fpsPlayer;
    p.ApplyDamage(60);
    EXPECT_FLOAT_EQ(p.hitPoints, 40);
    EXPECT_EQ(deaths, 0);
    p.ApplyDamage(40);
    EXPECT_FLOAT_EQ(p.hitPoints, 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(p.dead);
    p.ApplyDamage(25);
    // Hits on a dead player are dropped before any event: the list checked below has just the
    // entries 40 and 0, from the two hits that counted.
    p.ApplyDamage(10000);
    EXPECT_EQ(deaths, 1) << "a dead player does not die again";
    EXPECT_FLOAT_EQ(p.hitPoints, 0);
    EXPECT_EQ(shown, (std::vector<float>{40, 0}));
    EXPECT_TRUE(rig.playerWeapons->deadDropped);

    // Healing a dead player does nothing; the revive's added hit points bring it back, capped.
    p.HealPlayer(50);
    EXPECT_FLOAT_EQ(p.hitPoints, 0);
    // The third argument adds hit points and, unlike the first, also works on the dead. 0 + 1000
    // is capped at the maximum of 100.
    p.HealPlayer(0, false, 1000, 0);
    EXPECT_FLOAT_EQ(p.hitPoints, 100);
    EXPECT_FALSE(p.dead);
    // The revive arms the death event again, so a second killing hit is counted.
    p.ApplyDamage(150);
    EXPECT_EQ(deaths, 2);
}

TEST_F(PlayerTest, AnyKillingHitLeavesZeroAndTheReviveBringsBackALivingPlayer) {
    frames(1);
    auto& p = *rig.fpsPlayer;
    // The hits run from exactly the full count, through a fraction above it, to a size at which
    // the 100 is lost in float rounding. The result must be a clean 0 each time, not a negative
    // rest.
    for (float hit : {100.0f, 100.5f, 5000.0f, 100000.0f, 1e30f}) {
        SCOPED_TRACE(hit);
        // Each round starts from a full, living player, so no hit depends on how the one before it
        // ended. In the first round this changes nothing.
        p.HealPlayer(0, false, 1000, 0);
        ASSERT_FALSE(p.dead);
        p.ApplyDamage(hit);
        EXPECT_TRUE(p.dead);
        EXPECT_FLOAT_EQ(p.hitPoints, 0);
        p.HealPlayer(0, false, 1000, 0);  // the revive
        EXPECT_FALSE(p.dead);
        EXPECT_FLOAT_EQ(p.hitPoints, p.maximumHitPoints);
    }
}

TEST_F(PlayerTest, HealingAddsCapsAndGrowsTheMaximum) {
    auto& p = *rig.fpsPlayer;
    p.hitPoints = 50;
    p.HealPlayer(30);
    EXPECT_FLOAT_EQ(p.hitPoints, 80);
    // 80 + 80 would be 160, so the sum is cut to the maximum of 100.
    p.HealPlayer(80);
    EXPECT_FLOAT_EQ(p.hitPoints, 100);
    p.hitPoints = 50;
    // The last two arguments add to the count and to the maximum: 50 + 10 = 60 and 100 + 10 = 110.
    p.HealPlayer(0, false, 10, 10);
    EXPECT_FLOAT_EQ(p.hitPoints, 60);
    EXPECT_FLOAT_EQ(p.maximumHitPoints, 110);
    p.HealPlayer(-40);
    EXPECT_FLOAT_EQ(p.hitPoints, 60) << "a negative heal is not damage";
    // A NaN that got into the count would stay there, because every later sum with it is NaN too
    // and comparisons with it are false.
    p.HealPlayer(std::nanf(""));
    EXPECT_FLOAT_EQ(p.hitPoints, 60);
}

TEST_F(PlayerTest, GameHooksShapeTheDamage) {
    // The hook runs before the damage is subtracted: 30 / 1.5 = 20, so 100 falls to 80. onDamaged
    // is then given the count from before the hit and the adjusted 20, not the 30 asked for.
    kit::FPSPlayer::hooks().adjustDamage = [](kit::FPSPlayer&, float d) { return d / 1.5f; };
    float before = -1, taken = -1;
    kit::FPSPlayer::hooks().onDamaged = [&](kit::FPSPlayer&, float hp, float d) {
        before = hp;
        taken = d;
    };
    auto& p = *rig.fpsPlayer;
    p.ApplyDamage(30);
    EXPECT_FLOAT_EQ(p.hitPoints, 80);
    EXPECT_FLOAT_EQ(before, 100);
    EXPECT_FLOAT_EQ(taken, 20);
    p.invulnerable = true;
    p.ApplyDamage(30);
    EXPECT_FLOAT_EQ(p.hitPoints, 80);
    // 0.5 hit points left: a hit only clamps the count to 0.
    p.invulnerable = false;
    // adjustDamage is still set, so the hit of 1 arrives as 0.67, more than the 0.5 left. The
    // count reaches 0 while dead stays false, so callers cannot take one for the other.
    p.hitPoints = 0.5f;
    p.ApplyDamage(1);
    EXPECT_FLOAT_EQ(p.hitPoints, 0);
    EXPECT_FALSE(p.dead);
}

TEST_F(PlayerTest, LookTurnsTheViewAndTheBodyFromWrittenAngles) {
    frames(1);
    // As the battle's spawn facing writes them: yaw 90, looking 10 degrees down.
    rig.mouseLook->horizontalAngle = 90 - rig.mouseLook->startEuler().y;
    // The horizontal angle counts from the yaw the look started with, which is why the start is
    // subtracted to face a world yaw of 90. A negative vertical angle looks down: forward.y
    // becomes about -sin(10) = -0.17.
    rig.mouseLook->verticalAngle = 0 - 10;
    frames(1);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 90, 0.01f);
    Vector3 f = rig.mainCamera->transform().forward();
    EXPECT_NEAR(f.x, std::cos(10 * eng::mathf::kDeg2Rad), 1e-3f);
    EXPECT_LT(f.y, -0.15f);

    // Look input turns by sensitivity degrees per unit, smoothed but whole.
    rig.mouseLook->horizontalAngle = 0;
    rig.mouseLook->verticalAngle = 0;
    in().lookX = 2;
    // The look input lasts a single frame, but smoothing spreads the turn over later ones. The
    // half second lets it finish, and the total must still be the full 2 * sensitivity.
    frames(1);
    in().lookX = 0;
    seconds(0.5f);
    EXPECT_NEAR(rig.mouseLook->horizontalAngle, 2 * rig.mouseLook->sensitivity, 0.05f);
    // Pitch stops at the clamp.
    in().lookY = 50;
    // Positive lookY lowers pitch(), so this push ends at the minimum and not at the maximum.
    seconds(0.5f);
    in().lookY = 0;
    EXPECT_NEAR(rig.mouseLook->pitch(), rig.mouseLook->minimumPitch, 0.01f);
}

TEST_F(PlayerTest, CameraGlidesBackToTheEyeAndTheWeaponViewFollows) {
    frames(1);
    // A battle starts with the camera 6 units above the player.
    rig.mainCamera->transform().setPosition(playerPos() + Vector3{0, 6, 0});
    // One frame later the camera must still be high, which tells a glide from a snap; the check
    // after 1.5 s shows that it arrives.
    frames(1);
    EXPECT_GT(rig.mainCamera->transform().position().y, 5.0f);
    seconds(1.5f);
    EXPECT_NEAR(rig.mainCamera->transform().position().y, playerPos().y + rig.walker->eyeHeight, 0.05f);
    rig.mouseLook->horizontalAngle = 40;
    rig.mouseLook->verticalAngle = 15;
    frames(1);
    EXPECT_LT(eng::Quaternion::angle(rig.weaponCamera->transform().rotation(),
                                     rig.mainCamera->transform().rotation()),
              0.01f);
    EXPECT_LT(
        Vector3::distance(rig.weaponCamera->transform().position(), rig.mainCamera->transform().position()),
        1e-4f);
    // Hiding the player hides the weapons with it.
    auto* pistol = gun(24, "newp228");
    arm(24);
    // The player object is switched off, not the gun, so the check asks activeInHierarchy, which
    // takes the parents into account.
    rig.player->setActive(false);
    EXPECT_FALSE(pistol->gameObject()->activeInHierarchy());
}

TEST_F(PlayerTest, SelectWeaponEndsWithTheNewWeaponInHand) {
    auto* pistol = gun(24, "newp228");
    auto* rifle = gun(21, "newm4a1");
    auto* ak = gun(16, "newak47");
    // This slot is filled but not carried, which is a different reason for refusal from the empty
    // slots tried below.
    gun(30, "notcarried")->haveWeapon = false;
    arm(24);
    EXPECT_EQ(rig.playerWeapons->current(), pistol);

    rig.playerWeapons->selectWeapon(21);
    // A switch takes time: two frames in it is still running, and the new weapon counts as in hand
    // once it is over.
    frames(2);
    EXPECT_TRUE(rig.playerWeapons->switching());
    seconds(1);
    EXPECT_FALSE(rig.playerWeapons->switching());
    EXPECT_EQ(rig.playerWeapons->currentWeapon, 21);
    EXPECT_TRUE(rifle->gameObject()->activeSelf());
    EXPECT_FALSE(pistol->gameObject()->activeSelf());
    EXPECT_EQ(rig.fpsPlayer->WeaponBehaviorComponent.get(), rifle);

    // A second selection during the first wins.
    rig.playerWeapons->selectWeapon(24);
    // Five frames leave the first switch unfinished. Afterwards one gun of the three may be
    // active, and switchLower must be back at 0 although the first switch was cut short.
    frames(5);
    rig.playerWeapons->selectWeapon(16);
    seconds(1);
    EXPECT_EQ(rig.playerWeapons->currentWeapon, 16);
    EXPECT_TRUE(ak->gameObject()->activeSelf());
    EXPECT_FALSE(rifle->gameObject()->activeSelf());
    EXPECT_FALSE(pistol->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ak->switchLower, 0);

    // Empty slots and weapons not carried are refused.
    logged.clear();
    // Each refusal writes one log line, hence the three expected, and leaves the current weapon
    // alone.
    rig.playerWeapons->selectWeapon(33);
    rig.playerWeapons->selectWeapon(30);
    rig.playerWeapons->selectWeapon(99);
    seconds(1);
    EXPECT_EQ(rig.playerWeapons->currentWeapon, 16);
    EXPECT_EQ(logged.size(), 3u);

    // The game's step runs before the routine.
    int asked = -1;
    kit::PlayerWeapons::hooks().onSelectWeapon = [&](kit::PlayerWeapons&, int i) { asked = i; };
    rig.playerWeapons->selectWeapon(24);
    // No frame runs between the call and this check, so the hook must be called from within
    // selectWeapon.
    EXPECT_EQ(asked, 24);
}

TEST_F(PlayerTest, DeathPutsTheWeaponAwayAndASelectionBringsItBack) {
    auto* pistol = gun(24, "newp228");
    arm(24);
    rig.fpsPlayer->ApplyDamage(500);
    // The gun is gone as soon as ApplyDamage returns, with no frame in between.
    EXPECT_FALSE(pistol->gameObject()->activeSelf());
    EXPECT_TRUE(rig.playerWeapons->deadDropped);
    rig.fpsPlayer->HealPlayer(0, false, 1000, 0);
    rig.playerWeapons->selectWeapon(24);
    seconds(1);
    EXPECT_TRUE(pistol->gameObject()->activeSelf());
    EXPECT_FALSE(rig.playerWeapons->deadDropped);
}

TEST_F(PlayerTest, GiveAllWeaponsFillsTheReserves) {
    // The last three arguments are fire rate, clip size and reserve. One gun starts uncarried with
    // no reserve, the other carried with 3, and both must end at their own maxAmmo.
    auto* a = gun(16, "a", 0.1f, 30, 0);
    a->maxAmmo = 180;
    a->haveWeapon = false;
    auto* b = gun(17, "b", 0.1f, 8, 3);
    b->maxAmmo = 64;
    arm(17);
    rig.playerWeapons->GiveAllWeaponsAndAmmo();
    EXPECT_TRUE(a->haveWeapon);
    EXPECT_EQ(a->ammo, 180);
    EXPECT_EQ(b->ammo, 64);
    EXPECT_EQ(rig.playerWeapons->weaponBehaviors.size(), 2u);
}

TEST_F(PlayerTest, TheDriverHoldsInputForItsFrames) {
    std::string error;
    // A script is checked as a whole before it is applied: moveY is valid here, but the unknown
    // field beside it must keep it from being written.
    EXPECT_FALSE(in().script({{"moveY", 1}, {"noSuchField", true}}, 5, &error));
    EXPECT_NE(error.find("noSuchField"), std::string::npos);
    EXPECT_FALSE(in().script({{"moveY", "fast"}}, 5, &error));
    EXPECT_EQ(in().moveY, 0) << "a refused script changes nothing";

    ASSERT_TRUE(in().script({{"moveY", 1}, {"sprintHold", true}}, 3, &error));
    // Three frames keep the values in place and the fourth clears them, so a count of n covers
    // exactly n frames.
    frames(3);
    EXPECT_EQ(in().moveY, 1);
    EXPECT_TRUE(in().sprintHold);
    frames(1);
    EXPECT_EQ(in().moveY, 0);
    EXPECT_FALSE(in().sprintHold);
    // A one-shot set stays until changed.
    ASSERT_TRUE(in().script({{"crouchHold", true}}, 0, &error));
    // A frame count of 0 means no end, not an end at once.
    frames(3);
    EXPECT_TRUE(in().crouchHold);
}

// A device reading that writes the fire flags every frame, like a desktop mouse.
class MouseReading : public kit::InputControl {
  public:
  protected:
    // It writes fireHold and leaves the other fields alone, so fireHold shows who wins against the
    // device and zoomHold shows what passes untouched.
    void readInput() override { fireHold = false; }
};

TEST(InputMerge, HudWishThenDeviceThenScriptThenAutoFire) {
    eng::Engine engine;
    auto* record = eng::SceneObject::create("Input")->addComponent<MouseReading>();
    engine.step(1.0f / 60);
    kit::InputIntent hud;
    // Fields of an intent are optional. One left unset says nothing about that input, while false
    // is a value that gets written.
    hud.fireHold = hud.zoomHold = true;

    // Held until the next frame; the device reading comes after it and wins where it writes.
    record->submit(kit::InputSource::Hud, hud);
    EXPECT_FALSE(record->zoomHold) << "not before the next frame";
    engine.step(1.0f / 60);
    EXPECT_TRUE(record->zoomHold);
    EXPECT_FALSE(record->fireHold) << "the device reading comes after the HUD";

    // The script comes after the device reading; auto fire writes where it runs.
    std::string error;
    // The script asks for two frames but one is used, so endScript() below has to stop it before
    // it can write fireHold again.
    ASSERT_TRUE(record->script({{"fireHold", true}}, 2, &error));
    engine.step(1.0f / 60);
    EXPECT_TRUE(record->fireHold);
    kit::InputIntent autoFire;
    autoFire.fireHold = false;
    // This is read back without a step: auto fire replaces the script's true at once.
    record->submit(kit::InputSource::AutoFire, autoFire);
    EXPECT_FALSE(record->fireHold);
    record->endScript();

    // A release holds from now: it also drops what the HUD still held for the next frame.
    hud = {};
    // Starting from an empty intent drops the earlier wish. zoomHold was last set to true, so
    // reading false after the step shows that this wish arrived.
    hud.firePress = true;
    hud.zoomHold = false;
    record->submit(kit::InputSource::Hud, hud);
    record->releaseFire();
    engine.step(1.0f / 60);
    EXPECT_FALSE(record->firePress) << "the held press was dropped by the release";
    EXPECT_FALSE(record->zoomHold) << "the rest of the wish still arrives";
}

TEST(InputMerge, AutopilotWishHoldsOneFrameAfterTheDeviceAndLetsGoWhenItStops) {
    eng::Engine engine;
    auto* record = eng::SceneObject::create("Input")->addComponent<MouseReading>();
    engine.step(1.0f / 60);
    kit::InputIntent wish;
    wish.fireHold = true;
    wish.moveY = 1;
    wish.zoomHold = true;

    // Unlike a HUD wish, this one is written when submitted and once more in the next frame,
    // because the device reading in between clears fireHold.
    record->submit(kit::InputSource::Autopilot, wish);
    EXPECT_TRUE(record->fireHold) << "written at once";
    engine.step(1.0f / 60);
    EXPECT_TRUE(record->fireHold) << "written again after the device reading";
    EXPECT_EQ(record->moveY, 1);

    // A renewed wish without a field lets that field go; the driver's script comes after it.
    wish.zoomHold.reset();
    // The field is let go during submit, before any step.
    record->submit(kit::InputSource::Autopilot, wish);
    EXPECT_FALSE(record->zoomHold);
    std::string error;
    ASSERT_TRUE(record->script({{"moveY", -1}}, 1, &error));
    engine.step(1.0f / 60);
    EXPECT_TRUE(record->fireHold);
    EXPECT_EQ(record->moveY, -1) << "the driver overrides the autopilot";

    // Not renewed: let go at the next frame.
    engine.step(1.0f / 60);
    // The script's one frame has also run out, so moveY goes to 0 and not back to the autopilot's
    // 1.
    EXPECT_FALSE(record->fireHold);
    EXPECT_EQ(record->moveY, 0);
    // Letting go happens once. If it were repeated each frame, it would wipe values written by
    // others, such as this 0.5.
    record->moveY = 0.5f;
    engine.step(1.0f / 60);
    EXPECT_EQ(record->moveY, 0.5f) << "a stopped autopilot writes nothing more";
}

}  // namespace

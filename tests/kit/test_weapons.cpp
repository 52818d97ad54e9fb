// Firing, reloading, hit-scan and aiming of the player's weapons.
#include <cmath>
#include <limits>

#include "engine/gfx/camera.h"
#include "kit/kit_layers.h"
#include "kit_fixture.h"

using namespace kit_test;
using eng::Vector3;

namespace {

// The weapon tests make a gun in a numbered slot, put it in hand with arm(), and drive it through
// the input record like a player would. Shots start at the main camera's view, so targets are
// placed along z in front of it.
class WeaponTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        makePlayer();
    }
};

// dt times frames is 1 s in each case, so the same number of shots is expected at each frame rate.
struct CadenceCase {
    float dt;
    int frames;  // one second of game time
};

class FireCadence : public WeaponTest, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(FireCadence, HeldFireShootsAtFireRateAndNotWhilePaused) {
    auto* w = gun(24, "rifle", 0.1f, 100, 0);
    arm(24);
    in().fireHold = true;
    // At 1/60 the shots fall on frames 1, 7, 13 and so on to 55, which makes 10. If rounding in
    // the summed frame times made a shot wait one frame more, the gap would be 7 frames and the
    // second would hold 9.
    frames(GetParam().frames, GetParam().dt);
    EXPECT_EQ(w->shotsFired, 10);
    EXPECT_EQ(w->bulletsLeft, 90);

    // Paused: neither the held button nor a fresh press fires.
    eng::Time::setTimeScale(0);
    // The frames still run while the time scale is 0. Letting go for three of them and pressing
    // again gives a fresh press, which must not get through either.
    frames(GetParam().frames, GetParam().dt);
    in().fireHold = false;
    frames(3, GetParam().dt);
    in().fireHold = true;
    frames(GetParam().frames, GetParam().dt);
    EXPECT_EQ(w->shotsFired, 10);
    // The time scale is global, so it is put back for whatever runs next.
    eng::Time::setTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, FireCadence,
                         ::testing::Values(CadenceCase{1.0f / 60, 60}, CadenceCase{1.0f / 30, 30},
                                           CadenceCase{1.0f / 50, 50}));

TEST_F(WeaponTest, SemiAutomaticFiresOncePerPress) {
    auto* w = gun(24, "pistol", 0.15f, 13, 0);
    w->semiAuto = true;
    arm(24);
    in().fireHold = in().firePress = true;
    seconds(1);
    EXPECT_EQ(w->shotsFired, 1) << "holding the button fires one shot";
    for (int i = 0; i < 3; ++i) {
        in().fireHold = in().firePress = false;
        // The button is up for 0.2 s, longer than the fire rate of 0.15 s, so each of the three
        // presses may fire: 1 + 3 = 4.
        seconds(0.2f);
        in().fireHold = in().firePress = true;
        seconds(0.1f);
    }
    EXPECT_EQ(w->shotsFired, 4);
    // A press sooner than fireRate after the last shot is not a shot.
    in().fireHold = in().firePress = false;
    // The last shot came at the start of a press of 0.1 s. With one frame up, the new press still
    // lies within 0.15 s of it.
    frames(1);
    in().fireHold = true;
    frames(1);
    EXPECT_EQ(w->shotsFired, 4);
}

// The expected move is the smallest of toReload, the room in the clip and the reserve. For 30, 30,
// 20, 100 that is min(30, 10, 100) = 10, giving 30 and 90; shell by shell it is min(1, 5, 10) = 1.
struct ReloadCase {
    int clip, toReload, left, ammo;
    int leftAfter, ammoAfter;
};

class ReloadMoves : public WeaponTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadMoves, OneReloadMovesWhatTheClipAndReserveAllow) {
    const ReloadCase& c = GetParam();
    auto* w = gun(24, "rifle", 0.1f, c.clip, c.ammo);
    w->bulletsToReload = c.toReload;
    // A new gun starts with a full clip, so the rounds left are set by hand.
    w->bulletsLeft = c.left;
    w->reloadTime = 1.0f;
    arm(24);
    in().reloadPress = true;
    frames(1);
    in().reloadPress = false;
    EXPECT_TRUE(w->reloading);
    seconds(0.9f);
    EXPECT_EQ(w->bulletsLeft, c.left) << "nothing moves before the reload time";
    // This goes just past the 1 s reload time but stays well short of 2 s, so the shell case has
    // finished one cycle and not two.
    seconds(0.2f);
    EXPECT_EQ(w->bulletsLeft, c.leftAfter);
    EXPECT_EQ(w->ammo, c.ammoAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReloadMoves,
    ::testing::Values(ReloadCase{30, 30, 0, 100, 30, 70},   // a full magazine from a large reserve
                      ReloadCase{30, 30, 0, 12, 12, 0},     // the reserve runs short
                      ReloadCase{30, 30, 20, 100, 30, 90},  // only the room left in the clip
                      ReloadCase{8, 1, 3, 10, 4, 9}));      // shell by shell: one per cycle

TEST_F(WeaponTest, ShellReloadContinuesUntilFullAndFireInterruptsIt) {
    auto* w = gun(24, "shotgun", 0.5f, 6, 20);
    w->bulletsToReload = 1;
    w->bulletsLeft = 2;
    w->reloadTime = 0.3f;
    arm(24);
    ASSERT_TRUE(w->Reload());
    // Shells arrive at 0.3 s and 0.6 s, the third would come at 0.9 s: 2 + 2 = 4.
    seconds(0.65f);
    EXPECT_EQ(w->bulletsLeft, 4);
    in().fireHold = true;
    // One frame both ends the reload and fires, so the clip goes from 4 to 3 without a wait.
    frames(1);
    EXPECT_FALSE(w->reloading) << "the trigger stops a shell reload";
    EXPECT_EQ(w->shotsFired, 1);
    EXPECT_EQ(w->bulletsLeft, 3);
    in().fireHold = false;
    ASSERT_TRUE(w->Reload());
    // Three more shells need 0.9 s. The rest of the 2 s shows that the reload stops at a full clip
    // instead of draining the reserve, which ends at 15.
    seconds(2);
    EXPECT_EQ(w->bulletsLeft, 6);
    EXPECT_EQ(w->ammo, 20 - 2 - 3);
}

TEST_F(WeaponTest, EmptyClipReloadsFromTheReserveOrStaysSilent) {
    auto* dry = gun(24, "dry", 0.1f, 30, 0);
    dry->bulletsLeft = 0;
    auto* spare = gun(21, "spare", 0.1f, 30, 40);
    spare->bulletsLeft = 0;
    spare->reloadTime = 0.5f;
    arm(24);
    in().fireHold = true;
    // With nothing in clip or reserve, a held trigger must neither start a reload nor take the
    // count below zero.
    seconds(1);
    EXPECT_EQ(dry->shotsFired, 0);
    EXPECT_FALSE(dry->reloading);
    EXPECT_EQ(dry->bulletsLeft, 0);

    // The trigger is let go first, so the reload seen next is not caused by a shot attempt.
    in().fireHold = false;
    rig.playerWeapons->selectWeapon(21);
    // The reload takes 0.5 s and is still running here, so it began more than 0.1 s after the
    // selection and not in the call itself. It is over by 1.1 s, with 40 - 30 = 10 in reserve.
    seconds(0.6f);
    EXPECT_TRUE(spare->reloading) << "an empty clip with rounds in reserve reloads by itself";
    seconds(0.5f);
    EXPECT_EQ(spare->bulletsLeft, 30);
    EXPECT_EQ(spare->ammo, 10);
}

TEST_F(WeaponTest, AShotHitsTheFirstColliderOnTheMaskWithinRange) {
    auto* w = gun(24, "rifle", 0.1f, 30, 0);
    w->range = 30;
    auto* player = dummy("OnPlayerLayer", {0, 0, 4}, kit::layers::Player);  // not on the bullet mask
    auto* near = dummy("Near", {0, 0, 8});
    auto* far = dummy("Far", {0, 0, 12});
    // This one stands off the line of the others, so the first shot cannot reach it and the second
    // needs a turned view.
    auto* beyond = dummy("Beyond", {3, 0, 40});
    arm(24);
    in().fireHold = true;
    frames(1);
    in().fireHold = false;
    EXPECT_EQ(player->hits, 0);
    EXPECT_EQ(near->hits, 1);
    EXPECT_EQ(far->hits, 0);
    EXPECT_FLOAT_EQ(near->lastDamage, 10);

    // Out of range: a target 40 m off is never reached by a 30 m weapon.
    near->gameObject()->setActive(false);
    // Both nearer targets are switched off so that range alone decides the next shots. The yaw is
    // atan(3 / 40), about 4.3 degrees.
    far->gameObject()->setActive(false);
    rig.mouseLook->horizontalAngle = std::atan2(3.0f, 40.0f) * eng::mathf::kRad2Deg;
    frames(10);
    in().fireHold = true;
    frames(1);
    // The count proves that the gun did fire, so the missing hit comes from the range and not from
    // a silent trigger.
    EXPECT_EQ(w->shotsFired, 2);
    EXPECT_EQ(beyond->hits, 0);
    w->range = 60;
    in().fireHold = false;
    frames(10);
    in().fireHold = true;
    frames(1);
    EXPECT_EQ(beyond->hits, 1);
}

TEST_F(WeaponTest, HitsReachAReceiverOnAParentAndTheGameHooks) {
    auto* w = gun(24, "rifle", 0.1f, 30, 0);
    auto* body = eng::SceneObject::create("Enemy");
    // The receiver sits on the body while the collider is on its child, the head, so a hit has to
    // be passed up to the parent.
    auto* d = body->addComponent<kit::TargetDummy>();
    auto* head = box("Head", {0, 1.6f, 6}, {0.4f, 0.4f, 0.4f}, kit::layers::Enemy);
    head->transform().setParent(&body->transform(), true);
    auto* wall = box("Wall", {0, 1.6f, 10}, {4, 4, 0.5f});
    arm(24);

    auto cam = rig.mainCamera->transform().position();
    auto hitHead = eng::Physics::raycast(cam, {0, 0, 1}, 50, w->bulletMask);
    ASSERT_TRUE(hitHead);
    // Called directly, this answers whether the hit object is an enemy. It deals no damage: the
    // receiver's count is 1 at the end, from the fired shot alone.
    EXPECT_TRUE(w->HitObjectEnemy(*hitHead, {0, 0, 1}, false));
    // The head is in front of the wall on the same ray and has to be out of the way for the second
    // cast.
    head->setActive(false);
    auto hitWall = eng::Physics::raycast(cam, {0, 0, 1}, 50, w->bulletMask);
    ASSERT_TRUE(hitWall);
    EXPECT_EQ(hitWall->sceneObject, wall);
    EXPECT_FALSE(w->HitObjectEnemy(*hitWall, {0, 0, 1}, false));
    head->setActive(true);

    // The game's rules: damage changed first, then its own dispatch takes the hit.
    int dispatched = 0;
    kit::WeaponBehavior::hooks().adjustDamage = [](kit::WeaponBehavior& wb, const eng::RaycastHit&) {
        wb.damageAmt *= 3;
    };
    kit::WeaponBehavior::hooks().dispatchHit = [&](kit::WeaponBehavior& wb, const eng::RaycastHit& hit,
                                                   const Vector3&) {
        ++dispatched;
        EXPECT_FLOAT_EQ(wb.damageAmt, 30);
        // Returning true means the game has taken the hit. The shot strikes the head, so this
        // returns false and the receiver gets the damage of 10 * 3 = 30.
        return hit.sceneObject == wall;  // handles the wall only
    };
    in().fireHold = true;
    frames(1);
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(d->hits, 1) << "not handled by the game: the kit's receiver takes it";
    EXPECT_FLOAT_EQ(d->lastDamage, 30);
}

TEST_F(WeaponTest, AimingEasesTheFieldOfViewToZoomFov) {
    auto* w = gun(24, "rifle", 0.1f, 30, 60);
    w->zoomFOV = 20;
    arm(24);
    auto* cam = rig.cameraControl->cam.get();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    in().zoomHold = true;
    seconds(0.5f);
    EXPECT_TRUE(rig.fpsPlayer->zoomed);
    // The view eases toward 20 rather than jumping, so the check allows a rest of 2.5 after half a
    // second.
    EXPECT_LT(cam->fieldOfView, 20 + 2.5f);
    in().zoomHold = false;
    seconds(0.8f);
    EXPECT_FALSE(rig.fpsPlayer->zoomed);
    EXPECT_NEAR(cam->fieldOfView, 60, 0.5f);
    // Reloading takes the sights down.
    w->bulletsLeft = 10;
    in().zoomHold = true;
    seconds(0.3f);
    // The clip was cut to 10 so that there is something to reload. zoomHold stays pressed, so it
    // is the reload that ends the zoom.
    ASSERT_TRUE(w->Reload());
    frames(1);
    EXPECT_FALSE(rig.fpsPlayer->zoomed);
}

TEST_F(WeaponTest, AScopedShotOnReleaseKeepsTheSightsAccuracy) {
    // Aim, then fire in the frame the aim is let go (the press-to-aim buttons do this).
    auto* w = gun(19, "newawp", 1.0f, 10, 0);
    w->semiAuto = true;
    w->zoomFOV = 15;
    w->shotSpread = 10;
    // With a factor of 0 the aimed spread is 10 * 0 = 0 degrees, so a shot that still counts as
    // aimed goes straight.
    w->zoomSpreadFactor = 0;
    auto* far = dummy("Far", {0, 0, 60});
    arm(19);
    in().zoomHold = true;
    seconds(0.6f);
    in().zoomHold = false;
    // Release and press are both set before the same frame, so the shot must use the aim from
    // before the release. At 60 m, 10 degrees is about 10.6 m off the line.
    in().fireHold = in().firePress = true;
    frames(1);
    EXPECT_EQ(w->shotsFired, 1);
    EXPECT_EQ(far->hits, 1) << "a 10 degree hip spread would miss a 1 m target at 60 m nearly always";
}

TEST_F(WeaponTest, BrokenNumbersNeitherCrashNorHang) {
    // Comparisons with NaN are false, so an unguarded timer could wait forever or not at all. The
    // numbers below pin the fallbacks instead.
    auto* w = gun(24, "broken", std::nanf(""), 5, 10);
    w->range = std::nanf("");
    w->shotSpread = std::numeric_limits<float>::infinity();
    w->reloadTime = std::nanf("");
    w->projectileCount = -4;
    w->bulletsToReload = 0;
    auto* knife = gun(20, "brokenknife", 0.5f, 0, 0);
    knife->meleeSwingDelay = 0.1f;
    knife->meleeRange = std::nanf("");
    arm(24);
    in().fireHold = true;
    seconds(1);
    // A broken fire rate falls back to 0.1 s; a broken reload time reloads at once.
    EXPECT_EQ(w->shotsFired, 10);
    in().fireHold = false;
    seconds(0.5f);
    // 15 rounds less 10 shots leave 5. The clip of 5 is emptied twice and refilled twice from the
    // reserve of 10, which ends at 0.
    EXPECT_EQ(w->bulletsLeft, 5) << "no usable count per reload: a full clip";
    EXPECT_EQ(w->ammo, 0);
    rig.playerWeapons->selectWeapon(20);
    seconds(1);
    in().fireHold = true;
    seconds(1);
    // Nothing is said about hits, as the reach is no number; the point is that the knife still
    // swings with an empty clip and no reserve.
    EXPECT_GT(knife->shotsFired, 0);
}

TEST_F(WeaponTest, KnifeSwingsHitWithinReachAfterTheSwingDelay) {
    auto* knife = gun(20, "newknife", 0.5f, 0, 0);
    knife->doReload = false;
    knife->meleeSwingDelay = 0.15f;
    knife->meleeRange = 2.2f;
    knife->damage = 60;
    auto* close = dummy("Close", {0, 0, 1.6f});
    arm(20);
    in().fireHold = true;
    frames(3);
    EXPECT_EQ(close->hits, 0) << "the blade lands after the swing delay";
    seconds(0.2f);
    EXPECT_EQ(close->hits, 1);
    EXPECT_FLOAT_EQ(close->lastDamage, 60);
    // Swings start at about 0, 0.5 and 1.0 s and land 0.15 s later. Some 1.2 s have passed now, so
    // the one of 1.15 s has landed and the next is still to come.
    seconds(1.0f);
    EXPECT_EQ(close->hits, 3) << "held: a swing every fireRate";
    in().fireHold = false;
    close->gameObject()->transform().setPosition({0, 1, 3.5f});
    frames(2);
    in().fireHold = true;
    seconds(0.3f);
    EXPECT_EQ(close->hits, 3) << "out of reach";
}

TEST_F(WeaponTest, MeleeBashUsesTheOffhandDamage) {
    auto* w = gun(24, "rifle", 0.1f, 30, 0);
    w->offhandMeleeDamage = 45;
    auto* close = dummy("Close", {0, 0, 1.5f});
    arm(24);
    // The press stays set to the end of the test, yet the bash runs its course and meleeActive
    // falls back to false.
    in().meleePress = true;
    frames(2);
    EXPECT_TRUE(w->meleeActive);
    seconds(0.2f);
    EXPECT_EQ(close->hits, 1);
    // The damage is the offhand 45, not the gun's own 10, and the bash does not count as a shot.
    EXPECT_FLOAT_EQ(close->lastDamage, 45);
    seconds(0.5f);
    EXPECT_FALSE(w->meleeActive);
    EXPECT_EQ(w->shotsFired, 0);
}

}  // namespace

namespace {

TEST_F(WeaponTest, ImpactsDependOnTheSurfaceHit) {
    struct Case {
        const char* name;
        int layer;
        const char* tag;
        kit::Surface surface;
    };
    // Layer, tag and name each decide at least one case: the barrel has the same layer and tag as
    // the crate, so its name alone makes it spark.
    const Case cases[] = {{"Enemy part", kit::layers::Enemy, "Untagged", kit::Surface::Blood},
                          {"Crate", eng::Layers::Default, "Untagged", kit::Surface::Dust},
                          {"Sign", eng::Layers::Default, "Metal", kit::Surface::Spark},
                          {"Oil Barrel", eng::Layers::Default, "Untagged", kit::Surface::Spark},
                          {"Pond", eng::Layers::Water, "Untagged", kit::Surface::Water}};
    for (const Case& c : cases) {
        auto* o = eng::SceneObject::create(c.name);
        o->setLayer(c.layer);
        o->setTag(c.tag);
        // The surface is worked out from the object itself; no shot or collider is needed.
        EXPECT_EQ(kit::WeaponEffects::surfaceOf(o), c.surface) << c.name;
    }
    // A shot at a wall throws dust, one at a dummy bleeds; the effects are reused, not piled up.
    auto* w = gun(24, "rifle", 0.1f, 30, 0);
    box("Wall", {0, 1.6f, 10}, {6, 4, 0.5f});
    arm(24);
    in().fireHold = true;
    seconds(1);
    in().fireHold = false;
    EXPECT_EQ(w->shotsFired, 10);
    EXPECT_EQ(rig.effects->played()[static_cast<int>(kit::Surface::Dust)], 10);
    int copies = 0;
    // Ten impacts were played, but the number of dust objects in the scene must stay within the
    // pool size. The comparison adds 1 for each name that matches.
    for (auto& r : eng::SceneObject::findAllWithTag("Untagged")) copies += r->name() == "KitFX Dust";
    EXPECT_LE(copies, rig.effects->poolSize);
    dummy("Target", {0, 0, 5});
    // The new target stands in front of the wall, and the pause lets the 0.1 s between shots pass,
    // so the single frame of fire gives one more impact, on the dummy.
    seconds(0.2f);
    in().fireHold = true;
    frames(1);
    EXPECT_EQ(rig.effects->played()[static_cast<int>(kit::Surface::Blood)], 1);
}

}  // namespace

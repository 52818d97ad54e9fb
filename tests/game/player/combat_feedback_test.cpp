/*
 * Checks what the HUD shows when the player is hurt and when the player's shots land. The first
 * test calls the bearing function directly, with no scene. The others run in a soldier battle:
 * damage goes in through ApplyDamage on the player or on a soldier's hit box, and the result is
 * read back from the HUD's components and child objects. Hurt feedback is read after a frame has
 * been stepped, the hit marker straight after the shot.
 */
#include "game/enemies/location_damage.h"
#include "game/player/hit_marker.h"
#include "game/player/hurt_feedback.h"
#include "soldier_fixture.h"

namespace player_test {

TEST(HurtBearing, IsTheAttackersSideOfTheViewIgnoringHeight) {
    const eng::Vector3 eye{0, 1.6f, 0};
    struct Case {
        eng::Vector3 forward, source;
        float degrees;
    };
    // Looking along +Z, +X is on the right and positive; looking along +X, +Z is on the left,
    // hence -90. A source 3 to the right and 10 behind gives 180 - atan(3/10) = 163.3. A view
    // straight down has no horizontal direction, and 0 is expected for it.
    for (const Case& c : {Case{{0, 0, 1}, {0, 5, 10}, 0}, Case{{0, 0, 1}, {10, 0, 0}, 90},
                          Case{{0, 0, 1}, {-10, 0, 0}, -90}, Case{{0, 0, 1}, {3, 0, -10}, 163.3f},
                          Case{{1, 0, 0}, {0, 0, 10}, -90}, Case{{0, -1, 0}, {10, 0, 0}, 0}}) {
        EXPECT_NEAR(std::fabs(game::HurtFeedback::bearing(eye, c.forward, c.source)),
                    std::fabs(c.degrees), 0.2f)
            << c.source.x << "," << c.source.z;
        // The magnitudes above would let -90 pass for 90, so the sign is checked separately. Near
        // 0 and 180 rounding can flip it without changing the direction, so such cases are left
        // out.
        if (std::fabs(c.degrees) > 1 && std::fabs(c.degrees) < 179) {
            EXPECT_EQ(game::HurtFeedback::bearing(eye, c.forward, c.source) > 0, c.degrees > 0);
        }
    }
}

class CombatFeedbackTest : public SoldierTest {
  protected:
    game::HurtFeedback* hurt() { return hud->gameObject()->getComponent<game::HurtFeedback>(); }
    game::HitMarker* marker() { return game::HitMarker::instance.get(); }
    eng::SceneObject* hudChild(const char* path) { return hud->gameObject()->findChild(path); }
    // A player's shot on the soldier's hit box at `part`.
    void shoot(eng::SceneObject* s, const char* part, float amount) {
        kit::DamageInfo d;
        d.amount = amount;
        d.direction = {0, 0, 1};
        d.attackerPos = {0, 1.6f, 0};
        d.isPlayer = true;
        s->findChild(part)->getComponent<game::LocationDamage>()->ApplyDamage(d);
    }
    static constexpr const char* kChest = "Model/Hips/Spine/Chest";
    static constexpr const char* kHead = "Model/Hips/Spine/Chest/Neck/Head/HeadBox";
};

TEST_F(CombatFeedbackTest, AHitFromTheRightFlashesTheEdgesAndPointsRightUntilItFades) {
    eng::SceneObject* attacker = eng::SceneObject::create("Attacker");
    attacker->transform().setPosition({10, 0, 0});
    rig.fpsPlayer->ApplyDamage(10, &attacker->transform());
    frames(1);
    EXPECT_GT(hurt()->flashAlpha(), 0.2f);
    EXPECT_TRUE(hudChild("flash")->activeSelf());
    ASSERT_EQ(hurt()->marksShown(), 1);
    EXPECT_NEAR(hurt()->markBearing(0), 90, 1);
    // The arc sits right of the crosshair, turned to face out.
    auto* arc = eng::RectTransform::of(hudChild("hurtMarks/mark0"));
    EXPECT_TRUE(arc->gameObject()->activeSelf());
    EXPECT_GT(arc->anchoredPosition().x, 100);
    EXPECT_NEAR(arc->anchoredPosition().y, 0, 5);
    // A second attacker behind gets its own mark; one from the same side renews the first.
    attacker->transform().setPosition({10, 0, 1});
    // From (10, 0, 1) the bearing is atan2(10, 1), about 84 degrees, near enough to the first
    // mark's 90 to share it. The hit from (0, 0, -10) is at 180, so three hits leave two marks.
    rig.fpsPlayer->ApplyDamage(5, &attacker->transform());
    eng::SceneObject* behind = eng::SceneObject::create("Behind");
    behind->transform().setPosition({0, 0, -10});
    rig.fpsPlayer->ApplyDamage(5, &behind->transform());
    frames(1);
    EXPECT_EQ(hurt()->marksShown(), 2);
    seconds(0.5f);
    EXPECT_FALSE(hudChild("flash")->activeSelf()) << "the flash is short";
    EXPECT_EQ(hurt()->marksShown(), 2) << "the marks stay a while";
    seconds(1.5f);
    EXPECT_EQ(hurt()->marksShown(), 0);
    EXPECT_FALSE(arc->gameObject()->activeSelf());
}

TEST_F(CombatFeedbackTest, AHitWithoutAnAttackerOnlyFlashesAndNoHitPointsLostShowsNothing) {
    rig.fpsPlayer->invulnerable = true;
    rig.fpsPlayer->ApplyDamage(10);
    frames(1);
    EXPECT_EQ(hurt()->flashAlpha(), 0.0f);
    rig.fpsPlayer->invulnerable = false;
    // The same damage as above, now costing hit points. No attacker is passed, so there is no
    // direction to point in and the mark count stays 0.
    rig.fpsPlayer->ApplyDamage(10);
    frames(1);
    EXPECT_GT(hurt()->flashAlpha(), 0.0f);
    EXPECT_EQ(hurt()->marksShown(), 0);
}

TEST_F(CombatFeedbackTest, HitMarkerShowsHitsHeadHitsAndKillsAndAKillOutlastsLaterHits) {
    eng::SceneObject* s = soldier(5, 1000);
    frames(1);
    eng::SceneObject* ticks = hudChild("hitMarker/marker");
    ASSERT_NE(marker(), nullptr);
    EXPECT_FALSE(ticks->activeSelf());
    shoot(s, kChest, 10);
    EXPECT_EQ(marker()->kind(), game::HitKind::Hit);
    EXPECT_TRUE(ticks->activeSelf());
    // Read before the head shot, because both kinds of hit resize the same object.
    const float hitSize = eng::RectTransform::of(ticks)->sizeDelta().x;
    shoot(s, kHead, 10);
    EXPECT_EQ(marker()->kind(), game::HitKind::Head);
    EXPECT_GT(eng::RectTransform::of(ticks)->sizeDelta().x, hitSize);
    seconds(0.5f);
    EXPECT_FALSE(ticks->activeSelf()) << "it fades";
    shoot(s, kChest, 5000);
    EXPECT_EQ(marker()->kind(), game::HitKind::Kill);
    shoot(s, kChest, 10);  // the body is down: no new mark, the kill's stays
    EXPECT_EQ(marker()->kind(), game::HitKind::Kill);
    // Lets the kill's mark fade first, so that a visible marker after the next shot could come
    // from that shot alone. The check uses visible() because kind() may still hold the last kind
    // shown.
    seconds(0.6f);
    shoot(s, kChest, 10);
    EXPECT_FALSE(marker()->visible()) << "hits on a body show nothing";
}

}  // namespace player_test

// Floating damage numbers: colour, style and size by kind of hit, the fade
// back into the pool, numbers whose enemy is destroyed under them, a blast
// that catches the head box (no head shot), and where the numbers show up on
// the screen from near and far.
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/resources.h"
#include "engine/gfx/camera.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/enemies/damage_number_canvas.h"
#include "game/enemies/explosive_object.h"
#include "game/enemies/hp_text.h"
#include "tests/game/battle/battle_fixture.h"

namespace game::test {
namespace {

class Numbers : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        pools = makePools();
        auto* tpl = eng::SceneObject::createTemplate("HPText");
        eng::RectTransform::of(tpl)->setSizeDelta({160, 60});
        tpl->addComponent<eng::Text>();
        tpl->addComponent<HPText>();
        pools->hpTextPrefab = tpl;
        frames(1);
    }
    // A number started over `parent`, as an enemy's hit starts one.
    HPText* show(eng::SceneObject* parent, float damage, bool head) {
        eng::SceneObject* o = pools->AddHPText({0, 0}, nullptr);
        if (parent) o->transform().setParent(&parent->transform(), false);
        auto* h = o->getComponent<HPText>();
        h->Init(damage, head);
        return h;
    }
    int queued() { return pools->gameObject()->getComponent<GameObjectPoolManager>()->GetPoolCount("HPText"); }
    PoolBehaviour* pools = nullptr;
};

TEST_F(Numbers, NormalAndHeadShotNumbersDifferInColourStyleAndSize) {
    struct Case {
        float damage;
        bool head;
        const char* text;
        eng::Color color;
        eng::Text::FontStyle style;
        float lo, hi;
    };
    const Case cases[] = {
        {37, false, "37", HPText::kNormalColor, eng::Text::FontStyle::Normal, 1.0f, 1.5f},
        {120, true, "120", HPText::kHeadShotColor, eng::Text::FontStyle::BoldItalic, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            HPText* h = show(nullptr, c.damage, c.head);
            auto* t = h->gameObject()->getComponent<eng::Text>();
            EXPECT_EQ(t->text(), c.text);
            EXPECT_EQ(t->fontStyle, c.style);
            EXPECT_FLOAT_EQ(t->color().r, c.color.r);
            EXPECT_FLOAT_EQ(t->color().g, c.color.g);
            EXPECT_EQ(h->bMltyple, c.head);
            EXPECT_GE(h->targetScale(), c.lo);
            EXPECT_LE(h->targetScale(), c.hi);
            seconds(0.5f);
            EXPECT_GT(h->transform().localScale().x, 0.9f * c.lo) << "grown within its time";
            EXPECT_LT(t->color().a, 1.0f) << "fading";
            seconds(0.55f);
            EXPECT_FALSE(h->gameObject()->activeSelf()) << "back in the pool after aniTime";
        }
    }
    EXPECT_EQ(queued(), 1) << "one number, reused every time";
    EXPECT_EQ(HPText::aliveCount(), 0);
}

TEST_F(Numbers, NumbersOverADestroyedEnemyGoBackToThePoolAlive) {
    makePlayer({0, 0.02f, -20});
    Enemy* soldierOne = spawnSoldier({0, 0, 0});
    eng::SceneObject* enemy = soldierOne->gameObject();
    soldierOne->canvasInfoObj = eng::SceneObject::create("CanvasInfo", enemy);
    auto* cd = enemy->getComponent<CharacterDamage>();
    cd->hitPoints = 1000;
    kit::DamageInfo hit;
    hit.amount = 10;
    hit.isPlayer = true;
    cd->ApplyDamage(hit);
    hit.amount = 20;
    hit.amplified = true;  // a head box's multiplier: the number shows a head shot
    cd->ApplyDamage(hit);
    ASSERT_EQ(soldierOne->canvasInfoObj->children().size(), 2u) << "each hit shows a number over the enemy";
    HPText* a = soldierOne->canvasInfoObj->children()[0]->getComponent<HPText>();
    HPText* b = soldierOne->canvasInfoObj->children()[1]->getComponent<HPText>();
    EXPECT_FALSE(a->bMltyple);
    EXPECT_TRUE(b->bMltyple);
    EXPECT_EQ(HPText::aliveCount(), 2);
    eng::Ref<HPText> ra(a), rb(b);
    seconds(0.3f);
    enemy->destroy();  // a corpse replacing the body in the killing frame
    frames(1);
    ASSERT_TRUE(ra);
    ASSERT_TRUE(rb);
    EXPECT_FALSE(ra->gameObject()->activeSelf());
    EXPECT_EQ(ra->transform().parent(), nullptr);
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(HPText::aliveCount(), 0);
    seconds(1.0f);  // their fades would have ended now: nothing calls back
    EXPECT_EQ(queued(), 2);
    HPText* again = show(nullptr, 5, false);
    EXPECT_TRUE(again == ra.get() || again == rb.get()) << "the pool hands them out again";
}

// A can going off beside a soldier's head reaches its head box (x2 for a
// bullet) and its chest: plain numbers for both, and the kill it makes is a
// blast kill, not a head shot (no banner, no head-shot count).
TEST_F(Numbers, ABlastThroughTheHeadBoxIsNoHeadShot) {
    makePlayer({0, 0.02f, -30});
    Enemy* e = spawnSoldier({0, 0, 0});
    e->canvasInfoObj = eng::SceneObject::create("CanvasInfo", e->gameObject());
    auto* cd = e->gameObject()->getComponent<CharacterDamage>();
    cd->hitPoints = 60;
    std::vector<EnemyDeath> deaths;
    cd->onDie.subscribe(*floor, [&](const EnemyDeath& d) { deaths.push_back(d); });
    auto* o = eng::SceneObject::create("Can");
    o->transform().setPosition({1.5f, 1.6f, 0});
    o->addComponent<eng::BoxCollider>(eng::Vector3{1, 1, 1});
    auto* can = o->addComponent<ExplosiveObject>();
    frames(1);
    can->ApplyDamage(1000);
    seconds(0.25f);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_TRUE(deaths[0].explosion);
    EXPECT_FALSE(deaths[0].headShot);
    EXPECT_FALSE(e->gameObject()->findChild("HeadBox")->getComponent<LocationDamage>()->headShotState);
    std::vector<HPText*> shown = HPText::alive();
    EXPECT_GE(shown.size(), 1u) << "the blast's hit shows its number";
    for (HPText* h : shown) EXPECT_FALSE(h->bMltyple) << "a blast never shows as a head shot";
}

// The player looks at an enemy from 5 to 40 m, a number in the game's own
// type over it: the number pops out right over the head (its digits' lower
// edge at the top of the head, on the screen), rises no more than a few of its
// heights, stays in view, and is big enough to read however far.
TEST_F(Numbers, NumbersReadJustAboveTheHeadFromNearAndFar) {
    content::registerTemplates();
    eng::SceneObject* tpl = eng::Resources::loadTemplate(content::paths::kHPText);
    ASSERT_NE(tpl, nullptr);
    const float font = static_cast<float>(tpl->getComponent<eng::Text>()->fontSize());
    makePlayer({0, 0.02f, 0});
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float halfView = cam->fieldOfView * 0.5f * eng::mathf::kDeg2Rad;
    const float pxPerRadian = 720 / (2 * halfView);  // on a 720-pixel-high screen
    for (float d : {5.0f, 10.0f, 20.0f, 40.0f}) {
        auto* enemy = eng::SceneObject::create("Enemy");
        enemy->transform().setPosition({0, 0, d});
        // Side on: the canvas still faces the player.
        enemy->transform().setRotation(eng::Quaternion::euler(0, 90, 0));
        auto* canvas = eng::SceneObject::create("CanvasInfo", enemy);
        auto* keeper = canvas->addComponent<DamageNumberCanvas>();
        show(canvas, 37, false);
        frames(1);
        const eng::Transform& t = canvas->transform();
        const eng::Vector3 eye = cam->transform().position();
        auto angleUp = [&](float units) {
            eng::Vector3 p = t.transformPoint({0, units, 20});
            return std::atan2(p.y - eye.y, p.z - eye.z);
        };
        const float head = std::atan2(keeper->headTop - eye.y, d - eye.z);
        const float digits = angleUp(0.7f * font) - angleUp(0);  // digits are about 0.7 of the type's size
        const float lowerEdge = angleUp(100 - 0.35f * font);  // of a number as it starts (scale 1)
        EXPECT_GT(lowerEdge, head - 0.1f * digits) << d << " m: not in front of the face";
        EXPECT_LT(lowerEdge, head + 0.5f * digits) << d << " m: right over the head";
        EXPECT_LT(angleUp(100 + 180) - head, 3.5f * digits)
            << d << " m: its highest drift stays near the head";
        EXPECT_LT(angleUp(100 + 180), halfView) << d << " m: and on the screen";
        EXPECT_GT(digits * pxPerRadian, 15) << d << " m: readable";
        EXPECT_GT(eng::Vector3::dot(t.forward(), cam->transform().forward()), 0.99f) << "faces the camera";
        enemy->destroy();
        frames(1);
    }
}

}  // namespace
}  // namespace game::test

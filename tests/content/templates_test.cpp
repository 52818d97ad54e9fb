/*
 * Checks the registered object templates and the animation clip tables against the names, layers
 * and timings that other code looks up by string or number. The template tests share a fixture
 * that registers the templates before each test, then load them by path and inspect the object
 * tree. The clip tests use no engine: they take the controller of a kind, resolve clips by name
 * and compare event and key times with the clip length. Most checks run in loops over tables, so
 * the failure messages carry the path, bone or clip that failed.
 */
#include <gtest/gtest.h>

#include "content/anim/clip_tables.h"
#include "content/art/humanoid.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"

using content::anim::Kind;
using eng::SceneObject;

namespace {

// The engine member is constructed before SetUp runs, so the templates are registered with an
// engine alive. GoogleTest builds a new fixture for every test, hence the registration is repeated
// each time.
class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { content::registerTemplates(); }
    eng::Engine engine;
};

TEST_F(TemplatesTest, EnemiesHaveTheirRigShadowAndNamedParts) {
    for (const auto& t : content::enemyTemplates()) {
        SceneObject* root = eng::Resources::loadTemplate(t.path);
        // A failed ASSERT leaves the whole test, not just this turn of the loop, which keeps the
        // lines below from using a null root. The EXPECT checks record a failure and go on.
        ASSERT_NE(root, nullptr) << t.path;
        EXPECT_EQ(root->layer(), 9) << t.path;
        for (const auto& path : t.requiredChildren) EXPECT_NE(root->findChild(path), nullptr) << t.path << ": " << path;
        SceneObject* model = root->findChild("Model");
        for (const auto& bone : content::art::humanoidBoneNames()) {
            SceneObject* b = nullptr;
            // The bone list holds bare names, while findChild is given slash-separated paths, so
            // the tree under Model is searched by hand, depth first. The search stops at the first
            // match; visiting order does not matter because only existence is tested.
            std::vector<SceneObject*> stack{model};
            while (!stack.empty() && !b) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if (o->name() == bone) b = o;
                for (auto& c : o->children()) stack.push_back(c.get());
            }
            ASSERT_NE(b, nullptr) << t.path << " lacks " << bone;
        }
        // Hit boxes sit on the enemy hit-box layer.
        EXPECT_EQ(root->findChild("Model/Hips/Spine/Chest")->layer(), 13);
        // The head's hit box is an object of its own below the head bone, whereas for the chest
        // the bone object itself carries the layer.
        EXPECT_EQ(root->findChild("Model/Hips/Spine/Chest/Neck/Head/HeadBox")->layer(), 13);
        // Size differences between enemies sit on the Model child, so the scale is read there and
        // not on the root.
        EXPECT_NEAR(model->transform().localScale().x, t.scale, 1e-5f);
        // A copy is a live enemy body with every part.
        SceneObject* copy = SceneObject::instantiate(root);
        // The paths are resolved from the copy's own root, so this fails if cloning drops or
        // renames a child.
        for (const auto& path : t.requiredChildren) EXPECT_NE(copy->findChild(path), nullptr);
        copy->destroyImmediate();
    }
}

TEST_F(TemplatesTest, EveryPoolAndResourcePathHasATemplate) {
    for (const auto& p : content::paths::kPools) EXPECT_NE(eng::Resources::loadTemplate(p.path), nullptr) << p.pool;
    for (const char* p : content::paths::kDropItems) EXPECT_NE(eng::Resources::loadTemplate(p), nullptr) << p;
    SceneObject* dm = eng::Resources::loadTemplate(content::paths::kDropItemM);
    ASSERT_NE(dm, nullptr);
    // Loading alone is not enough for this drop: it must also hold a child named "root".
    EXPECT_NE(dm->findChild("root"), nullptr);
    SceneObject* crate = eng::Resources::loadTemplate(content::paths::kCrate);
    ASSERT_NE(crate, nullptr);
    // The name only has to contain "Crate", so a prefix or suffix around it is accepted.
    EXPECT_NE(crate->name().find("Crate"), std::string::npos);
    EXPECT_NE(eng::Resources::loadTemplate(content::paths::kCoinRot), nullptr);
    EXPECT_NE(eng::Resources::loadTemplate(content::paths::kCan), nullptr);
}

// The clip events the enemy logic relies on: clip, function, fraction of the clip length.
struct EventCase {
    Kind kind;
    const char* clip;
    const char* function;
    // Multiplied by the clip length to get the event time in seconds: 0.9 on a 2 s clip means 1.8
    // s, and 1.0 is the very end of the clip.
    float fraction;
};

TEST(ClipDefs, EventsSitWhereTheEnemyLogicExpectsThem) {
    const EventCase cases[] = {
        {Kind::RifleSoldier, "AimFire_AK", "ShootEnd", 0.9f},     {Kind::RifleSoldier, "CronchFire_AK", "ShootEnd", 0.2f},
        {Kind::RifleSoldier, "Shot_down", "ShootEnd", 0.5f},      {Kind::RifleSoldier, "Shot_up", "ShootEnd", 0.5f},
        {Kind::RifleSoldier, "WalkFire", "ShootEnd", 0.5f},       {Kind::RifleSoldier, "Reload_AK", "ReloadEnd", 1.0f},
        {Kind::RocketSoldier, "AimFire_RPG", "ShootRocket", 0.25f}, {Kind::RocketSoldier, "Reload_RPG", "ReloadEnd", 1.0f},
        {Kind::Zombie, "ZombieAttack1", "Attack1", 0.3f},         {Kind::Zombie, "ZombieAttack1", "ChangeAttackAni", 0.9f},
        {Kind::Zombie, "ZombieAttack1", "PlayAudioAttack1", 0.1f}, {Kind::Zombie, "ZombieAttack2", "Attack2", 0.2f},
        {Kind::Zombie, "ZombieAttack2", "ChangeAttackAni", 0.9f}, {Kind::Zombie, "ZombieAttack2", "PlayAudioAttack2", 0.1f},
        {Kind::Zombie, "StrikeHard", "Attack3", 0.25f},           {Kind::Zombie, "StrikeHard", "ChangeAttackAni", 0.9f},
        {Kind::Zombie, "StrikeHard", "PlayAudioAttack3", 0.1f},   {Kind::RangedZombie, "Throw", "AttackRanged", 0.3f},
        {Kind::RangedZombie, "Throw", "PlayAudioAttack1", 0.1f},  {Kind::ZombieBossRanged, "Throw", "AttackRanged", 0.3f},
        {Kind::Boss, "nan_Shoot", "ShootEnd", 0.5f},              {Kind::Boss, "nan_RunLeft", "ShootLeft", 0.2f},
        {Kind::Boss, "nan_RunRight", "ShootRight", 0.2f},
    };
    for (const EventCase& c : cases) {
        const auto& ctl = content::anim::controllerFor(c.kind);
        const auto* clip = ctl.clip(c.clip);
        ASSERT_NE(clip, nullptr) << c.clip;
        bool found = false;
        for (const auto& e : clip->events)
            if (e.function == c.function) {
                found = true;
                // Every event with this function name is compared, not just the first, so a second
                // one at another time in the same clip fails the test.
                EXPECT_NEAR(e.time, c.fraction * clip->length, 1e-5f) << c.clip << " " << c.function;
            }
        EXPECT_TRUE(found) << c.clip << " lacks " << c.function;
    }
}

TEST(ClipDefs, AniStateValuesMapToClipsOfEachKind) {
    struct Want {
        Kind kind;
        std::vector<int> values;
    };
    // Values that must exist, not a complete list: a state for a value left out here, such as 3
    // for Zombie, would not fail the test.
    const Want wants[] = {{Kind::RifleSoldier, {0, 1, 2, 3, 4, 5, 11, 12}},
                          {Kind::RocketSoldier, {0, 1, 2, 3, 4, 5}},
                          {Kind::Zombie, {0, 1, 2, 4, 5, 6, 7, 9}},
                          {Kind::RangedZombie, {0, 1, 2, 4, 8, 9}},
                          {Kind::Boss, {0, 1, 2, 3, 4, 5}}};
    for (const Want& w : wants) {
        const auto& ctl = content::anim::controllerFor(w.kind);
        for (int v : w.values) {
            const content::anim::StateDef* st = nullptr;
            for (const auto& s : ctl.states)
                if (s.aniState == v) st = &s;
            ASSERT_NE(st, nullptr) << ctl.name << " AniState " << v;
            const auto* clip = ctl.clip(st->clip);
            ASSERT_NE(clip, nullptr) << st->clip;
            EXPECT_FALSE(clip->tracks.empty());
            // Keys must lie inside the clip. The small slack at the upper end allows for rounding
            // when a key sits exactly at the clip length.
            for (const auto& tr : clip->tracks)
                for (const auto& k : tr.rotation) EXPECT_TRUE(k.time >= 0 && k.time <= clip->length + 1e-5f);
        }
    }
    const auto& zombie = content::anim::controllerFor(Kind::Zombie);
    // The hit reaction is started by a trigger and not by an AniState value, so the loop above
    // cannot cover it.
    EXPECT_NE(std::find(zombie.triggers.begin(), zombie.triggers.end(), "AniHit"), zombie.triggers.end());
}

}  // namespace

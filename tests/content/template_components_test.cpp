// What the engine modules make of the templates: animators that play the
// kinds' clips and fire their events, hit boxes a shot can find, a sight
// ray its own body does not stop, ragdolls, agents, sounds and interface pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/anim/clip_tables.h"
#include "content/attach.h"
#include "content/audio/sound_synth.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/methods.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"

#include "content/anim/animator_build.h"
#include "engine/anim/animator.h"
#include "engine/gfx/blob_shadow.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/kit_layers.h"

using eng::SceneObject;
using eng::Vector3;

namespace {

// Records the clip events an animator sends to its object.
class EventLog : public eng::Component {
    VS_COMPONENT(EventLog)
  public:
    std::vector<std::string> calls;
    void Attack1() { calls.push_back("Attack1"); }
    void ChangeAttackAni() { calls.push_back("ChangeAttackAni"); }
    void PlayAudioAttack1() { calls.push_back("PlayAudioAttack1"); }
    void ShootEnd() { calls.push_back("ShootEnd"); }
    void ReloadEnd() { calls.push_back("ReloadEnd"); }
};
VS_METHOD(EventLog, Attack1);
VS_METHOD(EventLog, ChangeAttackAni);
VS_METHOD(EventLog, PlayAudioAttack1);
VS_METHOD(EventLog, ShootEnd);
VS_METHOD(EventLog, ReloadEnd);

class TemplateComponents : public ::testing::Test {
  protected:
    void SetUp() override { content::registerTemplates(); }
    SceneObject* spawn(const char* path, const Vector3& at = {}) {
        return SceneObject::instantiate(eng::Resources::loadTemplate(path), at, eng::Quaternion::identity(),
                                        nullptr);
    }
    void run(float seconds, float dt = 1 / 60.f) {
        for (float t = 0; t < seconds; t += dt) engine.step(dt);
    }
    eng::Engine engine;
};

TEST_F(TemplateComponents, AnimatorsShareOneControllerPerKindWithTheClipEvents) {
    SceneObject* a = spawn(content::paths::kZombieMelee[0]);
    SceneObject* b = spawn(content::paths::kZombieMelee[2]);
    SceneObject* c = spawn(content::paths::kEnemyRifle);
    auto* aa = a->findChild("Model")->getComponent<eng::Animator>();
    auto* ba = b->findChild("Model")->getComponent<eng::Animator>();
    auto* ca = c->findChild("Model")->getComponent<eng::Animator>();
    ASSERT_TRUE(aa && ba && ca);
    EXPECT_EQ(aa->controller(), ba->controller());
    EXPECT_NE(aa->controller(), ca->controller());
    // Clips are shared too, so game code adding its events finds them already there.
    auto clip = aa->controller()->findClip("ZombieAttack1");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->hasEvent(0.3f * 1.2f, "Attack1"));
    EXPECT_FALSE(clip->addEvent(0.3f * 1.2f, "Attack1"));
    auto reload = ca->controller()->findClip("Reload_AK");
    ASSERT_TRUE(reload);
    EXPECT_TRUE(reload->hasEvent(reload->length(), "ReloadEnd"));
}

TEST_F(TemplateComponents, AniStatePlaysTheKindsClipsAndFiresTheirEvents) {
    SceneObject* z = spawn(content::paths::kZombieMelee[0]);
    SceneObject* model = z->findChild("Model");
    auto* log = model->addComponent<EventLog>();
    auto* an = model->getComponent<eng::Animator>();
    engine.step(1 / 60.f);
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieIdle");
    an->setInteger("AniState", 5);
    run(1.3f);  // one pass of the 1.2 s strike and its blend
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieAttack1");
    std::vector<std::string> want{"PlayAudioAttack1", "Attack1", "ChangeAttackAni"};
    ASSERT_GE(log->calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log->calls.begin(), log->calls.begin() + 3), want);
    // The rifle soldier reloads once and reports the end of it.
    SceneObject* s = spawn(content::paths::kEnemyRifle);
    auto* slog = s->findChild("Model")->addComponent<EventLog>();
    auto* sa = s->findChild("Model")->getComponent<eng::Animator>();
    sa->setInteger("AniState", 5);
    run(2.5f);
    EXPECT_EQ(std::count(slog->calls.begin(), slog->calls.end(), "ReloadEnd"), 1);
}

TEST_F(TemplateComponents, StaggerPlaysThroughDeathHoldsAndAimFollowsShootDir) {
    SceneObject* z = spawn(content::paths::kZombieMelee[1]);
    auto* an = z->findChild("Model")->getComponent<eng::Animator>();
    an->setInteger("AniState", 4);
    run(0.3f);
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieRun");
    an->setTrigger("AniHit");
    run(0.3f);
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieHit");  // not cut short by the keyed run
    run(0.5f);
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieRun");
    an->setTrigger("Die");
    run(3.0f);
    EXPECT_EQ(an->getCurrentStateInfo().name, "ZombieDeath");  // the body stays down

    SceneObject* s = spawn(content::paths::kEnemyRifle);
    auto* sa = s->findChild("Model")->getComponent<eng::Animator>();
    sa->setInteger("AniState", 3);
    sa->setFloat("ShootDir", 1.0f);  // standing above the player: aims down
    run(0.4f);
    EXPECT_EQ(sa->getCurrentStateInfo().name, "Shot_down");
    sa->setFloat("ShootDir", 0.0f);
    run(0.9f);
    EXPECT_EQ(sa->getCurrentStateInfo().name, "AimFire_AK");
}

TEST_F(TemplateComponents, ShotsFindTheHitBoxesAndTheSightRayDoesNotHitItsOwnBody) {
    SceneObject* e = spawn(content::paths::kEnemyRifle, {0, 0, 0});
    run(0.1f);
    const int enemyLayer = 1 << kit::layers::Enemy;
    // A shot at head height from the front lands on the head's own box.
    SceneObject* head = e->findChild("Model/Hips/Spine/Chest/Neck/Head/HeadBox");
    Vector3 hp = head->transform().position();
    auto hit = eng::Physics::raycast(hp + Vector3{0, 0, 10}, {0, 0, -1}, 20, enemyLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sceneObject, head);
    // A shot at the belly lands on a body part, on the enemy layer.
    auto body = eng::Physics::raycast({0, 1.05f, -10}, {0, 0, 1}, 20, enemyLayer);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->sceneObject->layer(), kit::layers::Enemy);
    // The soldier's sight ray (every layer but the hit boxes) is not stopped by its own body or gun.
    SceneObject* eye = e->findChild("rayPoint");
    Vector3 from = eye->transform().position();
    EXPECT_FALSE(eng::Physics::raycast(from, e->transform().forward(), 30, ~enemyLayer));
    EXPECT_FALSE(eng::Physics::raycast(from, Vector3{0.3f, 0, 1}.normalized(), 30, ~enemyLayer));
}

TEST_F(TemplateComponents, EnemiesCarryKinematicLimbBodiesThatBecomeARagdoll) {
    SceneObject* e = spawn(content::paths::kZombieMelee[0], {0, 0, 0});
    auto bodies = e->getComponentsInChildren<eng::Rigidbody>();
    ASSERT_GE(bodies.size(), 2u);  // present from the first moment, for whoever counts them on spawn
    for (auto* b : bodies) EXPECT_TRUE(b->isKinematic());
    run(0.1f);
    auto* rd = e->getComponent<eng::Ragdoll>();
    ASSERT_NE(rd, nullptr);
    EXPECT_TRUE(rd->built());
    EXPECT_NE(rd->body("Chest"), nullptr);
    EXPECT_EQ(rd->body("Head"), nullptr);  // the head rides on the chest
    // Switched on, the limbs fall away from the standing pose (no floor here)
    // and are not thrown out by the body's own capsule.
    float chestY = e->findChild("Model/Hips/Spine/Chest")->transform().position().y;
    rd->setActive(true);
    run(0.5f, 0.02f);
    Vector3 chest = e->findChild("Model/Hips/Spine/Chest")->transform().position();
    EXPECT_LT(chest.y, chestY - 0.5f);
    EXPECT_LT(std::hypot(chest.x, chest.z), 1.0f);
}

TEST_F(TemplateComponents, ShadowsLieOnTheFloorUnderTheBody) {
    content::installGroundProbe();
    SceneObject* deck = SceneObject::create("Deck");
    content::attachBox(deck, {10, 1, 10}, {0, 1.5f, 0});  // top at 2 m
    SceneObject* e = spawn(content::paths::kEnemyRifle, {0, 2.0f, 0});
    engine.step(1 / 60.f);
    auto* shadow = e->findChild("shadow")->getComponent<eng::BlobShadow>();
    ASSERT_NE(shadow, nullptr);
    // The body's own hit boxes and capsule are not the floor.
    auto at = shadow->placement();
    EXPECT_GT(at.alpha, 0);
    EXPECT_NEAR(at.center.y, 2.0f, 0.05f);
    e->transform().setPosition({0, 3.0f, 0});  // jumped or thrown up: fainter, still on the deck
    auto up = shadow->placement();
    EXPECT_NEAR(up.center.y, 2.0f, 0.05f);
    EXPECT_LT(up.alpha, at.alpha);
    eng::BlobShadow::setGroundProbe(nullptr);
}

TEST_F(TemplateComponents, EnemiesHaveAgentsVoicesAndWorldCanvases) {
    for (const auto& t : content::enemyTemplates()) {
        SceneObject* root = eng::Resources::loadTemplate(t.path);
        ASSERT_NE(root, nullptr);
        auto* agent = root->getComponent<eng::NavMeshAgent>();
        ASSERT_NE(agent, nullptr) << t.path;
        EXPECT_GT(agent->stoppingDistance, 0) << t.path;
        auto* src = root->getComponent<eng::AudioSource>();
        ASSERT_NE(src, nullptr) << t.path;
        EXPECT_FALSE(src->playOnAwake);
        EXPECT_GT(src->spatialBlend, 0.5f);
        auto* canvas = root->findChild("CanvasInfo")->getComponent<eng::Canvas>();
        ASSERT_NE(canvas, nullptr) << t.path;
        EXPECT_EQ(canvas->renderMode(), eng::RenderMode::WorldSpace);
    }
    EXPECT_NE(eng::Resources::loadTemplate(content::paths::kHPText)->getComponent<eng::Text>(), nullptr);
    EXPECT_NE(eng::Resources::loadTemplate(content::paths::kPointRed)->getComponent<eng::Image>(), nullptr);
    EXPECT_NE(eng::Resources::loadTemplate(content::paths::kLoadingPoint)->getComponent<eng::Image>(),
              nullptr);
}

TEST_F(TemplateComponents, SoundsLoadAsClipsByTheirPaths) {
    content::audio::registerSounds();
    for (const auto& e : content::audio::soundCatalogue())
        EXPECT_TRUE(eng::Resources::has<eng::AudioClip>(e.path)) << e.path;
    auto coin = eng::Resources::load<eng::AudioClip>("Audio/Coin");
    ASSERT_TRUE(coin);
    EXPECT_FALSE(coin->empty());
    EXPECT_GT(coin->length(), 0.05f);
    EXPECT_EQ(eng::Resources::load<eng::AudioClip>("Audio/Coin"), coin);  // made once
}

}  // namespace

#pragma once
// Plain templates of the zombie, boss, supply crate, missiles and rocket for
// the enemy-kind tests (no navigation, no animation): enough body for the
// sight ray, the damage receiver and the pools.
#include "engine/audio/audio_source.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "game/enemies/enemy_boss.h"
#include "game/enemies/enemy_clips.h"
#include "game/enemies/enemy_rocket.h"
#include "game/enemies/enemy_zombie_ranged.h"
#include "game/enemies/missile_rocket.h"
#include "game/enemies/missile_zombie.h"
#include "game/enemies/skill_supply.h"
#include "kit/kit_layers.h"
#include "tests/game/battle/battle_fixture.h"

namespace game::test {

// A crate that takes damage and goes when broken.
class TestCrate : public eng::Component, public kit::DamageReceiver {
    VS_COMPONENT(TestCrate)
  public:
    float taken = 0;
    void receiveDamage(const kit::DamageInfo& d) override {
        taken += d.amount;
        gameObject()->destroy();
    }
};

class EnemyKindsTest : public BattleTest {
  protected:
    // An enemy body: AI, attack, damage receiver, eyes, shadow, chest hit box.
    eng::SceneObject* body(const std::string& name) {
        auto* t = eng::SceneObject::createTemplate(name);
        t->setLayer(kit::layers::NPCs);
        t->addComponent<kit::AI>();
        t->addComponent<NPCAttack>();
        t->addComponent<CharacterDamage>();
        t->addComponent<RemoveBody>()->setEnabled(false);
        t->addComponent<eng::AudioSource>();
        eng::SceneObject::create("rayPoint", t)->transform().setLocalPosition({0, 1.6f, 0.5f});
        eng::SceneObject::create("shadow", t);
        eng::SceneObject::create("Model", t);
        auto* chest = eng::SceneObject::create("Chest", t);
        chest->setLayer(kit::layers::Enemy);
        chest->transform().setLocalPosition({0, 1.2f, 0});
        chest->addComponent<eng::BoxCollider>(eng::Vector3{0.4f, 0.6f, 0.25f});
        chest->addComponent<LocationDamage>();
        return t;
    }
    eng::SceneObject* zombieTemplate(bool ranged) {
        eng::SceneObject*& t = ranged ? rangedTpl : zombieTpl;
        if (t) return t;
        t = body(ranged ? "ZombieRanged" : "Zombie1");
        t->addComponent<EnemyClips>();
        EnemyZombie* z = ranged ? t->addComponent<EnemyZombieRanged>() : t->addComponent<EnemyZombie>();
        z->enemyType = EnemyType::ZOMBIE;
        if (!ranged) z->toAttackRangedDis = 0;  // as the templates: a hit melee zombie charges
        eng::SceneObject::create("throwPoint", t)->transform().setLocalPosition({0.3f, 1.5f, 0.4f});
        return t;
    }
    eng::SceneObject* bossTemplate(bool withSupply = true) {
        auto* t = body(withSupply ? "Boss" : "BossBare");
        if (withSupply) t->addComponent<SkillSupply>();
        t->addComponent<EnemyBoss>()->enemyType = EnemyType::BOSS;
        return t;
    }
    template <class T>
    T* spawn(eng::SceneObject* tpl, const eng::Vector3& pos, float hitPoints = 100, float yaw = 0) {
        auto* o = eng::SceneObject::instantiate(tpl, pos, eng::Quaternion::euler(0, yaw, 0));
        o->getComponent<CharacterDamage>()->hitPoints = hitPoints;
        frames(1);
        return o->getComponent<T>();
    }
    CharacterDamage* damageOf(EnemyBase* e) { return e->gameObject()->getComponent<CharacterDamage>(); }
    // A player hit for exactly `d` (the spread is a draw in [0.9, 1.1] x d, so
    // pass the hit points to leave as the target of the rounding); `head`: a
    // hit raised by a head box's multiplier.
    void hit(EnemyBase* e, float d, bool head = false) {
        kit::DamageInfo s = shot(d);
        s.amplified = head;
        damageOf(e)->ApplyDamage(s);
    }

    eng::SceneObject* crate(const eng::Vector3& pos) {
        auto* c = eng::SceneObject::create("Crate");
        c->transform().setPosition(pos);
        c->addComponent<TestCrate>();
        c->addComponent<eng::MeshRenderer>();
        return c;
    }

    eng::SceneObject* projectileTemplate(const char* name, bool rocket) {
        auto* t = eng::SceneObject::createTemplate(name);
        t->setLayer(eng::Layers::IgnoreRaycast);
        t->addComponent<eng::SphereCollider>(0.25f)->setTrigger(true);
        t->addComponent<eng::Rigidbody>()->setKinematic(true);
        t->addComponent<eng::AudioSource>();
        if (rocket)
            t->addComponent<MissileRocket>();
        else
            t->addComponent<MissileZombie>();
        return t;
    }
    PoolBehaviour* makeProjectilePools() {
        PoolBehaviour* pb = makePools();
        pb->missilePrefab = projectileTemplate("MissileZombie", false);
        pb->missileCocoPrefab = projectileTemplate("MissileCoco", false);
        pb->missileCocoPrefab->getComponent<MissileZombie>()->poolName = PoolBehaviour::missileCocoPoolName;
        pb->rocketPrefab = projectileTemplate("Rocket", true);
        return pb;
    }

    eng::SceneObject* zombieTpl = nullptr;
    eng::SceneObject* rangedTpl = nullptr;
};

}  // namespace game::test

/*
 * Hands out and takes back enemies, projectiles, props and interface pieces. For a pooled kind,
 * the Add method makes sure the named pool exists and then takes from it through the manager;
 * other kinds are copied straight from their template. prepareEnemy readies pooled enemies and
 * zombies, AddBoss does a shorter setup of its own, and takeProjectile readies missiles and
 * rockets while they are inactive. An Add and its Remove are tied together by the pool name alone,
 * so an object must go back through the Remove of its own kind.
 */
#include "game/battle/pool_behaviour.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "game/battle/born_point.h"
#include "game/battle/game_object_pool_manager.h"
#include "game/enemies/enemy.h"
#include "game/enemies/ballistic_missile.h"
#include "game/enemies/remove_body.h"
#include "kit/npc_ai.h"

namespace game {

void PoolBehaviour::onCreate() {
    if (PoolBehaviour* other = instance.get(); other && other != this) {
        // The first component stays the instance. A later one marks itself and leaves before it
        // registers anything, and the mark keeps its onDestroy away from the shared reference.
        duplicate_ = true;
        gameObject()->destroy();
        return;
    }
    instance = this;
    gameObject()->setName("PoolBehaviour");
    poolManager = gameObject()->getComponent<GameObjectPoolManager>();
    if (!poolManager) {
        eng::log::error("PoolBehaviour: no GameObjectPoolManager on its object; adding one");
        poolManager = gameObject()->addComponent<GameObjectPoolManager>();
    }
}

void PoolBehaviour::onDestroy() {
    if (!duplicate_ && instance.get() == this) instance.reset();
}

GameObjectPoolManager* PoolBehaviour::manager() {
    // Looked up again whenever the reference is empty, which also covers calls made before
    // onCreate. The result can still be null, so callers test it.
    if (!poolManager) poolManager = gameObject()->getComponent<GameObjectPoolManager>();
    return poolManager.get();
}

void PoolBehaviour::prepareEnemy(eng::SceneObject* obj, const std::shared_ptr<EnemyBornInfo>& info) {
    std::vector<eng::SceneObject*> route;
    if (info) route = BornPoint::patrolRoute(*info);
    // Enemy is tried first because it is also given the spawn record and the route, both before it
    // enters IDLE; other EnemyBase kinds only change state. Without a record the route is empty.
    if (Enemy* e = obj->getComponent<Enemy>()) {
        e->SetBornInfo(info);
        e->AddPatrol(route);
        e->ChangeState(EnemyState::IDLE);
    } else if (EnemyBase* b = obj->getComponent<EnemyBase>()) {
        b->ChangeState(EnemyState::IDLE);
    } else {
        eng::log::error("PoolBehaviour: \"", obj->name(), "\" has no enemy component");
    }
    // Both switches are set outright, so the enemy does not depend on how they stood in the
    // template.
    if (auto* rb = obj->getComponent<RemoveBody>()) rb->setEnabled(false);
    if (auto* ai = obj->getComponent<kit::AI>()) ai->setEnabled(true);
}

eng::SceneObject* PoolBehaviour::pooledEnemy(const char* pool, eng::SceneObject* tpl,
                                             const std::shared_ptr<EnemyBornInfo>& info) {
    GameObjectPoolManager* m = manager();
    if (!m || !tpl) {
        eng::log::error("PoolBehaviour: no template for pool \"", pool, "\"");
        return nullptr;
    }
    // Creates the pool on the first call only. Later calls get the existing pool and their tpl is
    // ignored, so assigning another prefab does not change a pool already made.
    m->CreatGameObjectPool(pool, tpl);
    eng::Vector3 at = info ? eng::Vector3{info->pos_x, info->pos_y, info->pos_z} : eng::Vector3{};
    // The enemy is active before prepareEnemy runs, unlike in freshEnemy, which activates last.
    // Without a record it appears at the world origin.
    eng::SceneObject* obj = m->GetGameObject(pool, at, true);
    if (obj) prepareEnemy(obj, info);
    return obj;
}

eng::SceneObject* PoolBehaviour::AddEnemy(const std::shared_ptr<EnemyBornInfo>& info) {
    return pooledEnemy(enemyPoolName, enemyPrefab.get(), info);
}

eng::SceneObject* PoolBehaviour::AddEnemyRocket(const std::shared_ptr<EnemyBornInfo>& info) {
    return pooledEnemy(enemyRocketPoolName, enemyRocket.get(), info);
}

eng::SceneObject* PoolBehaviour::ensureZombieRoot() {
    // Tested on each use, so the parent is made again if the earlier one has been destroyed.
    if (!zombieRoot) {
        eng::SceneObject* z = eng::SceneObject::create("Zombie", gameObject());
        z->transform().setLocalPosition({});
        z->transform().setLocalScale({1, 1, 1});
        z->transform().setLocalRotation(eng::Quaternion::identity());
        zombieRoot = z;
    }
    return zombieRoot.get();
}

eng::SceneObject* PoolBehaviour::freshEnemy(eng::SceneObject* tpl,
                                            const std::shared_ptr<EnemyBornInfo>& info) {
    if (!tpl) {
        eng::log::error("PoolBehaviour: no enemy template");
        return nullptr;
    }
    // Copied under a switched-off holder so the copy does not wake before it is placed.
    eng::SceneObject* staging = eng::SceneObject::create("Staging", gameObject());
    staging->setActive(false);
    eng::SceneObject* obj = eng::SceneObject::instantiate(tpl, staging);
    // The copy is switched off itself before the move; otherwise it would wake on leaving the
    // inactive holder.
    obj->setActive(false);
    obj->transform().setParent(&ensureZombieRoot()->transform(), false);
    // Only after the copy has moved out, since destroying the holder takes its children along.
    staging->destroy();
    prepareEnemy(obj, info);
    // A world position, set after the change of parent so that the parent's own transform cannot
    // shift the spawn point.
    if (info) obj->transform().setPosition({info->pos_x, info->pos_y, info->pos_z});
    obj->setActive(true);
    return obj;
}

// Slot 0 is the ranged zombie and the slots after it are melee, drawn at random. An empty list
// gives -1; a single template with range 2 gives 0, so the ranged one stands in. The result
// indexes enemyZombie and so must stay below count.
int PoolBehaviour::zombieTemplateIndex(int range, int count) {
    if (count <= 0) return -1;
    if (range == 1) return 0;
    if (count < 2) {
        eng::log::error("PoolBehaviour: no melee zombie template; using the ranged one");
        return 0;
    }
    return eng::Random::range(1, count);
}

eng::SceneObject* PoolBehaviour::AddEnemyZombie(const std::shared_ptr<EnemyBornInfo>& info, int range) {
    int k = zombieTemplateIndex(range, static_cast<int>(enemyZombie.size()));
    // Must come before the cast below, where -1 would become a huge index.
    if (k < 0) {
        eng::log::error("PoolBehaviour: no zombie templates");
        return nullptr;
    }
    return freshEnemy(enemyZombie[static_cast<size_t>(k)].get(), info);
}

eng::SceneObject* PoolBehaviour::AddEnemyZombieBoss(const std::shared_ptr<EnemyBornInfo>& info, int range) {
    // Either template may be unset; freshEnemy logs that and returns null.
    return freshEnemy(range == 1 ? enemyZombieBossRanged.get() : enemyZombieBoss.get(), info);
}

eng::SceneObject* PoolBehaviour::AddBoss(const std::shared_ptr<EnemyBornInfo>& info) {
    if (!bossPrefab) {
        eng::log::error("PoolBehaviour: no boss template");
        return nullptr;
    }
    // Copied without a parent, so the boss does not hang under this object as the zombies do. It
    // gets no spawn record or route, and without info it keeps the position it was copied with.
    eng::SceneObject* obj = eng::SceneObject::instantiate(bossPrefab.get());
    if (auto* b = obj->getComponent<EnemyBase>()) b->ChangeState(EnemyState::IDLE);
    if (info) obj->transform().setPosition({info->pos_x, info->pos_y, info->pos_z});
    if (auto* ai = obj->getComponent<kit::AI>()) ai->setEnabled(true);
    return obj;
}

void PoolBehaviour::RemoveEnemy(eng::SceneObject* obj) {
    // An object already marked for destruction stays readable for a while, so a second removal of
    // the same enemy ends here.
    if (!obj || obj->destroyPending()) return;
    GameObjectPoolManager* m = manager();
    EnemyBase* b = obj->getComponent<EnemyBase>();
    // Enemies with a pool go through it, but with bDestroy true, so they are not queued and a
    // later AddEnemy or AddEnemyRocket does not meet a used one.
    if (m && b && b->enemyType == EnemyType::WITH_AK)
        m->Remove(enemyPoolName, obj, true);
    else if (m && b && b->enemyType == EnemyType::WITH_ROCKET)
        m->Remove(enemyRocketPoolName, obj, true);
    // Every kind goes for good, also when its pool was never made.
    if (!obj->destroyPending()) obj->destroy();
}

eng::SceneObject* PoolBehaviour::AddLoadingPoint(const eng::Vector2& position, eng::Transform* parent) {
    GameObjectPoolManager* m = manager();
    if (!m) return nullptr;
    // The parent counts only when this call creates the pool. Later calls keep the first holder,
    // whatever parent they pass.
    m->CreatGameObjectPool(loadingPointPoolName, loadingPointPrefab.get(), parent);
    return m->GetGameObjectVector2(loadingPointPoolName, position);
}

void PoolBehaviour::RemoveLoadingPoint(eng::SceneObject* obj) {
    if (GameObjectPoolManager* m = manager()) m->Remove(loadingPointPoolName, obj, false);
}

eng::SceneObject* PoolBehaviour::AddSmallmapPoint(const eng::Vector3& position) {
    GameObjectPoolManager* m = manager();
    if (!m) return nullptr;
    m->CreatGameObjectPool(pointRedSamllMap, pointRedPrefab.get());
    // The map point is placed by a 2D anchored position, so z is dropped.
    return m->GetGameObjectVector2(pointRedSamllMap, {position.x, position.y});
}

eng::SceneObject* PoolBehaviour::AddHPText(const eng::Vector2& position, eng::Transform* parent) {
    GameObjectPoolManager* m = manager();
    if (!m) return nullptr;
    m->CreatGameObjectPool(hpTextPoolName, hpTextPrefab.get(), parent);
    // Uses the world position with z at 0, not the anchored position and scale of 1 that GetToVec2
    // gives the dots.
    return m->GetGameObject(hpTextPoolName, {position.x, position.y, 0}, true);
}

void PoolBehaviour::RemoveHPText(eng::SceneObject* obj, eng::Transform* parent) {
    if (!obj) return;
    // Has to precede the return: with a full queue the pool destroys the text, and it must not be
    // touched after that.
    obj->transform().setParent(parent, false);
    if (GameObjectPoolManager* m = manager()) m->Remove(hpTextPoolName, obj, false);
}

eng::SceneObject* PoolBehaviour::AddCan(const eng::Vector3& position, const eng::Quaternion& rotation) {
    if (!pointCanPrefab) {
        eng::log::error("PoolBehaviour: no can template");
        return nullptr;
    }
    // Props have no pool and no Remove here; each call makes a new copy, and disposing of it is up
    // to others.
    return eng::SceneObject::instantiate(pointCanPrefab.get(), position, rotation);
}

eng::SceneObject* PoolBehaviour::AddCrate(const eng::Vector3& position, const eng::Quaternion& rotation) {
    if (!pointCratePrefab) {
        eng::log::error("PoolBehaviour: no crate template");
        return nullptr;
    }
    return eng::SceneObject::instantiate(pointCratePrefab.get(), position, rotation);
}

eng::SceneObject* PoolBehaviour::takeProjectile(const char* pool, eng::SceneObject* tpl,
                                                const eng::Vector3& position, eng::Transform* pointA,
                                                eng::Transform* pointB, EnemyBase* eb, bool worldRotation) {
    GameObjectPoolManager* m = manager();
    if (!m) return nullptr;
    m->CreatGameObjectPool(pool, tpl);
    // Taken inactive, so the projectile does not start running before its flight and rotation are
    // set. An object without a BallisticMissile is still placed, turned and activated.
    eng::SceneObject* obj = m->GetGameObject(pool, position, false);
    if (!obj) return nullptr;
    if (auto* m = obj->getComponent<BallisticMissile>()) m->Init(pointA, pointB, eb);
    // Chooses whether the turn of pointA's parents counts. With pointA turned 10 degrees under a
    // parent turned 90 about the same axis, true gives 100 and false gives 10. Both missile kinds
    // pass true and rockets pass false. Without pointA the rotation stays as it was.
    if (pointA) obj->transform().setRotation(worldRotation ? pointA->rotation() : pointA->localRotation());
    obj->setActive(true);
    return obj;
}

eng::SceneObject* PoolBehaviour::AddMissileZombie(const eng::Vector3& position, eng::Transform* pointA,
                                                  eng::Transform* pointB, EnemyBase* eb) {
    return takeProjectile(missilePoolName, missilePrefab.get(), position, pointA, pointB, eb, true);
}

void PoolBehaviour::RemoveMissileZombie(eng::SceneObject* obj) {
    if (GameObjectPoolManager* m = manager()) m->Remove(missilePoolName, obj, false);
}

eng::SceneObject* PoolBehaviour::AddMissileCocoZombie(const eng::Vector3& position, eng::Transform* pointA,
                                                      eng::Transform* pointB, EnemyBase* eb) {
    return takeProjectile(missileCocoPoolName, missileCocoPrefab.get(), position, pointA, pointB, eb, true);
}

void PoolBehaviour::RemoveMissileCocoZombie(eng::SceneObject* obj) {
    // bDestroy is false for projectiles, so they are queued for reuse until the queue is full.
    if (GameObjectPoolManager* m = manager()) m->Remove(missileCocoPoolName, obj, false);
}

eng::SceneObject* PoolBehaviour::AddRocket(const eng::Vector3& position, eng::Transform* pointA,
                                           eng::Transform* pointB, EnemyBase* eb) {
    return takeProjectile(rocketPoolName, rocketPrefab.get(), position, pointA, pointB, eb, false);
}

void PoolBehaviour::RemoveRocket(eng::SceneObject* obj) {
    if (GameObjectPoolManager* m = manager()) m->Remove(rocketPoolName, obj, false);
}

void PoolBehaviour::onCloned(const eng::CloneMap& map) {
    // The copied references still point into the original's tree and are moved to the clone's
    // counterparts. The templates are left alone, so original and clone share them.
    map.remap(poolManager);
    map.remap(zombieRoot);
}

void PoolBehaviour::inspect(eng::Inspector& in) {
    in.readOnly("isInstance", instance.get() == this);
    in.readOnly("hasEnemyPrefab", static_cast<bool>(enemyPrefab));
    in.readOnly("zombieTemplates", static_cast<int>(enemyZombie.size()));
}

}  // namespace game

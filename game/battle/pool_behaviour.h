#pragma once
// The game's object-pool facade: holds the templates and knows, for each kind
// of object, whether it is pooled or created fresh, which pool it uses and how
// a new enemy is prepared. Sits with GameObjectPoolManager on one object of
// the persistent root; a second copy destroys its own object.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/data/enemy_born_info.h"

namespace eng {
class SceneObject;
class Transform;
}  // namespace eng

namespace game {

class EnemyBase;
class GameObjectPoolManager;

class PoolBehaviour : public eng::Component {
    VS_COMPONENT(PoolBehaviour)
  public:
    static inline eng::Ref<PoolBehaviour> instance;

    static constexpr const char* enemyPoolName = "Enemy";
    static constexpr const char* enemyRocketPoolName = "EnemyRocket";
    static constexpr const char* loadingPointPoolName = "LoadingPoint";
    static constexpr const char* pointRedSamllMap = "PointRed";
    static constexpr const char* hpTextPoolName = "HPText";
    static constexpr const char* missilePoolName = "MissileZombie";
    static constexpr const char* missileCocoPoolName = "missileCocoPoolName";
    static constexpr const char* rocketPoolName = "Rocket";

    eng::Ref<GameObjectPoolManager> poolManager;
    eng::Ref<eng::SceneObject> enemyPrefab;
    eng::Ref<eng::SceneObject> enemyRocket;
    std::vector<eng::Ref<eng::SceneObject>> enemyZombie;  // [0] ranged, [1..] melee variants
    eng::Ref<eng::SceneObject> enemyZombieBoss, enemyZombieBossRanged;
    eng::Ref<eng::SceneObject> zombieRoot;  // "Zombie", made on first need
    eng::Ref<eng::SceneObject> bossPrefab;
    eng::Ref<eng::SceneObject> loadingPointPrefab;
    eng::Ref<eng::SceneObject> pointRedPrefab;
    eng::Ref<eng::SceneObject> pointCanPrefab, pointCratePrefab;
    eng::Ref<eng::SceneObject> hpTextPrefab;
    eng::Ref<eng::SceneObject> missilePrefab, missileCocoPrefab, rocketPrefab;

    // Enemies (each prepared: patrol route, spawn record, IDLE, AI on, body remover off).
    eng::SceneObject* AddEnemy(const std::shared_ptr<EnemyBornInfo>& info);
    eng::SceneObject* AddEnemyRocket(const std::shared_ptr<EnemyBornInfo>& info);
    eng::SceneObject* AddEnemyZombie(const std::shared_ptr<EnemyBornInfo>& info, int range);
    eng::SceneObject* AddEnemyZombieBoss(const std::shared_ptr<EnemyBornInfo>& info, int range);
    eng::SceneObject* AddBoss(const std::shared_ptr<EnemyBornInfo>& info);
    // Removes an enemy for good (every kind is destroyed).
    void RemoveEnemy(eng::SceneObject* obj);
    // The template index AddEnemyZombie uses for a range and a draw (see there).
    static int zombieTemplateIndex(int range, int count);

    // Interface pieces.
    eng::SceneObject* AddLoadingPoint(const eng::Vector2& position, eng::Transform* parent);
    void RemoveLoadingPoint(eng::SceneObject* obj);
    eng::SceneObject* AddSmallmapPoint(const eng::Vector3& position);
    eng::SceneObject* AddHPText(const eng::Vector2& position, eng::Transform* parent);
    void RemoveHPText(eng::SceneObject* obj, eng::Transform* parent);

    // Props (fresh copies in the active scene).
    eng::SceneObject* AddCan(const eng::Vector3& position, const eng::Quaternion& rotation);
    eng::SceneObject* AddCrate(const eng::Vector3& position, const eng::Quaternion& rotation);

    // Projectiles.
    eng::SceneObject* AddMissileZombie(const eng::Vector3& position, eng::Transform* pointA,
                                       eng::Transform* pointB, EnemyBase* eb);
    void RemoveMissileZombie(eng::SceneObject* obj);
    eng::SceneObject* AddMissileCocoZombie(const eng::Vector3& position, eng::Transform* pointA,
                                           eng::Transform* pointB, EnemyBase* eb);
    void RemoveMissileCocoZombie(eng::SceneObject* obj);
    eng::SceneObject* AddRocket(const eng::Vector3& position, eng::Transform* pointA, eng::Transform* pointB,
                                EnemyBase* eb);
    void RemoveRocket(eng::SceneObject* obj);

    void onCreate() override;
    void onDestroy() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  private:
    GameObjectPoolManager* manager();
    eng::SceneObject* pooledEnemy(const char* pool, eng::SceneObject* tpl,
                                  const std::shared_ptr<EnemyBornInfo>& info);
    eng::SceneObject* freshEnemy(eng::SceneObject* tpl, const std::shared_ptr<EnemyBornInfo>& info);
    void prepareEnemy(eng::SceneObject* obj, const std::shared_ptr<EnemyBornInfo>& info);
    eng::SceneObject* ensureZombieRoot();
    // Takes a projectile inactive, hands it its flight (missiles and rockets
    // alike) and activates it.
    eng::SceneObject* takeProjectile(const char* pool, eng::SceneObject* tpl, const eng::Vector3& position,
                                     eng::Transform* pointA, eng::Transform* pointB, EnemyBase* eb,
                                     bool worldRotation);
    bool duplicate_ = false;
};

}  // namespace game

#pragma once
// Resource paths of the object templates content registers, and the pool
// each pooled template feeds.
#include <array>
#include <string_view>

namespace content::paths {

// Enemies (the pool facade's template fields).
inline constexpr const char* kEnemyRifle = "Prefab/Enemy/EnemyAK";          // enemyPrefab, pool "Enemy"
inline constexpr const char* kEnemyRocket = "Prefab/Enemy/EnemyRocket";     // enemyRocket, pool "EnemyRocket"
inline constexpr const char* kZombieRanged = "Prefab/Enemy/ZombieRanged";   // enemyZombie[0]
inline constexpr std::array<const char*, 3> kZombieMelee{"Prefab/Enemy/Zombie1", "Prefab/Enemy/Zombie2",
                                                         "Prefab/Enemy/Zombie3"};  // enemyZombie[1..]
inline constexpr const char* kZombieBoss = "Prefab/Enemy/ZombieBoss";             // enemyZombieBoss
inline constexpr const char* kZombieBossRanged = "Prefab/Enemy/ZombieBossRanged"; // enemyZombieBossRanged
inline constexpr const char* kBoss = "Prefab/Enemy/Boss";                         // bossPrefab

// Interface pieces.
inline constexpr const char* kLoadingPoint = "Prefab/UI/LoadingPoint";  // pool "LoadingPoint"
inline constexpr const char* kPointRed = "Prefab/UI/PointRed";          // pool "PointRed"
inline constexpr const char* kHPText = "Prefab/UI/HPText";              // pool "HPText"

// Props and projectiles.
inline constexpr const char* kCan = "Prefab/Scene/Can";      // pointCanPrefab
inline constexpr const char* kCrate = "Prefab/Scene/Crate";  // pointCratePrefab
inline constexpr const char* kCoinRot = "Prefab/Scene/CoinRot";
inline constexpr const char* kMissileZombie = "Prefab/Missile/MissileZombie";  // pool "MissileZombie"
inline constexpr const char* kMissileCoco = "Prefab/Missile/MissileCoco";      // pool "missileCocoPoolName"
inline constexpr const char* kRocket = "Prefab/Missile/Rocket";                // pool "Rocket"

// Drops: the drop manager and its pickups, indexed by drop kind.
inline constexpr const char* kDropItemM = "Prefab/Drop/DropItemM";
inline constexpr std::array<const char*, 6> kDropItems{"Prefab/Drop/DropAmmo",     "Prefab/Drop/DropWeapon",
                                                       "Prefab/Drop/DropGold",     "Prefab/Drop/DropHealth",
                                                       "Prefab/Drop/DropHeadShot", "Prefab/Drop/DropFury"};

struct PoolTemplate {
    std::string_view pool;
    const char* path;
};
// The pool names and the template each one copies.
inline constexpr std::array<PoolTemplate, 8> kPools{{{"Enemy", kEnemyRifle},
                                                     {"EnemyRocket", kEnemyRocket},
                                                     {"LoadingPoint", kLoadingPoint},
                                                     {"PointRed", kPointRed},
                                                     {"HPText", kHPText},
                                                     {"MissileZombie", kMissileZombie},
                                                     {"missileCocoPoolName", kMissileCoco},
                                                     {"Rocket", kRocket}}};

}  // namespace content::paths
